#!/usr/bin/env bash
# Takes the screenshot of the channel screen that README.md and the AppStream
# file show: velmora on a sample Veyra400 database, alone at an Xvfb of its
# own (no window manager, so the picture is the window and nothing else).
#
#   scripts/screenshot.sh [BUILD_DIR [OUT.png]]
#
# Defaults: build/release (what ./run.sh builds) and docs/screenshots/channels.png.
# Needs Xvfb, xauth and xdotool (scripts/deps.sh) and python3, which turns
# the server's frame buffer into a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

bin="${1:-build/release}/bin"
out="${2:-docs/screenshots/channels.png}"
width=1000
height=560
for tool in Xvfb xauth xdotool python3; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing" >&2; exit 1; }
done
[ -x "$bin/velmora" ] || { echo "screenshot: no $bin/velmora (build first, e.g. ./run.sh)" >&2; exit 1; }

work=$(mktemp -d)
server=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server reads every cookie of its file whatever display the entry names.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/auth"
xauth -q -f "$work/auth" add :0 . "$cookie"
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -auth "$work/auth" -nolisten tcp -noreset -nocursor -fbdir "$work" \
  -screen 0 "${width}x${height}x24" 3>"$work/displayfd" 2>"$work/Xvfb.log" &
server=$!
read -r number <"$work/displayfd"
export DISPLAY=":$number" XAUTHORITY="$work/auth"
xauth -q -f "$work/auth" add "$DISPLAY" . "$cookie"

# A fresh settings folder: the stored target is the default, Veyra400.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
"$bin/velmora-sampledb" --target Veyra400 --channels 120 "$work/channels.dat"
"$bin/velmora" "$work/channels.dat" &
program=$!

window=$(xdotool search --sync --onlyvisible --name '^channels\.dat - Zonteq Velmora')
window=${window%%$'\n'*}
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" "$width" "$height"

# The frame buffer as a PNG, once two looks a moment apart agree (the
# program has finished drawing).
mkdir -p "$(dirname "$out")"
python3 - "$work/Xvfb_screen0" "$out" <<'PY'
import struct, sys, time, zlib

def frame(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header, depth, width, height = fields[0], fields[3], fields[4], fields[5]
    bpp, stride, ncolors = fields[11], fields[12], fields[19]
    if depth != 24 or bpp != 32:
        sys.exit("screenshot: unexpected frame buffer format")
    start = header + ncolors * 12
    return width, height, stride, data[start:start + stride * height]

deadline = time.monotonic() + 60
last = None
while True:
    width, height, stride, pixels = frame(sys.argv[1])
    if pixels == last or time.monotonic() > deadline:
        break
    last = pixels
    time.sleep(0.5)

rows = bytearray()
for y in range(height):
    row = pixels[y * stride:y * stride + width * 4]
    rgb = bytearray(width * 3)
    rgb[0::3] = row[2::4]
    rgb[1::3] = row[1::4]
    rgb[2::3] = row[0::4]
    rows.append(0)
    rows += rgb

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

with open(sys.argv[2], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
    f.write(chunk(b"IEND", b""))
PY
echo "Wrote $out ($(stat -c %s "$out") bytes)" >&2
