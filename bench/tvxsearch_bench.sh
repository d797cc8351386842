#!/usr/bin/env bash
# tvxsearch beside Xapian Omega, both as CGI programs: one process per search (start-up
# included), on the medium corpus of ../shared/bench-data, the ten typical requests of
# bench/benchrequests.h, with a results page of 10 documents and their snippets each.
# Ours searches the engine's index of the corpus (tvxsearch --build-index), Omega an omindex
# database of the same files with its stock "query" template. Each round runs every request
# once through each program, the two in random order; the table gives per request the median
# wall time of each over the rounds and the median of the paired ratios ours / Omega with their
# spread (below 1 means ours is faster).
# Then the server mode: requests per second of `tvxsearch --serve` at 10 connections (wrk,
# 10 s, the XML reply of one request); Omega has no server of its own, so that figure stands
# alone.
#
# Usage: bash bench/tvxsearch_bench.sh
#   BUILD=build-bench   build folder (tvxsearch built there in Release)
#   CORPUS=DIR          where ../shared/bench-data/corpus.sh puts the corpus
#   ROUNDS=7            rounds (at least 5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
CORPUS=${CORPUS:-$BUILD/data/corpus}
ROUNDS=${ROUNDS:-7}
omega=/usr/lib/cgi-bin/omega/omega

for tool in omindex wrk python3; do
    command -v "$tool" >/dev/null || { echo "tvxsearch_bench: $tool is missing (bash scripts/deps bench)" >&2; exit 1; }
done
[ -x "$omega" ] || { echo "tvxsearch_bench: $omega is missing (bash scripts/deps bench)" >&2; exit 1; }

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
ninja -C "$BUILD" -j2 tvxsearch >/dev/null
tvxsearch="$PWD/$BUILD/tvxsearch/tvxsearch"

work=$(mktemp -d /tmp/tvxsearch-bench-XXXXXX)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

echo "indexing $data for both ..."
"$tvxsearch" --build-index --index "$work/root/medium" --documents "$data" >/dev/null
mkdir -p "$work/omega"
omindex --db "$work/omega/medium" --url / "$data" >/dev/null 2>&1
cat >"$work/omega.conf" <<CONF
database_dir $work/omega
template_dir /usr/share/xapian-omega/templates
log_dir $work/omega-log
CONF
mkdir -p "$work/omega-log"
export OMEGA_CONFIG_FILE="$work/omega.conf"

# The requests: name, ours, Xapian's syntax, stemming language (bench/benchrequests.h).
python3 - "$work/requests.txt" <<'PY'
import re, sys
text = open("bench/benchrequests.h").read()
rows = re.findall(r'\{"(\w+)", "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)", "(\w+)"', text)
with open(sys.argv[1], "w") as out:
    for name, ours, xapian, stem in rows:
        out.write("\t".join([name, ours.replace('\\"', '"'), xapian.replace('\\"', '"'), stem]) + "\n")
PY

encode() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }

# run_ours REQUEST STEM / run_omega REQUEST STEM: one CGI process; prints its wall seconds.
run_ours() {
    local q start end
    q=$(encode "$1")
    start=$EPOCHREALTIME
    REQUEST_METHOD=GET QUERY_STRING="q=$q&match=request" SCRIPT_NAME=/search "$tvxsearch" --index "$work/root/medium" >"$work/ours.out"
    end=$EPOCHREALTIME
    echo "$end - $start" | bc -l
}
run_omega() {
    local q start end stem=$2
    q=$(encode "$1")
    [ "$stem" = none ] && stem=none
    start=$EPOCHREALTIME
    REQUEST_METHOD=GET QUERY_STRING="DB=medium&P=$q&STEMLANG=$stem" "$omega" >"$work/omega.out"
    end=$EPOCHREALTIME
    echo "$end - $start" | bc -l
}

: >"$work/times.txt"
for round in $(seq "$ROUNDS"); do
    while IFS=$'\t' read -r name ours xapian stem; do
        if [ $((RANDOM % 2)) -eq 0 ]; then
            a=$(run_ours "$ours" "$stem"); b=$(run_omega "$xapian" "$stem")
        else
            b=$(run_omega "$xapian" "$stem"); a=$(run_ours "$ours" "$stem")
        fi
        echo "$name $a $b" >>"$work/times.txt"
    done <"$work/requests.txt"
done

echo
echo "One search per process, $ROUNDS rounds, medians (ms); ratio = ours / Omega, below 1 means ours is faster"
python3 - "$work/times.txt" <<'PY'
import statistics, sys
rows = {}
order = []
for line in open(sys.argv[1]):
    name, ours, omega = line.split()
    if name not in rows:
        order.append(name)
        rows[name] = []
    rows[name].append((float(ours), float(omega)))
print(f"{'request':<12}{'ours':>10}{'Omega':>10}{'ratio':>9}   spread of the ratios")
all_ratios = []
for name in order:
    pairs = rows[name]
    ratios = [o / w for o, w in pairs]
    all_ratios += ratios
    print(f"{name:<12}{statistics.median(o for o, _ in pairs) * 1000:>10.1f}"
          f"{statistics.median(w for _, w in pairs) * 1000:>10.1f}"
          f"{statistics.median(ratios):>9.2f}   {min(ratios):.2f}-{max(ratios):.2f}")
print(f"{'all':<12}{'':>20}{statistics.median(all_ratios):>9.2f}   {min(all_ratios):.2f}-{max(all_ratios):.2f}")
PY

echo
echo "Server mode: tvxsearch --serve, wrk -t2 -c10 -d10s, XML reply of \"database\""
"$tvxsearch" --serve 127.0.0.1:0 --index-root "$work/root" >"$work/serve.out" &
server=$!
for _ in $(seq 100); do
    grep -q serving "$work/serve.out" 2>/dev/null && break
    sleep 0.1
done
url=$(sed -n 's/^tvxsearch: serving \(http[^ ]*\)/\1/p' "$work/serve.out")
wrk -t2 -c10 -d10s "${url}?cmd=search&index=medium&returnXml=Yes&request=database&count=10" |
    grep -E "Requests/sec|Latency|requests in"
