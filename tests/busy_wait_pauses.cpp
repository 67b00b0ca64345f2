// Takes the place of the component's BusyWaitPause (BusyWait.cpp) in the
// test programs that link it: an object file is linked whole, so the static
// library's member of the same name is never pulled in.
#include "tests/busy_wait_pauses.h"

#include <unistd.h>

#include "component/BusyWait.h"

namespace busy_wait_pauses {
namespace {
void (*g_pause)(int) = nullptr;
}  // namespace

void SetPauseFunction(void (*pause)(int milliseconds)) { g_pause = pause; }

}  // namespace busy_wait_pauses

void BusyWaitPause(int milliseconds) {
  if (busy_wait_pauses::g_pause)
    busy_wait_pauses::g_pause(milliseconds);
  else
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}
