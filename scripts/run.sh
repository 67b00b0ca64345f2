#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation folder and
# starts the reader in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cd build/demo
# Set the installation up as the setup tool does it: indexes, search corpus,
# the component's registration and the installation key.
cfg/kalvex -q
# The hymn pages' player object stands in for the system's media player.
cfg/regsvr32 /s cfg/hymnplayer.so
exec ./pendrik
