#!/bin/sh
# Runs a test program on an X display of its own (Xvfb) with a window
# manager (openbox), so that its windows get real frames and real focus.
#   with_window_manager.sh WIDTHxHEIGHT PROGRAM [ARGUMENTS...]
set -eu
size=$1
shift
exec xvfb-run -a -s "-screen 0 ${size}x24" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null; wait $wm 2>/dev/null" EXIT
  # The window manager has started when it announces itself on the root.
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$@"
' sh "$@"
