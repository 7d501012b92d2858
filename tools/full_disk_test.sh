#!/usr/bin/env bash
# Fills the disk under a playing game and checks that the save survives it whole. A small tmpfs is mounted (root
# only; elsewhere the test says it is skipped and the unit test of the store, which limits the file size with
# setrlimit, still runs), the save is put on it beside a file that takes all but a few kilobytes, and a headless
# autoplay of the closed level plays until its commits no longer fit. The game must say once that the world is no
# longer being saved, count the failed writes and exit 4; after the filler is removed the save must restore
# cleanly with every corpse of the start, and a game on it must save again.
#   tools/full_disk_test.sh [build-folder]      default: build/release
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build/release}"
game="$build/app/gravekeeper" check="$build/app/gravekeeper_save_check"
work="$build/full_disk_test"
disk="$work/disk"
rm -rf "$work" && mkdir -p "$disk"
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=1m gravekeeper-full-disk "$disk" 2>/dev/null; then
  echo "full disk test: skipped (mounting a small file system needs root)"
  exit 0
fi
trap 'umount "$disk" 2>/dev/null || true' EXIT

fail() {
  echo "full disk test: $*" >&2
  exit 1
}
corpses() { sed -nE 's/.*corpses ([0-9-]+) .*/\1/p'; }

level="$work/closed.json" seeded="$work/seeded.db"
"$check" --closed-level "$level" --assets assets
"$game" --headless --autoplay --quiet --seconds 30 --seed 2 --save "$seeded" --assets assets >/dev/null 2>&1
start="$("$check" --save "$seeded" --level "$level" --assets assets | corpses)"
[ -n "$start" ] || fail "the seeded save does not restore cleanly"

cp "$seeded" "$disk/save.db"
dd if=/dev/zero of="$disk/filler" bs=4096 2>/dev/null || true # until the disk is full
truncate -s -12K "$disk/filler"                              # room for the log's first frames only

status=0
"$game" --headless --autoplay --seconds 60 --seed 7 --save "$disk/save.db" --level "$level" --assets assets \
  >"$work/full.out" 2>"$work/full.err" || status=$?
[ $status -eq 4 ] || fail "the game on a full disk exited $status, not 4"
said="$(grep -c 'The world is no longer being saved' "$work/full.err" || true)"
[ "$said" -eq 1 ] || fail "the game said $said times that the world is no longer saved, not once"
grep -F "The world is no longer being saved" "$work/full.err"
failed="$(sed -nE 's/^  saves failed +([0-9]+).*/\1/p' "$work/full.out")"
[ "${failed:-0}" -gt 0 ] || fail "the summary counts no failed write"
written="$(sed -nE 's/^  saves written +([0-9]+).*/\1/p' "$work/full.out")"

rm "$disk/filler"
kept="$("$check" --save "$disk/save.db" --level "$level" --assets assets)" || fail "the save does not restore: $kept"
[ "$(corpses <<<"$kept")" = "$start" ] || fail "$(corpses <<<"$kept") corpses after the full disk, $start at the start"

status=0
"$game" --headless --autoplay --quiet --seconds 30 --seed 8 --save "$disk/save.db" --level "$level" --assets assets \
  >"$work/again.out" 2>"$work/again.err" || status=$?
[ $status -eq 0 ] || fail "the game with room again exited $status"
again="$("$check" --save "$disk/save.db" --level "$level" --assets assets)" || fail "the save does not restore: $again"
[ "$(corpses <<<"$again")" = "$start" ] || fail "$(corpses <<<"$again") corpses after saving again, $start at the start"
echo "full disk test: the save stopped after $written writes with $failed failed, kept all $start corpses, and saves again"
