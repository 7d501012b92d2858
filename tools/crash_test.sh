#!/usr/bin/env bash
# Kills the headless game with SIGKILL at random moments and checks the save after every kill: each life starts
# the game with the autopilot on the save the last one left, and after it is killed gravekeeper_save_check reads
# the save as the next start restores it (slot entries name item types, dump counts never rise, the dropped-stack
# list and its contents records parse, the first frames log no error), and the life's own log must hold no
# error line either (its start restored what the kill before it left). The lives play a closed copy of the level
# (gravekeeper_save_check --closed-level: no spawners, no zombies, graves that take a thousand corpses under keys of
# their own and are never dug afresh) on a save the full level left after half a minute, so no corpse is made or
# destroyed: the check counts every corpse after every kill (saving slots, dropped stacks, taken by the graves) and
# the total must stay the seeded save's. The moments come from the seed: the same seed gives the same kill
# schedule.
#   tools/crash_test.sh [kills] [seed] [build-folder]     defaults: 25, 1, build/release
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
kills="${1:-25}" seed="${2:-1}" build="${3:-build/release}"
case "$kills$seed" in
  *[!0-9]*) echo "usage: tools/crash_test.sh [kills] [seed] [build-folder]" >&2; exit 2 ;;
esac
source tools/lib/common.sh
ensure_built release app/gravekeeper app/gravekeeper_save_check
game="$build/app/gravekeeper" check="$build/app/gravekeeper_save_check"

work="$build/crash_test"
rm -rf "$work" && mkdir -p "$work"
save="$work/save.db" level="$work/closed.json" counts="$work/counts.txt"
"$check" --closed-level "$level" --assets assets
"$game" --headless --autoplay --quiet --seconds 30 --seed "$seed" --save "$save" --assets assets >/dev/null 2>&1
start="$("$check" --save "$save" --level "$level" --assets assets --counts "$counts" | sed -nE 's/.*corpses ([0-9-]+) .*/\1/p')"
if [ -z "$start" ]; then
  echo "crash test: the seeded save does not restore cleanly" >&2
  exit 1
fi

RANDOM=$seed
survived=0 life=0 problems=0
while [ $survived -lt "$kills" ]; do
  life=$((life + 1))
  # From the middle of the start-up (restoring) to well into play.
  delay_ms=$((5 + RANDOM % 400))
  log="$work/life-$life.log"
  "$game" --headless --autoplay --quiet --seconds 1000000 --seed $((seed * 1000 + life)) --save "$save" \
    --level "$level" --assets assets >/dev/null 2>"$log" &
  pid=$!
  sleep "$(printf '0.%03d' $delay_ms)"
  kill -KILL $pid 2>/dev/null || true
  status=0
  { wait $pid; } 2>/dev/null || status=$? # no "Killed" line from the shell
  if [ $status -ne 137 ]; then
    echo "life $life: the game ended by itself (exit $status) before the kill after $delay_ms ms" >&2
    sed 's/^/    /' "$log" >&2
    problems=$((problems + 1))
    break
  fi
  survived=$((survived + 1))
  # --quiet keeps the log lines off the terminal; the log file beside the save has them, errors written at once.
  cat "$work/gravekeeper.log" >>"$log" 2>/dev/null || true
  if grep -E '^([0-9:]{8} )?\[error\]' "$log" | sed "s/^/life $life: /" >&2; then
    problems=$((problems + 1))
  fi
  if ! result="$("$check" --save "$save" --level "$level" --assets assets --counts "$counts")"; then
    echo "$result" | sed "s/^/kill $survived: /" >&2
    problems=$((problems + 1))
  else
    total="$(sed -nE 's/.*corpses ([0-9-]+) .*/\1/p' <<<"$result")"
    if [ "$total" != "$start" ]; then
      echo "kill $survived after $delay_ms ms: $total corpses where the seeded save had $start" >&2
      problems=$((problems + 1))
    fi
    echo "kill $survived after $delay_ms ms: ${result#*: }"
  fi
done

if [ $problems -eq 0 ]; then
  echo "crash test: $survived kills survived, all $start corpses kept every time, nothing lost (seed $seed)"
else
  echo "crash test: $survived kills, $problems with a problem (listed above; seed $seed)" >&2
  exit 1
fi
