#!/usr/bin/env bash
# Kills the game right after every one of its commits to the save, in turn, and counts the corpses after each kill.
# The run is played on a closed copy of the level (gravekeeper_save_check --closed-level: no spawners, no
# zombies, graves never dug afresh), so no corpse is made or destroyed: every corpse is in a saving slot (rack,
# column, wagon), in a dropped stack, or taken by a grave's count, and the total must be the start's after every
# kill. Each run starts from a save that the full level left after some seconds of play, so that racks,
# column, wagon and dropped stacks hold corpses when the closed run begins; each then plays with the
# autopilot, is run once whole to learn its number of commits C, and then once for every N from 1 to C with
# --kill-after-commit N; after each kill gravekeeper_save_check restores the save and counts.
#   tools/kill_sweep.sh [runs] [run-seconds] [build-folder]      defaults: 20, 60, build/release
# Prints one line per run and a last line with the kills and the totals; exits 1 if any total changed,
# a killed game's save did not restore cleanly, or a game ended other than killed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs="${1:-20}" seconds="${2:-60}" build="${3:-build/release}"
case "$runs$seconds" in
  *[!0-9]*) echo "usage: tools/kill_sweep.sh [runs] [run-seconds] [build-folder]" >&2; exit 2 ;;
esac
source tools/lib/common.sh
ensure_built release app/gravekeeper app/gravekeeper_save_check
game="$build/app/gravekeeper" check="$build/app/gravekeeper_save_check"

work="$build/kill_sweep"
rm -rf "$work" && mkdir -p "$work"
level="$work/closed.json"
"$check" --closed-level "$level" --assets assets

corpses() { # prints the total the check counted, or nothing when the check found a problem
  local out
  if out="$("$check" --save "$1" --level "$level" --assets assets 2>/dev/null)"; then
    sed -nE 's/.*corpses ([0-9-]+) .*/\1/p' <<<"$out"
  else
    echo "$out" | sed 's/^/    /' >&2
  fi
}

kills=0 problems=0
for run in $(seq 1 "$runs"); do
  seeded="$work/seeded-$run.db" save="$work/save.db"
  # 8 to 43 seconds of the full level: racks filling, the column and the wagon loaded, a stack dropped or not.
  "$game" --headless --autoplay --quiet --seconds $((8 + (run * 7) % 36)) --seed "$run" --save "$seeded" \
    --assets assets >/dev/null 2>&1
  start="$(corpses "$seeded")"
  if [ -z "$start" ]; then
    echo "run $run: the seeded save does not restore cleanly" >&2
    problems=$((problems + 1))
    continue
  fi
  rm -f "$save" "$save-wal"
  cp "$seeded" "$save"
  commits="$("$game" --headless --autoplay --quiet --seconds "$seconds" --seed $((100 + run)) --save "$save" \
    --level "$level" --assets assets 2>/dev/null | sed -nE 's/^  save commits: ([0-9]+),.*/\1/p')"
  commits="${commits:-0}"
  end="$(corpses "$save")"
  if [ "$end" != "$start" ]; then
    echo "run $run: $start corpses at the start, ${end:-no count} at the end of the whole run" >&2
    problems=$((problems + 1))
  fi
  changed=0
  for n in $(seq 1 "$commits"); do
    rm -f "$save" "$save-wal"
    cp "$seeded" "$save"
    "$game" --headless --autoplay --quiet --seconds "$seconds" --seed $((100 + run)) --save "$save" \
      --level "$level" --assets assets --kill-after-commit "$n" >/dev/null 2>"$work/life.log" &
    status=0
    { wait $!; } 2>/dev/null || status=$? # no "Killed" line from the shell
    kills=$((kills + 1))
    if [ $status -ne 137 ]; then
      echo "run $run, commit $n: the game ended with exit $status, not killed" >&2
      problems=$((problems + 1))
      continue
    fi
    total="$(corpses "$save")"
    if [ "$total" != "$start" ]; then
      echo "run $run: killed after commit $n of $commits, ${total:-no count} corpses where the start had $start" >&2
      changed=$((changed + 1))
    fi
  done
  problems=$((problems + changed))
  echo "run $run: $start corpses, $commits commits, each killed and restored: $((commits - changed)) kept the total"
done

if [ $problems -eq 0 ]; then
  echo "kill sweep: $kills kills at every commit of $runs runs of ${seconds} s, every total unchanged"
else
  echo "kill sweep: $kills kills, $problems problems (listed above)" >&2
  exit 1
fi
