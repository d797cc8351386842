#!/usr/bin/env bash
# Searching a folder without an index beside grep, and searching two remote halves of an index
# beside the one local index, on the shared corpus (bench/search_modes_bench.cpp says what each
# row measures). The folder search reads the small set; the remote search the medium set, split
# in two halves, each served by its own xapian-tcpsrv on 127.0.0.1.
#
# Usage: bash bench/search_modes_bench.sh
#   BUILD=build-bench   build folder; engine_index and search_modes_bench are built there
#   CORPUS=DIR          where ../shared/bench-data/corpus.sh puts the corpus
#   MIN_TIME=0.5        seconds per benchmark (Google Benchmark's min time)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
CORPUS=${CORPUS:-$BUILD/data/corpus}
MIN_TIME=${MIN_TIME:-0.5}

command -v xapian-tcpsrv >/dev/null || { echo "search_modes_bench: xapian-tcpsrv is missing (bash scripts/deps bench)" >&2; exit 1; }
mkdir -p "$CORPUS"
CORPUS=$(realpath "$CORPUS")
if [ ! -s "$CORPUS/SIZES" ]; then
    bash ../shared/bench-data/corpus.sh "$CORPUS" >/dev/null
fi
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
        -DTOLVENIX_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j2 engine_index search_modes_bench >/dev/null

work=$(mktemp -d /tmp/search-modes-XXXXXX)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The medium set in two halves (every other file), each indexed on its own, and whole.
mkdir -p "$work/half1" "$work/half2"
i=0
while IFS= read -r -d '' file; do
    half=$((i % 2 + 1))
    mkdir -p "$work/half$half/$(dirname "${file#"$CORPUS/medium/"}")"
    cp "$file" "$work/half$half/${file#"$CORPUS/medium/"}"
    i=$((i + 1))
done < <(find "$CORPUS/medium" -type f -print0 | sort -z)
"$BUILD/bench/engine_index" "$work/whole" "$CORPUS/medium" >/dev/null
"$BUILD/bench/engine_index" "$work/index1" "$work/half1" >/dev/null
"$BUILD/bench/engine_index" "$work/index2" "$work/half2" >/dev/null

addresses=""
for n in 1 2; do
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    setsid xapian-tcpsrv --interface 127.0.0.1 --port "$port" --quiet "$work/index$n" >/dev/null 2>&1 &
    servers+=("$!")
    for _ in $(seq 100); do
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.1
    done
    addresses+="tcp://127.0.0.1:$port"$'\n'
done

TOLVENIX_BENCH_FOLDER="$CORPUS/small" TOLVENIX_BENCH_INDEX="$work/whole" \
    TOLVENIX_BENCH_REMOTE="$addresses" \
    "$BUILD/bench/search_modes_bench" --benchmark_min_time="$MIN_TIME" --benchmark_counters_tabular=true
echo "folder: DirToSearch indexes the folder for each search; grep only finds the files that"
echo "hold the word (no ranking, no hits). remote and local find the same documents in the same"
echo "order (two xapian-tcpsrv on this machine, so the network costs little)."
