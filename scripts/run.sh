#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation folder and
# starts the reader in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
cd build/demo
# Set the installation up as the setup tool does it: indexes, search corpus,
# the registration of the component and the hymn player, the installation key
# and the fonts.
cfg/kalvex -q
exec ./pendrik
