#!/bin/sh
# Runs a test program on an X display of its own (Xvfb) with a window
# manager (openbox), so that its windows get real frames and real focus.
#   with_window_manager.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
# The server picks a free display number itself (-displayfd), so tests
# started side by side never share a display.
set -eu
size=$1
shift
# Listing a program's tests needs no display.
for argument in "$@"; do
  [ "$argument" = "--gtest_list_tests" ] && exec "$@"
done
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
server=$!
wm=""
trap 'kill $wm $server 2>/dev/null; wait $wm $server 2>/dev/null; rm -f "$number"' EXIT
for i in $(seq 1 600); do
  [ -s "$number" ] && break
  sleep 0.05
done
[ -s "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(tr -d '\n' <"$number")
export DISPLAY
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager has started when it announces itself on the root: at
# most 120 s (a loaded machine is slow to start it). One that ended without
# announcing itself is started again.
started=""
deadline=$(($(date +%s) + 120))
while [ "$(date +%s)" -lt "$deadline" ]; do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { started=1; break; }
  if ! kill -0 "$wm" 2>/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
  fi
  sleep 0.1
done
[ -n "$started" ] || { echo "openbox did not announce itself on the display within 120 s" >&2; exit 1; }
status=0
"$@" || status=$?
exit $status
