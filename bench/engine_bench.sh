#!/usr/bin/env bash
# The search engine (libtvxen600 through engine/) beside Xapian's omindex/quest and Recoll's
# recollindex/recollq on the same corpus in the same run:
#   indexing: wall and CPU time, MB/s, peak memory (GNU time's maximum resident set size) and
#             index size (du) for engine_index, omindex and recollindex, each on a fresh index,
#             every round in a new random order; medians over the rounds, and the median of
#             the paired ratios ours / peer with their spread. CPU time is the fair figure on a
#             shared machine (ours reads documents on a second thread, the peers use one);
#   queries:  ten typical requests (bench/engine_bench.cpp's table) in-process with
#             engine_bench (ours beside Xapian's API on omindex's database), and the same
#             requests through quest and recollq, one process per request (start-up included).
# Prints the tables and the ratios ours / peer of times and sizes: below 1 means ours takes less
# time or space. In the "all" rows the work differs: ours lists every document its request
# syntax matches (the docs column says how many each found) and reads each one's hit positions.
#
# Usage: bash bench/engine_bench.sh
#   BUILD=build-bench   build folder; engine_index and engine_bench are built there in Release
#   CORPUS=DIR          where ../shared/bench-data/corpus.sh puts the corpus (made when missing;
#                       default $BUILD/data/corpus); the "medium" set is indexed
#   ROUNDS=5            indexing rounds; each indexer runs once per round, in a random order
#   QUEST_RUNS=20       processes per request for quest and recollq
#   MIN_TIME=0.5        seconds per in-process benchmark (Google Benchmark's min time)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
CORPUS=${CORPUS:-$BUILD/data/corpus}
ROUNDS=${ROUNDS:-5}
QUEST_RUNS=${QUEST_RUNS:-20}
MIN_TIME=${MIN_TIME:-0.5}

for tool in omindex quest recollindex recollq python3; do
    command -v "$tool" >/dev/null || { echo "engine_bench: $tool is missing (bash scripts/deps bench)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "engine_bench: /usr/bin/time is missing (bash scripts/deps bench)" >&2; exit 1; }

mkdir -p "$CORPUS"
CORPUS=$(realpath "$CORPUS")
if [ ! -s "$CORPUS/SIZES" ]; then
    bash ../shared/bench-data/corpus.sh "$CORPUS" >/dev/null
fi
data="$CORPUS/medium"

if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
        -DTOLVENIX_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j2 engine_index engine_bench >/dev/null
engine_index="$PWD/$BUILD/bench/engine_index"
engine_bench="$PWD/$BUILD/bench/engine_bench"

work=$(mktemp -d /tmp/engine-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

corpus_bytes=$(find "$data" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
corpus_files=$(find "$data" -type f | wc -l)
# Every indexer reads the corpus from the page cache.
find "$data" -type f -print0 | xargs -0 cat >/dev/null

cat >"$work/recoll.conf" <<EOF
topdirs = $data
dbdir = $work/recoll-db
noaspell = 1
loglevel = 1
EOF

# index NAME INDEX-FOLDER COMMAND... : one fresh index under GNU time; appends a result line
# "name wall cpu rss-kb size-kb" to $work/index.txt.
index() {
    local name=$1 folder=$2
    shift 2
    rm -rf "$folder"
    /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.out" 2>&1 || {
        echo "engine_bench: $name failed:" >&2
        tail -5 "$work/$name.out" >&2
        exit 1
    }
    awk -v name="$name" -v size="$(du -sk "$folder" | cut -f1)" '
        /User time/ {user = $NF}
        /System time/ {sys = $NF}
        /Elapsed \(wall clock\)/ {n = split($NF, t, ":"); wall = 0; for (i = 1; i <= n; ++i) wall = wall * 60 + t[i]}
        /Maximum resident set size/ {rss = $NF}
        END {printf "%s %.2f %.2f %d %d\n", name, wall, user + sys, rss, size}
    ' "$work/$name.time" >>"$work/index.txt"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/index.txt"
for _ in $(seq "$ROUNDS"); do
    for name in $(printf 'ours\nomindex\nrecoll\n' | shuf); do
        case $name in
        ours) index ours "$work/ours-db" "$engine_index" "$work/ours-db" "$data" ;;
        omindex) index omindex "$work/omega-db" omindex --db "$work/omega-db" --url / "$data" ;;
        recoll) index recoll "$work/recoll-db" recollindex -c "$work" ;;
        esac
    done
done
load_after_index=$(cut -d' ' -f1-3 /proc/loadavg)

# In-process query latency: ours and Xapian's API.
TOLVENIX_BENCH_INDEX="$work/ours-db" TOLVENIX_BENCH_OMEGA_DB="$work/omega-db" \
    "$engine_bench" --benchmark_min_time="$MIN_TIME" --benchmark_format=json \
    --benchmark_out="$work/queries.json" >/dev/null 2>"$work/engine_bench.err" || {
    cat "$work/engine_bench.err" >&2
    exit 1
}

