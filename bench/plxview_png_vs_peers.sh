#!/usr/bin/env bash
# `plxview png` of a generated Windows metafile (about 200 KB of shapes, lines and text) beside
# `wmf2gd` at the same size, and of a 100 x 75 24-bit bitmap beside ImageMagick's
# `convert F out.png`, paired (A B A B, medians): each ratio against its goal of 1.2.
#   bench/plxview_png_vs_peers.sh [RUNS]   (default 11 pairs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/paired.sh"
build=${PLX_BUILD_DIR:-$root/build}
runs=${1:-11}
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert) || { echo "convert (ImageMagick) is not installed" >&2; exit 1; }
command -v wmf2gd >/dev/null || { echo "wmf2gd is needed (libwmf-bin)" >&2; exit 1; }
if [ ! -x "$build/bin/plxview" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"$(nproc 2>/dev/null || echo 4)" --target plxview viewwin bitmapview vectorview rdbmp rdwmf >&2
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/win
mkdir -p "$PLX_WINDIR"
python3 - "$dir/pic.wmf" <<'PY'
import struct, sys
def rec(fn, *p): return struct.pack('<IH', 3 + len(p), fn) + struct.pack('<%dh' % len(p), *p)
body = [rec(0x020B, 0, 0), rec(0x020C, 6000, 8000)]
body.append(struct.pack('<IHHIH', 7, 0x02FC, 0, 0x00C08040, 0) + rec(0x012D, 0))  # brush 0
body.append(struct.pack('<IHHhhI', 8, 0x02FA, 0, 20, 0, 0x00202080) + rec(0x012D, 1))  # pen 1
font = struct.pack('<5h8B', -240, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0) + b'Arial\0'
body.append(struct.pack('<IH', 3 + len(font) // 2, 0x02FB) + font + rec(0x012D, 2))
size, k = 0, 0
while size < 200 * 1024:
    x, y = k * 37 % 7000, k * 53 % 5000
    r = rec(0x041B, y + 200, x + 300, y, x) + rec(0x0418, y + 300, x + 200, y, x)
    r += rec(0x0325, 3, x, y, x + 400, y + 90, x + 150, y + 260)  # polyline, 3 points
    r += struct.pack('<IHh', 3 + 1 + 2 + 2, 0x0521, 4) + b'Text' + struct.pack('<2h', y, x)
    body.append(r)
    size += len(r)
    k += 1
body.append(struct.pack('<IH', 3, 0))
data = b''.join(body)
head = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(data)) // 2, 3, 16, 0)
place = [0xCDD7, 0x9AC6, 0, 0, 0, 8000, 6000, 1000, 0, 0]
chk = 0
for w in place: chk ^= w
open(sys.argv[1], 'wb').write(struct.pack('<10HH', *place, chk) + head + data)
PY
"$convert" -size 100x75 gradient:red-blue -swirl 120 -type TrueColor BMP3:"$dir/small.bmp"
for f in pic.wmf small.bmp; do
  "$build/bin/plxview" png "$dir/$f" -o "$dir/out.png" >/dev/null || { echo "plxview png $f failed" >&2; exit 1; }
done
wmf2gd -t png --maxwidth=800 --maxheight=600 -o "$dir/gd.png" "$dir/pic.wmf" 2>/dev/null || { echo "wmf2gd failed" >&2; exit 1; }
report() { awk -v n="$1" -v r="$PAIRED_RATIO" 'BEGIN { printf "%-28s ratio %.2f, goal 1.2: %s\n", n, r, r <= 1.2 ? "met" : "NOT met" }'; }
paired "metafile png" "$runs" -- "$build/bin/plxview" png "$dir/pic.wmf" -o "$dir/out.png" --size 800x600 \
  -- wmf2gd -t png --maxwidth=800 --maxheight=600 -o "$dir/gd.png" "$dir/pic.wmf"
report "metafile png vs wmf2gd"
paired "100x75 bitmap png" "$runs" -- "$build/bin/plxview" png "$dir/small.bmp" -o "$dir/out.png" \
  -- "$convert" "$dir/small.bmp" "$dir/conv.png"
report "bitmap png vs convert"
