#!/usr/bin/env bash
# Context around hits: ReportJob beside Xapian's MSet::snippet (bench/snippet_bench.cpp) on the
# ten best documents of ten requests. Indexes the medium corpus with engine_index first.
#
# Usage: bash bench/snippet_bench.sh
#   BUILD=build-bench   build folder; engine_index and snippet_bench are built there
#   CORPUS=DIR          where ../shared/bench-data/corpus.sh puts the corpus (made when missing;
#                       default $BUILD/data/corpus); the "medium" set is indexed
#   DOCS=DIR            index DIR instead of the medium corpus (then set TOLVENIX_BENCH_REQUESTS
#                       to words that DIR holds, "word;word;...")
#   MIN_TIME=0.5        seconds per benchmark (Google Benchmark's min time)
# $BUILD/bench/snippet_bench with TOLVENIX_BENCH_DUMP=FOLDER writes the reports instead of timing
# them, to compare two indexes' reports word for word.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
CORPUS=${CORPUS:-$BUILD/data/corpus}
MIN_TIME=${MIN_TIME:-0.5}

if [ -z "${DOCS:-}" ]; then
    mkdir -p "$CORPUS"
    CORPUS=$(realpath "$CORPUS")
    if [ ! -s "$CORPUS/SIZES" ]; then
        bash ../shared/bench-data/corpus.sh "$CORPUS" >/dev/null
    fi
    DOCS="$CORPUS/medium"
fi
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
        -DTOLVENIX_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j2 engine_index snippet_bench >/dev/null

work=$(mktemp -d /tmp/snippet-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
"$BUILD/bench/engine_index" "$work/index" "$DOCS"
TOLVENIX_BENCH_INDEX="$work/index" "$BUILD/bench/snippet_bench" \
    --benchmark_min_time="$MIN_TIME" --benchmark_counters_tabular=true
