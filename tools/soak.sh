#!/usr/bin/env bash
# A long headless autoplay under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (the debug
# preset's build; headless runs open no window, so the leak check stays on). Passes when the run ends with no
# sanitizer report and no error line, and the heap in use at the end is within 10% of the heap after the first
# simulated minute; prints both.
#   tools/soak.sh [simulated-minutes] [build-folder]     defaults: 30, build/debug
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
minutes="${1:-30}" build="${2:-build/debug}"
case "$minutes" in
  '' | *[!0-9]* | 0) echo "usage: tools/soak.sh [simulated-minutes] [build-folder]" >&2; exit 2 ;;
esac
source tools/lib/common.sh
ensure_built debug app/gravekeeper
game="$build/app/gravekeeper"

work="$build/soak"
rm -rf "$work" && mkdir -p "$work"
status=0
ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:${ASAN_OPTIONS:-}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
  "$game" --headless --autoplay --quiet --report-memory --seconds $((minutes * 60)) --seed 7 \
  --save "$work/save.db" >"$work/summary.txt" 2>"$work/log.txt" || status=$?
cat "$work/summary.txt"

failed=0
if [ $status -ne 0 ]; then
  echo "soak: the game exited with $status" >&2
  failed=1
fi
# --quiet keeps the log lines off the terminal; the log file beside the save has every one.
cat "$work/gravekeeper.log.1" "$work/gravekeeper.log" >>"$work/log.txt" 2>/dev/null || true
if grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|^([0-9:]{8} )?\[error\]' "$work/log.txt" >&2; then
  echo "soak: reports above; the whole log is $work/log.txt" >&2
  failed=1
fi
first="$(sed -n 's/^  memory after the first simulated minute: heap \([0-9]*\) bytes.*/\1/p' "$work/summary.txt")"
last="$(sed -n 's/^  memory at the end: heap \([0-9]*\) bytes.*/\1/p' "$work/summary.txt")"
if [ -z "$first" ] || [ -z "$last" ]; then
  echo "soak: the run printed no memory figures" >&2
  exit 1
fi
change="$(awk -v a="$first" -v b="$last" 'BEGIN { printf "%+.2f", (b - a) * 100 / a }')"
echo "soak: $minutes simulated minutes; heap after the first minute $first bytes, at the end $last bytes ($change%)"
if awk -v a="$first" -v b="$last" 'BEGIN { exit !(b > a * 1.10 || b < a * 0.90) }'; then
  echo "soak: the heap in use changed by more than 10%" >&2
  failed=1
fi
exit $failed
