#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test under Xvfb;
# then replays the fuzz corpora and reproducers under ASan and UBSan in a
# second, small build (build-asan) of only what the harnesses need.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
rm -rf build
bash scripts/build.sh
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure -j 8 --timeout 600

rm -rf build-asan
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENDRIK_FUZZ_REPLAY=ON
cmake --build build-asan -j "$(nproc)" --target fuzz_replays
ctest --test-dir build-asan --output-on-failure -j 8 --timeout 600
