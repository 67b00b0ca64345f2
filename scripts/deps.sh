#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the demo and the tests need,
# and any further packages named as arguments.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config git python3 python3-fonttools
  libgtest-dev libgmock-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libwxgtk3.2-dev libgtk-3-dev
  libopencc-dev libopencc-data libxml2-dev
  libfluidsynth-dev timgm6mb-soundfont
  xvfb xauth xdotool x11-utils openbox imagemagick fonts-noto-cjk fontconfig unicode-data
  "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
