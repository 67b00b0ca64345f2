// Thread timers: a callback every `elapse` milliseconds until the timer is
// killed, run by the main loop of the thread that started it (in the web
// process, the page's thread). No window receives WM_TIMER here: the
// window argument is only handed back to the callback.
#pragma once
#include <cstdint>

#include "platform/base/wintypes.h"

typedef uintptr_t UINT_PTR;
typedef void (*TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD tick);

// The message number the callback receives.
constexpr UINT WM_TIMER = 0x0113;
// The shortest period; 0 and smaller periods are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts a timer and returns its id (never 0), or 0 when none could be made.
// With a non-zero id and a timer of that id still running, that timer is
// restarted with the new period and callback and keeps its id.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
// Stops the timer; FALSE when there is no such timer. A callback may kill
// its own timer.
BOOL KillTimer(HWND window, UINT_PTR id);

// Where timers run. Without a host of its own the process uses GLib's
// default main context; tests install one that fires timers on request.
class TimerHost {
 public:
  virtual ~TimerHost() = default;
  // Starts a timer that calls proc(window, WM_TIMER, id, tick); returns its
  // id, 0 on failure.
  virtual UINT_PTR Start(HWND window, UINT elapse, TIMERPROC proc) = 0;
  virtual bool Restart(UINT_PTR id, HWND window, UINT elapse, TIMERPROC proc) = 0;
  virtual bool Stop(UINT_PTR id) = 0;
};

// Null puts back the main-loop timers.
void SetTimerHost(TimerHost* host);
