#!/bin/sh
# Peak resident memory of velmora with a 19,999-channel database open, against
# the same program on a database without channels, measured in the same run.
#
#   bench/peak_memory.sh [BIN_DIR]      (default build/test/bin)
#
# Each run starts velmora on the file (offscreen platform, private settings),
# waits until the program has used no processor time for a second (the list
# is filled and painted), reads its peak resident set (VmHWM), and ends it.
# Three runs per file; the medians and their ratio are printed (limit 1.5).
set -eu

BIN=${1:-build/test/bin}
for prog in velmora velmora-sampledb; do
    if [ ! -x "$BIN/$prog" ]; then
        echo "peak_memory: $BIN/$prog not found (build first, or pass the bin folder)" >&2
        exit 2
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-mem-XXXXXX")
PID=
cleanup() {
    if [ -n "$PID" ]; then kill "$PID" 2>/dev/null || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

"$BIN/velmora-sampledb" --target Veyra400 --channels 19999 --satellites 24 \
    --tps-per-satellite 40 "$WORK/large.dat" >/dev/null
"$BIN/velmora-sampledb" --target Veyra400 --channels 0 --satellites 24 \
    --tps-per-satellite 40 "$WORK/empty.dat" >/dev/null

# Processor time (user + system, in ticks) of a process so far.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo -1
}

# Peak resident set in kB of velmora on one file.
peak_kb() {
    cp "$1" "$WORK/run.dat"
    mkdir -p "$WORK/config"
    QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$WORK/config" \
        "$BIN/velmora" "$WORK/run.dat" >/dev/null 2>&1 &
    PID=$!
    last=-2
    idle=0
    waited=0
    # Polls every 0.25 s: four unchanged readings in a row are a quiet second.
    while [ "$idle" -lt 4 ] && [ "$waited" -lt 1200 ]; do
        sleep 0.25
        now=$(cpu_ticks "$PID")
        if [ "$now" = "-1" ]; then
            echo "peak_memory: velmora ended early on $1" >&2
            exit 1
        fi
        if [ "$now" = "$last" ]; then idle=$((idle + 1)); else idle=0; fi
        last=$now
        waited=$((waited + 1))
    done
    kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status")
    kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
    PID=
    rm -f "$WORK/run.dat" "$WORK/run.dat.bak"
    echo "$kb"
}

median3() {
    printf '%s\n%s\n%s\n' "$1" "$2" "$3" | sort -n | sed -n 2p
}

e1=$(peak_kb "$WORK/empty.dat"); l1=$(peak_kb "$WORK/large.dat")
e2=$(peak_kb "$WORK/empty.dat"); l2=$(peak_kb "$WORK/large.dat")
e3=$(peak_kb "$WORK/empty.dat"); l3=$(peak_kb "$WORK/large.dat")
empty=$(median3 "$e1" "$e2" "$e3")
large=$(median3 "$l1" "$l2" "$l3")

awk -v e="$empty" -v l="$large" -v er="$e1 $e2 $e3 kB" -v lr="$l1 $l2 $l3 kB" 'BEGIN {
    r = l / e
    printf "peak resident, no channels:     %7.1f MB (runs of %s)\n", e / 1024, er
    printf "peak resident, 19,999 channels: %7.1f MB (runs of %s)\n", l / 1024, lr
    printf "ratio %.2f (limit 1.50) %s; %.0f bytes per channel\n", r, (r <= 1.5 ? "OK" : "OVER"),
           (l - e) * 1024 / 19999
}'
