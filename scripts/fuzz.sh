#!/usr/bin/env bash
# Fuzzes one harness of tests/fuzz with libFuzzer (clang), under ASan and
# UBSan, starting from its seed corpus and reproducers:
#
#   scripts/fuzz.sh HARNESS [SECONDS] [JOBS]
#
# HARNESS is a name like settings_fuzz (scripts/fuzz.sh lists them); SECONDS
# defaults to 60, JOBS (parallel fuzzing processes, which go on after a
# finding) to 1 (which stops at the first finding). The corpus grows in
# build-fuzz/corpus/HARNESS; inputs that crash or break an invariant are
# written to build-fuzz/findings/HARNESS/ (replay one with
# build-fuzz/build/tests/fuzz/HARNESS FILE).
#
# clang has no GBK execution character set, so the build compiles a copy of
# the sources whose Chinese literals are already GBK bytes
# (scripts/gbk_sources.py); the test gbk_literals checks the bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
harnesses=$(cd tests/fuzz/corpus && ls)
harness=${1:-}
seconds=${2:-60}
jobs=${3:-1}
if [ -z "$harness" ] || [ ! -d "tests/fuzz/corpus/$harness" ]; then
  echo "usage: scripts/fuzz.sh HARNESS [SECONDS] [JOBS]; harnesses:" $harnesses >&2
  exit 2
fi

# clang and its libFuzzer runtime are needed here only, not by the build.
bash scripts/deps.sh clang libclang-rt-14-dev

out=$root/build-fuzz
python3 scripts/gbk_sources.py . "$out/src"
if [ ! -f "$out/build/CMakeCache.txt" ]; then
  cmake -S "$out/src" -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPENDRIK_FUZZ_ENGINE=libfuzzer -DPENDRIK_GBK_SOURCES=ON
fi
cmake --build "$out/build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzzers
"$out/build/tests/fuzz/gbk_literals"

corpus=$out/corpus/$harness
findings=$out/findings/$harness
mkdir -p "$corpus" "$findings"
# The harnesses' folders go into a folder of this run (on the memory file
# system when there is one: fuzzing writes many small files), removed at the
# end with what crashed runs left in it.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
export TMPDIR=$(mktemp -d "$base/pendrik-fuzz-run-XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
args=(-max_total_time="$seconds" -artifact_prefix="$findings/" -timeout=20 -rss_limit_mb=2048
      -print_final_stats=1)
# With several jobs, libFuzzer's fork mode: it goes on after a finding.
if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs" -ignore_crashes=1); fi
# The seeds and the reproducers, less those whose fault is not mended yet.
seeds=$out/seeds/$harness
rm -rf "$seeds" && mkdir -p "$seeds"
cp tests/fuzz/corpus/"$harness"/* "$seeds"/
if [ -d "tests/fuzz/repro/$harness" ]; then
  for file in tests/fuzz/repro/"$harness"/*; do
    grep -qx "$harness/$(basename "$file")" tests/fuzz/repro/pending.txt || cp "$file" "$seeds/repro-$(basename "$file")"
  done
fi
status=0
(cd "$findings" && "$out/build/tests/fuzz/$harness" "${args[@]}" "$corpus" "$seeds") || status=$?
echo "findings of $harness (if any): $findings"
ls "$findings" | grep -v '^fuzz-[0-9]*\.log$' || true
exit $status
