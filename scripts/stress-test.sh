#!/usr/bin/env bash
# Runs the test suite the way a shared, oversubscribed runner loads it: under
# stress-ng with 8 CPU workers a core, 4 memory workers of 1.5 GB each and 2
# disk workers, started before the first test and stopped after the last.
#   scripts/stress-test.sh [ROUNDS [REGEX]]
# ROUNDS (default 1) runs the suite that many times in a row under the same
# load; REGEX runs only the tests it matches (ctest -R). Builds first (without
# the load) when something is out of date. stress-ng is installed with apt-get
# when it is missing: it is no dependency of the project, and CI does not run
# this script. JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-1}
regex=${2:-}

if ! command -v stress-ng >/dev/null 2>&1; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq stress-ng
fi
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "${JOBS:-$(nproc)}"

scratch=$(mktemp -d)
stress-ng --cpu $((8 * $(nproc))) --vm 4 --vm-bytes 1536M --hdd 2 --temp-path "$scratch" \
  --timeout 0 >"$scratch/stress.log" 2>&1 &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# The load is there once its workers run.
for i in $(seq 1 100); do
  [ "$(pgrep -c -P "$stress" 2>/dev/null || echo 0)" -ge 6 ] && break
  sleep 0.1
done
kill -0 "$stress" || { cat "$scratch/stress.log" >&2; echo "stress-ng did not start" >&2; exit 1; }

filter=()
[ -n "$regex" ] && filter=(-R "$regex")
for round in $(seq 1 "$rounds"); do
  echo "== round $round of $rounds, under $(cut -d' ' -f1 /proc/loadavg) load"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build --output-on-failure -j 8 --timeout 600 "${filter[@]}"
done
