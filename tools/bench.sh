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
  log=$(mktemp)
  "$build/bench/gravekeeper_bench" --benchmark_min_time=0.01 | tee "$log"
  # A steady frame of the graveyard level allocates nothing; the timings vary with the machine, this does not.
  allocating=$(sed -n 's/^GraveyardFrame.*steady_frames_allocating=\([0-9]*\).*/\1/p' "$log")
  rm -f "$log"
  if [ "${allocating:-missing}" != 0 ]; then
    echo "bench: ${allocating:-no} steady graveyard frames allocate; none should" >&2
    exit 1
  fi
else
  "$build/bench/gravekeeper_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
