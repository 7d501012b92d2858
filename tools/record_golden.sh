#!/bin/bash
# Records the golden sessions that CI replays (tests/data/replays). Run it after a change that alters gameplay
# on purpose, and commit the new files with the change, saying why the game plays differently.
#   careful.jsonl   a scripted player who fills the column and unloads it into the graves
#   reckless.jsonl  a scripted player who drops its column and walks into the zombies
#   portrait.jsonl  the careful player in an upright window, paused once, with a stack dropped by key
# The first two play headless and come out the same on every run of the same build; the third plays in a
# window under Xvfb, driven with xdotool, so its frames follow the machine's pace.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${GRAVEKEEPER:-$root/build/release/app/gravekeeper}
out=$root/tests/data/replays
seconds=60

if [[ ${1:-} == --in-window ]]; then
    # Under Xvfb: the game in an upright window, played by keys while the scripted player steers.
    save=$2
    "$game" --quiet --drive careful --window 720x1280 --record "$out/portrait.jsonl" --seconds "$seconds" \
        --save "$save" >/dev/null &
    pid=$!
    window=$(xdotool search --sync --onlyvisible --name . | head -1)
    sleep 8
    xdotool key --window "$window" p
    sleep 1
    xdotool key --window "$window" p
    sleep 6
    xdotool key --window "$window" space
    wait "$pid"
    exit
fi

[[ -x $game ]] || { echo "$game: build the release first (cmake --build --preset release)" >&2; exit 1; }
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null ||
    { echo "the portrait session needs xvfb-run and xdotool (tools/debian-packages.txt)" >&2; exit 1; }
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for style in careful reckless; do
    "$game" --headless --quiet --drive "$style" --record "$out/$style.jsonl" --seconds "$seconds" \
        --save "$scratch/$style.db" 2>/dev/null | sed -n '4,8p;1p'
done
xvfb-run -a -s "-screen 0 720x1280x24" "$0" --in-window "$scratch/portrait.db" 2>/dev/null
for file in "$out"/*.jsonl; do
    "$game" --headless --quiet --replay "$file" 2>/dev/null | tail -1
done
