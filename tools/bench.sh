#!/usr/bin/env bash
# Runs the benchmarks. --short gives a quick pass (CI); the build folder defaults to build/release.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
short=0 build=build/release
for arg in "$@"; do
  case "$arg" in
    --short) short=1 ;;
    *) build="$arg" ;;
  esac
done
source tools/lib/common.sh
ensure_built release bench/gravekeeper_bench
if [ $short -eq 1 ]; then
  "$build/bench/gravekeeper_bench" --benchmark_min_time=0.01
else
  "$build/bench/gravekeeper_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
