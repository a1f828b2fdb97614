#!/usr/bin/env bash
# Runs a command on the current X display with the openbox window manager.
# Starts openbox when no window manager runs there yet, waits until it has
# taken the screen, runs the command and stops openbox again.
# Usage (inside xvfb-run): scripts/with-openbox.sh command [args...]
set -uo pipefail

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Without a display there is no screen for a window manager: the command
# runs as it is (the X-server test programs then skip with a message).
if [ -z "${DISPLAY:-}" ]; then
  exec "$@"
fi

started=""
if ! wm_running; then
  openbox --sm-disable >/dev/null 2>&1 &
  started=$!
  for _ in $(seq 1 100); do
    wm_running && break
    sleep 0.1
  done
  if ! wm_running; then
    echo "with-openbox: openbox did not start on display ${DISPLAY:-none}" >&2
    kill "$started" 2>/dev/null
    exit 1
  fi
fi

"$@"
rc=$?

if [ -n "$started" ]; then
  kill "$started" 2>/dev/null
  wait "$started" 2>/dev/null
fi
exit $rc
