#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
rm -rf build
bash scripts/build.sh
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j 8 --timeout 600
