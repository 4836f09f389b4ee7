#!/usr/bin/env bash
# plxview png of a large generated Windows metafile (default 20 MB of records) beside wmf2gd on
# the same file: wall time of each, their ratio, and peak resident memory (GNU time's %M).
#   bench/vectorview_vs_wmf2gd.sh [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLX_BUILD_DIR:-$root/build}
mb=${1:-20}
bin=$build/bin
command -v wmf2gd >/dev/null || { echo "wmf2gd is needed (libwmf-bin)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 1; }
[ -f "$bin/rdwmf.so" ] || { echo "the metafile reader (rdwmf.so) is not built" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export PLX_WINDIR=$dir/windir
mkdir -p "$PLX_WINDIR"
f=$dir/big.wmf
python3 - "$f" "$mb" <<'PY'
import struct, sys
path, mb = sys.argv[1], int(sys.argv[2])
def rec(fn, *p): return struct.pack('<IH', 3 + len(p), fn) + struct.pack('<%dh' % len(p), *p)
body = [rec(0x020B, 0, 0), rec(0x020C, 8000, 10000)]
body.append(struct.pack('<IHHIH', 7, 0x02FC, 0, 0x00C08040, 0))  # a brush in slot 0
body.append(rec(0x012D, 0))
size, k = 0, 0
while size < mb * 1024 * 1024:
    x, y = k * 37 % 9000, k * 53 % 7000
    r = rec(0x041B, y + 200, x + 300, y, x) + rec(0x0418, y + 300, x + 200, y, x)
    body.append(r)
    size += len(r)
    k += 1
body.append(struct.pack('<IH', 3, 0))
data = b''.join(body)
head = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(data)) // 2, 1, 8, 0)
place = [0xCDD7, 0x9AC6, 0, 0, 0, 10000, 8000, 1000, 0, 0]
chk = 0
for w in place: chk ^= w
open(path, 'wb').write(struct.pack('<10HH', *place, chk) + head + data)
PY
"$bin/plxview" id "$f" >/dev/null
run() {  # name, command...: seconds and peak KiB
  /usr/bin/time -f "%e %M" -o "$dir/t" "$@" >/dev/null 2>"$dir/err" || { echo "$1: failed: $(cat "$dir/err")" >&2; exit 1; }
  cat "$dir/t"
}
read -r ps pk < <(run "$bin/plxview" png "$f" -o "$dir/plx.png" --size 800x600)
read -r ws wk < <(run wmf2gd -t png --maxwidth=800 --maxheight=600 -o "$dir/gd.png" "$f")
awk -v ps="$ps" -v pk="$pk" -v ws="$ws" -v wk="$wk" -v mb="$mb" 'BEGIN {
  printf "metafile %d MB: plxview png %.2f s, %.1f MiB; wmf2gd %.2f s, %.1f MiB; time ratio %.2f\n",
    mb, ps, pk / 1024, ws, wk / 1024, ws > 0 ? ps / ws : 0 }'
