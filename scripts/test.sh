#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Usage: scripts/test.sh [build-folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"

"$here/scripts/setup-deps.sh"
# The third-party ONVIF clients the tests drive the simulated camera with,
# exactly as the lock file names them.
(cd "$here/tests/onvifpeers" && npm ci --no-audit --no-fund)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

jobs=$(nproc)
# Whatever the outcome, the tests that passed only on a retry are named at
# the end, from ctest's log of each run.
logs="$build/Testing/Temporary"
rm -f "$logs/LastTest-first.log"
trap '"$here/scripts/retried-tests.sh" "$logs/LastTest-first.log" "$logs/LastTest.log"' EXIT
# Some tests wait for real time (live streams at 25 fps, loopback servers) and
# can miss a deadline on a heavily loaded machine: a failing test gets up to
# two more runs, and one that fails all three fails the command.
# Tests that need a real X server (OpenGL, window manager) carry the label xvfb.
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --label-exclude xvfb --repeat until-pass:3)
mv -f "$logs/LastTest.log" "$logs/LastTest-first.log"
if (cd "$build" && ctest -N -L xvfb | grep -q 'Total Tests: [1-9]'); then
  # openbox runs on that display, so stacking and focus are a real window manager's.
  (cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24" "$here/scripts/with-openbox.sh" \
    ctest --output-on-failure -L xvfb --repeat until-pass:3)
fi