# quest and recollq: milliseconds per process, the ten best of each request listed.
"$engine_bench" --requests >"$work/requests.tsv"
: >"$work/cli.txt"
while IFS=$'\t' read -r name _ours xapian stemmer recoll; do
    recoll_stem=""
    [ "$stemmer" != none ] && recoll_stem=$stemmer
    quest -d "$work/omega-db" -m 10 -s "$stemmer" -f default,wildcard -p title:S "$xapian" \
        >"$work/quest-$name.out"
    recollq -c "$work" -n 10 -s "$recoll_stem" "$recoll" >"$work/recollq-$name.out" 2>&1
    start=$(date +%s%N)
    for _ in $(seq "$QUEST_RUNS"); do
        quest -d "$work/omega-db" -m 10 -s "$stemmer" -f default,wildcard -p title:S "$xapian" \
            >/dev/null
    done
    middle=$(date +%s%N)
    for _ in $(seq "$QUEST_RUNS"); do
        recollq -c "$work" -n 10 -s "$recoll_stem" "$recoll" >/dev/null 2>&1
    done
    end=$(date +%s%N)
    quest_docs=$(sed -n 's/^Exactly \([0-9]*\) matches.*/\1/p; s/.*best estimate is \([0-9]*\).*/~\1/p' \
        "$work/quest-$name.out" | head -1)
    recoll_docs=$(sed -n 's/^\([0-9]*\) results.*/\1/p' "$work/recollq-$name.out" | head -1)
    echo "$name $(((middle - start) / QUEST_RUNS / 1000)) $(((end - middle) / QUEST_RUNS / 1000)) ${quest_docs:-?} ${recoll_docs:-?}" >>"$work/cli.txt"
done <"$work/requests.tsv"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$work" "$corpus_bytes" "$corpus_files" "$ROUNDS" <<'EOF'
import json, statistics, sys
work, corpus_bytes, corpus_files, rounds = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])

runs = {}
for line in open(f"{work}/index.txt"):
    name, wall, cpu, rss, size = line.split()
    runs.setdefault(name, []).append((float(wall), float(cpu), int(rss), int(size)))

def med(name, i):
    return statistics.median(r[i] for r in runs[name])

print(f"Indexing {corpus_files} files, {corpus_bytes / 1e6:.1f} MB, {rounds} rounds in random "
      "order, medians")
print(f"{'indexer':<12} {'wall s':>8} {'CPU s':>8} {'MB/s':>7} {'peak RSS MB':>12} {'index MB':>9}")
for name in ("ours", "omindex", "recoll"):
    print(f"{name:<12} {med(name, 0):8.2f} {med(name, 1):8.2f} "
          f"{corpus_bytes / 1e6 / med(name, 0):7.2f} {med(name, 2) / 1024:12.1f} "
          f"{med(name, 3) / 1024:9.1f}")
print("ours / peer, median of the paired rounds [lowest-highest]; below 1 means ours takes less")
for peer in ("omindex", "recoll"):
    def paired(i):
        ratios = [o[i] / p[i] for o, p in zip(runs["ours"], runs[peer]) if p[i]]
        return f"{statistics.median(ratios):.2f} [{min(ratios):.2f}-{max(ratios):.2f}]"
    print(f"  / {peer:<8} wall time {paired(0)}  CPU time {paired(1)}  peak RSS {paired(2)}  "
          f"index size {paired(3)}")

bench = {b["name"]: b for b in json.load(open(f"{work}/queries.json"))["benchmarks"]}
cli = {}
for line in open(f"{work}/cli.txt"):
    name, quest_us, recoll_us, quest_docs, recoll_docs = line.split()
    cli[name] = (int(quest_us), int(recoll_us), quest_docs, recoll_docs)

def us(kind, name, mode, field="real_time"):
    return bench[f"{kind}/{name}/{mode}"][field]

print()
print("Query latency in microseconds (in-process: wall time per search, CPU time in brackets;")
print("top10 lists the ten best, all lists every document found; quest and recollq: one process")
print("per request listing ten, start-up included). ratio: ours / Xapian CPU time, below 1 means")
print("ours is faster. In the all rows the work differs where the docs column differs, and ours")
print("also reads every listed document's hit positions. Both keep their database open between")
print("searches (one Server for ours, one Xapian::Database for Xapian's); each search parses its")
print("request and ranks anew.")
print(f"{'request':<10} {'ours top10':>17} {'Xapian top10':>17} {'ratio':>6} "
      f"{'ours all':>19} {'Xapian all':>17} {'ratio':>6} {'docs ours/Xap':>14} "
      f"{'quest':>7} {'recollq':>8} {'docs quest/recoll':>18}")
ratios_top, ratios_all = [], []
for name in cli:
    ot, xt = us("ours", name, "top10"), us("xapian", name, "top10")
    oa, xa = us("ours", name, "all"), us("xapian", name, "all")
    otc, xtc = us("ours", name, "top10", "cpu_time"), us("xapian", name, "top10", "cpu_time")
    oac, xac = us("ours", name, "all", "cpu_time"), us("xapian", name, "all", "cpu_time")
    ratios_top.append(otc / xtc)
    ratios_all.append(oac / xac)
    docs = f"{int(bench[f'ours/{name}/all']['docs'])}/{int(bench[f'xapian/{name}/all']['docs'])}"
    q = cli[name]
    print(f"{name:<10} {ot:8.0f} ({otc:6.0f}) {xt:8.0f} ({xtc:6.0f}) {otc / xtc:6.2f} "
          f"{oa:9.0f} ({oac:7.0f}) {xa:8.0f} ({xac:6.0f}) {oac / xac:6.2f} {docs:>14} "
          f"{q[0]:7d} {q[1]:8d} {q[2] + '/' + q[3]:>18}")
geo = lambda v: statistics.geometric_mean(v)
print(f"ours / Xapian in-process CPU time, geometric mean of the ten: top10 x{geo(ratios_top):.2f}, "
      f"all x{geo(ratios_all):.2f}")
EOF
echo "load average: before $load_before, after indexing $load_after_index, at the end $load_after ($(nproc) cores)"
