#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for a bounded time (default 60 s each) on a copy of its
# seed corpus in build/fuzz, so the committed corpus stays as it is. Prints the executions per target and exits
# non-zero when any target crashed; the crashing input is kept in build/fuzz/artifacts/<target>/.
#   tools/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: tools/fuzz.sh [seconds-per-target]" >&2; exit 2 ;;
esac

tools/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${GK_JOBS:-$(nproc)}"

out=build/fuzz
failed=()
while IFS= read -r source; do
  target="$(basename "$source" .cpp)"
  corpus="$out/corpus/$target" artifacts="$out/artifacts/$target/" log="$out/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # Inputs found by earlier runs stay; the seeds are copied in again in case they were removed.
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$corpus/"; fi
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts")
  dict="${source%.cpp}.dict"
  if [ -f "$dict" ]; then options+=(-dict="$dict"); fi

  status=0
  "$out/fuzz/$target" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ $status -eq 0 ]; then
    echo "$target: ${runs:-?} executions in ${seconds} s"
  else
    echo "$target: FAILED (exit $status) after ${runs:-?} executions; log $log" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|finding:|artifact_prefix|Test unit written)' "$log" >&2 || tail -n 20 "$log" >&2
    failed+=("$target")
  fi
done < <(find fuzz -name '*_fuzz.cpp' | sort)

if [ ${#failed[@]} -gt 0 ]; then
  echo "crashed: ${failed[*]}" >&2
  exit 1
fi
