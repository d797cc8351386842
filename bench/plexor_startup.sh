#!/usr/bin/env bash
# Start-up of the plexor program against a minimal Qt WebEngine window (bench/minimal_webview)
# in the same run: the time from process start to the first completed load of the home page
# of the sample collection, and the memory with that one page open. Each program runs RUNS
# times, alternately; prints the median of each figure and the ratio plexor / minimal.
#
# Memory is given twice: the resident set of the program's own process (RSS), and the
# proportional set size (PSS) summed over the program and every process it started (the web
# engine's zygote, renderer and utility processes, and for plexor the cgi-bin programs),
# which counts shared pages once across the tree.
#
# plexor loads http://localhost/index.html through its local server; the minimal window loads
# the same file from disk (it has no server), so the difference is everything plexor adds.
#
# Usage: bench/plexor_startup.sh
#   RUNS=7             runs of each program
#   SETTLE=2           seconds a page is left open before its memory is read
#   BUILD=build-bench  build folder (configured for Release when new)
# Needs a display; without one the script runs itself inside xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-7}
SETTLE=${SETTLE:-2}
BUILD=${BUILD:-build-bench}

if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "plexor_startup: no display and no xvfb-run" >&2; exit 1; }
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
        -DTOLVENIX_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j2 plexor_sample_collection minimal_webview >/dev/null
collection="$BUILD/run-collection"
plexor="$collection/data/plexor"
minimal="$BUILD/plexor/app/minimal_webview"

work=$(mktemp -d /tmp/plexor-startup-XXXXXX)
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill -TERM -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# Both programs start from the same state: no saved window placement, a fresh temporary
# folder, and (as root) the web engine without its sandbox.
export TOLVENIX_REGISTRY_DIR="$work/registry" TMPDIR="$work/tmp"
mkdir -p "$TOLVENIX_REGISTRY_DIR" "$TMPDIR"
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# Every process below $1, and $1 itself.
tree() {
    echo "$1"
    for child in $(pgrep -P "$1" || true); do tree "$child"; done
}

kilobytes() {  # field (Rss, Pss) of a process's smaps_rollup, 0 when it is gone
    awk -v field="$2:" '$1 == field { print $2; found = 1 } END { if (!found) print 0 }' \
        "/proc/$1/smaps_rollup" 2>/dev/null || echo 0
}

# Runs one program (its own process group) until it prints "ready"; records milliseconds,
# own RSS and tree PSS in KB.
measure() {
    local name=$1
    shift
    local fifo="$work/ready"
    rm -f "$fifo"
    mkfifo "$fifo"
    local start end line
    start=$(date +%s%N)
    setsid "$@" >"$fifo" 2>/dev/null &
    pid=$!
    exec 3<"$fifo"
    if ! read -r -t 120 -u 3 line || [ "$line" != "ready" ]; then
        echo "plexor_startup: $name did not load its page" >&2
        exit 1
    fi
    end=$(date +%s%N)
    sleep "$SETTLE"
    local rss pss=0 p
    rss=$(kilobytes "$pid" Rss)
    for p in $(tree "$pid"); do
        pss=$((pss + $(kilobytes "$p" Pss)))
    done
    kill -TERM -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    exec 3<&-
    echo "$(((end - start) / 1000000)) $rss $pss" >>"$work/$name"
}

for ((run = 1; run <= RUNS; run++)); do
    TOLVENIX_BENCH_READY=1 measure plexor "$plexor"
    measure minimal "$minimal" "$PWD/$collection/data/index.html"
done

median() {  # column $2 of file $1
    sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "plexor start-up and memory, median of $RUNS runs (home page of the sample collection)"
printf '%-28s %12s %12s %10s\n' "figure" "plexor" "minimal" "ratio"
for figure in "1 start to page loaded (ms)" "2 own process RSS (MB)" "3 process tree PSS (MB)"; do
    column=${figure%% *}
    label=${figure#* }
    ours=$(median "$work/plexor" "$column")
    peer=$(median "$work/minimal" "$column")
    if [ "$column" -gt 1 ]; then
        ours=$(awk -v v="$ours" 'BEGIN { printf "%.1f", v / 1024 }')
        peer=$(awk -v v="$peer" 'BEGIN { printf "%.1f", v / 1024 }')
    fi
    ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    printf '%-28s %12s %12s %10s\n' "$label" "$ours" "$peer" "$ratio"
done
