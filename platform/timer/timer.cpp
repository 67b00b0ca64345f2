#include "platform/timer/timer.h"

#include <glib.h>

#include <map>

namespace {

struct Running {
  guint source = 0;
  HWND window = nullptr;
  TIMERPROC proc = nullptr;
};

// Timers on GLib's default main context; the id is our own counter, so a
// restarted timer keeps its id while its source changes.
class MainLoopTimers : public TimerHost {
 public:
  static MainLoopTimers& Self();

  UINT_PTR Start(HWND window, UINT elapse, TIMERPROC proc) override {
    UINT_PTR id = ++last_;
    if (id == 0) id = ++last_;
    if (!Arm(id, window, elapse, proc)) return 0;
    return id;
  }

  bool Restart(UINT_PTR id, HWND window, UINT elapse, TIMERPROC proc) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    g_source_remove(it->second.source);
    timers_.erase(it);
    return Arm(id, window, elapse, proc);
  }

  bool Stop(UINT_PTR id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    g_source_remove(it->second.source);
    timers_.erase(it);
    return true;
  }

 private:
  bool Arm(UINT_PTR id, HWND window, UINT elapse, TIMERPROC proc) {
    if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
    guint source = g_timeout_add(elapse, &MainLoopTimers::Tick, reinterpret_cast<gpointer>(id));
    if (source == 0) return false;
    timers_[id] = Running{source, window, proc};
    return true;
  }

  static gboolean Tick(gpointer data) {
    auto id = reinterpret_cast<UINT_PTR>(data);
    auto it = Self().timers_.find(id);
    if (it == Self().timers_.end()) return G_SOURCE_REMOVE;
    Running timer = it->second;
    // The callback may kill or restart this timer; its source then is gone
    // or replaced, and what is returned here no longer matters for it.
    timer.proc(timer.window, WM_TIMER, id, static_cast<DWORD>(g_get_monotonic_time() / 1000));
    auto now = Self().timers_.find(id);
    return now != Self().timers_.end() && now->second.source == timer.source ? G_SOURCE_CONTINUE
                                                                              : G_SOURCE_REMOVE;
  }

  UINT_PTR last_ = 0;
  std::map<UINT_PTR, Running> timers_;
};

MainLoopTimers& MainLoopTimers::Self() {
  static MainLoopTimers timers;
  return timers;
}

TimerHost* g_host = nullptr;

TimerHost& Host() { return g_host ? *g_host : static_cast<TimerHost&>(MainLoopTimers::Self()); }

}  // namespace

void SetTimerHost(TimerHost* host) { g_host = host; }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (!proc) return 0;
  if (id != 0 && Host().Restart(id, window, elapse, proc)) return id;
  return Host().Start(window, elapse, proc);
}

BOOL KillTimer(HWND, UINT_PTR id) {
  if (id == 0) return FALSE;
  return Host().Stop(id) ? TRUE : FALSE;
}
