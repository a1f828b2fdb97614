#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
# Usage: scripts/test.sh [--sanitize] [build-folder]
#   default folder: build, or build-asan with --sanitize
#   --sanitize: the same suite in a build with AddressSanitizer and
#               UndefinedBehaviorSanitizer (TORVIN_ASAN); every report fails
#               its test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=""
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
if [ -n "$sanitize" ]; then
  build="${1:-$here/build-asan}"
else
  build="${1:-$here/build}"
fi

"$here/scripts/setup-deps.sh"
# The third-party ONVIF clients the tests drive the simulated camera with,
# exactly as the lock file names them.
(cd "$here/tests/onvifpeers" && npm ci --no-audit --no-fund)
if [ -n "$sanitize" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVIN_ASAN=ON
  # A report names where it happened; the caller's own options still count
  # (the tests append their suppressions to them).
  export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
else
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)"

jobs=$(nproc)
# Whatever the outcome, the tests that passed only on a retry are named at
# the end, from ctest's log of each run.
logs="$build/Testing/Temporary"
rm -f "$logs/LastTest-first.log" "$logs/LastTest.log"
trap '"$here/scripts/retried-tests.sh" "$logs/LastTest-first.log" "$logs/LastTest.log"' EXIT
# A failing test gets up to two more runs, and one that fails all three fails
# the command. The retry is only a safety net: a test that needed it is named
# at the end, and CI (.ci/run) fails on it.
# Tests that need a real X server (OpenGL, window manager) carry the label xvfb.
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --label-exclude xvfb --repeat until-pass:3)
mv -f "$logs/LastTest.log" "$logs/LastTest-first.log"
if (cd "$build" && ctest -N -L xvfb | grep -q 'Total Tests: [1-9]'); then
  # openbox runs on that display, so stacking and focus are a real window manager's.
  (cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24" "$here/scripts/with-openbox.sh" \
    ctest --output-on-failure -L xvfb --repeat until-pass:3)
fi
