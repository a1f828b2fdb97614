#!/usr/bin/env bash
# Installs what is missing, configures, builds and starts Torvin on the
# built-in simulated fleet. Without a display it runs under Xvfb.
# Usage: scripts/run.sh [build-folder]   (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"

"$here/scripts/setup-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target Torvin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$build/bin/Torvin"
fi
exec "$build/bin/Torvin"
