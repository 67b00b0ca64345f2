#!/usr/bin/env bash
# Builds and runs every benchmark program of bench/ (Google Benchmark).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
find build/bench -type f -executable -name '*_bench' | sort | while read -r program; do
  echo "== ${program#build/}"
  "$program" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
