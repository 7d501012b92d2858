#!/usr/bin/env bash
# Plays a few seconds in a window on a virtual display with the autopilot, writes a screenshot, and checks that
# the picture shows a scene: many distinct colours and no single colour covering most of it.
#   tools/smoke.sh [BUILD_DIR]     a configured build folder, default build/release (configured if missing)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  if [ $# -gt 0 ]; then
    echo "smoke: $build is not a configured build folder" >&2
    exit 2
  fi
  cmake --preset release >/dev/null
fi
cmake --build "$build" -j "${GK_JOBS:-$(nproc)}" --target gravekeeper gravekeeper_tests
game="$build/app/gravekeeper"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot="$work/shot.png"

# Mesa and libdbus leave small leaks at exit in a program that opened a window; they are not ours.
ASAN_OPTIONS=detect_leaks=0 timeout 300 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --autoplay --frames 240 --screenshot "$shot" --save "$work/smoke.db" --quiet | tee "$work/summary.txt"

if ! grep -q "^Gravekeeper windowed run: 240 frames" "$work/summary.txt"; then
  echo "smoke: the game did not play in a window (see above)" >&2
  exit 1
fi
if ! grep -q "render frame time: median" "$work/summary.txt"; then
  echo "smoke: the summary has no render time" >&2
  exit 1
fi

python3 - "$shot" <<'PY'
import struct, sys, zlib
from collections import Counter

path = sys.argv[1]
try:
    data = open(path, "rb").read()
except OSError as error:
    sys.exit(f"smoke: no screenshot: {error}")
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"smoke: {path} is not a PNG")

chunks, at = {}, 8
idat = b""
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b"IDAT":
        idat += body
    else:
        chunks.setdefault(kind, body)
    at += 12 + length
width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
channels = {2: 3, 6: 4}.get(colour)
if depth != 8 or channels is None or interlace != 0:
    sys.exit(f"smoke: unexpected PNG format (depth {depth}, colour type {colour}, interlace {interlace})")

raw = zlib.decompress(idat)
stride = width * channels
rows, previous, at = [], bytearray(stride), 0
for _ in range(height):
    kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
    at += 1 + stride
    for i in range(stride):
        left = line[i - channels] if i >= channels else 0
        up = previous[i]
        upper_left = previous[i - channels] if i >= channels else 0
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + up) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            p = left + up - upper_left
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upper_left)) & 0xFF
    rows.append(bytes(line))
    previous = line

colours = Counter()
for line in rows:
    for x in range(0, stride, channels):
        colours[line[x:x + 3]] += 1
pixels = width * height
top, count = colours.most_common(1)[0]
share = count / pixels
print(f"smoke: {width}x{height} screenshot, {len(colours)} distinct colours, "
      f"the commonest covers {share:.0%}")
if len(colours) < 200:
    sys.exit("smoke: the screenshot has too few colours to show a scene")
if share > 0.6:
    sys.exit(f"smoke: one colour (#{top.hex()}) covers most of the screenshot")
PY
# A person's first corpses, played with keys through SDL's event queue in a window: to a rack, the column on the
# back, into a grave, and a score above zero.
ASAN_OPTIONS=detect_leaks=0 timeout 300 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$build/tests/gravekeeper_tests" --gtest_filter='WindowedRun.AScriptedPlayer*' --gtest_brief=1 >"$work/scripted.txt" 2>&1 ||
  { cat "$work/scripted.txt" >&2; echo "smoke: the scripted windowed run failed (see above)" >&2; exit 1; }
if grep -q "SKIPPED" "$work/scripted.txt"; then
  cat "$work/scripted.txt" >&2
  echo "smoke: the scripted windowed run did not play in a window" >&2
  exit 1
fi
echo "smoke: the scripted windowed run buried a column and scored"
echo "smoke: passed"
