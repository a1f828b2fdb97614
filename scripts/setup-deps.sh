#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped by apt.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev
  libqt6opengl6-dev libqt6openglwidgets6 qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libqt6core5compat6-dev libgl-dev libglu1-mesa-dev
  libtinyxml2-dev libjsoncpp-dev libglew-dev libx11-dev libxcb-xtest0-dev libgl1-mesa-dri
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth zbar-tools sqlite3 libsqlite3-dev openssl libssl-dev libxml2-utils desktop-file-utils fonts-dejavu-core python3
  openbox xdotool x11-utils imagemagick
  libgstrtspserver-1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
)
# Node.js and npm run the third-party ONVIF clients of the tests. A machine
# may carry them from another source than Debian (whose npm package then
# conflicts with that nodejs): only where a command is missing is Debian's
# package asked for.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
