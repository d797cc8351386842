#!/usr/bin/env bash
# tvxsearch beside Xapian Omega, both as CGI programs: one process per search (start-up
# included), on the medium corpus of ../shared/bench-data, the ten typical requests of
# bench/benchrequests.h, with a results page of 10 documents and their snippets each.
# Ours searches the engine's index of the corpus (tvxsearch --build-index), Omega an omindex
# database of the same files with its stock "query" template. Each round runs every request
# once through each program, the two in random order; the table gives per request the median
# wall time of each over the rounds and the median of the paired ratios ours / Omega with their
# spread (below 1 means ours is faster).
# Then the server figures and the CGI's start (below); Omega has no server of its own, so those
# figures stand alone.
#
# With "serve", only the server figures: `tvxsearch --serve` answering the XML of 10 results
# with snippets ("database", as halvane asks it) under wrk at 1, 10 and 50 connections
# (DURATION seconds each), for two mixes of requests:
#   cached    the same request again and again: after the first, the server's reply cache
#             may answer it;
#   uncached  each request differs (a field of its own that the search ignores), so that no
#             reply can come from the cache: every one is searched, its snippets made.
# Per row: requests/s, latency (median and 99th percentile), errors, the server's CPU time per
# request (all its threads, from /proc/PID/stat before and after) and its resident memory before
# and after. Then, on a server started afresh that has answered one request, 20 s of the
# uncached mix at 200 connections: its memory before, after and at its peak.
#
# With "startup", only the CGI's start: the libraries it loads, what the dynamic loader costs
# (LD_DEBUG=statistics, and the share of the processor samples of `perf record` in ld.so over
# the runs), and the median wall time and mean processor time (perf stat) of one process for
# `--version` (the libraries' start alone), for a CGI page without a search (the form's words
# empty) and for the "database" page of 10 results with snippets.
#
# With "hostile", only the server beside clients that misbehave, on the same index: the answer
# time of a normal search (XML, 10 documents) alone, beside 50 clients that send a header byte
# a second, after 200 keep-alive connections that stay idle, and of the request
# "*e* or *e* or ..." (500 words, 3.5 KB; its answer is awaited 120 s, or until the server
# holds 4 GB); the server's memory (VmRSS, peak VmHWM) after each step, and whether it still
# works for a client that has gone.
#
# Usage: bash bench/tvxsearch_bench.sh [serve|startup|hostile]
#   BUILD=build-bench   build folder (tvxsearch built there in Release)
#   CORPUS=DIR          where ../shared/bench-data/corpus.sh puts the corpus
#   ROUNDS=7            rounds of the CGI table (at least 5)
#   DURATION=10         seconds of each wrk run of the server figures
#   TVXSEARCH=PROGRAM   with serve, startup or hostile: the program to measure instead of BUILD's
#                       (a copy elsewhere, with its engine library and server module reachable)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
CORPUS=${CORPUS:-$BUILD/data/corpus}
ROUNDS=${ROUNDS:-7}
DURATION=${DURATION:-10}
MODE=${1:-compare}
case "$MODE" in
compare | serve | startup | hostile) ;;
*) echo "tvxsearch_bench: unknown mode $MODE (serve, startup or hostile)" >&2; exit 2 ;;
esac
omega=/usr/lib/cgi-bin/omega/omega

case "$MODE" in
compare) tools="omindex wrk perf python3" ;;
serve) tools="wrk python3" ;;
startup) tools="perf python3" ;;
hostile) tools=python3 ;;
esac
for tool in $tools; do
    command -v "$tool" >/dev/null || { echo "tvxsearch_bench: $tool is missing (bash scripts/deps bench)" >&2; exit 1; }
done
[ "$MODE" != compare ] || [ -x "$omega" ] || { echo "tvxsearch_bench: $omega is missing (bash scripts/deps bench)" >&2; exit 1; }

mkdir -p "$CORPUS"
CORPUS=$(realpath "$CORPUS")
if [ ! -s "$CORPUS/SIZES" ]; then
    bash ../shared/bench-data/corpus.sh "$CORPUS" >/dev/null
fi
data="$CORPUS/medium"

if [ -n "${TVXSEARCH:-}" ] && [ "$MODE" != compare ]; then
    tvxsearch=$(realpath "$TVXSEARCH")
else
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
            -DTOLVENIX_BENCH=ON >/dev/null
    fi
    ninja -C "$BUILD" -j2 tvxsearch >/dev/null
    tvxsearch="$PWD/$BUILD/tvxsearch/tvxsearch"
fi

work=$(mktemp -d /tmp/tvxsearch-bench-XXXXXX)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# start_server: `tvxsearch --serve` on a port of its own over $work/root; sets server and url.
start_server() {
    "$tvxsearch" --serve 127.0.0.1:0 --index-root "$work/root" >"$work/serve.out" &
    server=$!
    for _ in $(seq 100); do
        grep -q serving "$work/serve.out" 2>/dev/null && break
        sleep 0.1
    done
    url=$(sed -n 's/^tvxsearch: serving \(http[^ ]*\)/\1/p' "$work/serve.out")
    [ -n "$url" ] || { echo "tvxsearch_bench: the server did not start" >&2; exit 1; }
}
stop_server() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
}

# CPU time (clock ticks) of the server so far, all its threads; its memory in MB.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
rss_mb() { awk '/^VmRSS:/ {printf "%.0f", $2 / 1024}' "/proc/$server/status"; }
hwm_mb() { awk '/^VmHWM:/ {printf "%.0f", $2 / 1024}' "/proc/$server/status"; }
ticks_per_second=$(getconf CLK_TCK)

# The XML of 10 results with snippets, as halvane asks it.
search_path="?cmd=search&index=medium&returnXml=Yes&request=database&count=10"

# The uncached mix: each request carries a field of its own (thread and count), which the search
# ignores and which makes every request one the reply cache has not seen.
write_uncached_script() {
    cat >"$work/uncached.lua" <<'LUA'
local threads = 0
function setup(thread)
    threads = threads + 1
    thread:set("id", threads)
end
local n = 0
function request()
    n = n + 1
    return wrk.format(nil, wrk.path .. "&mix=" .. id .. "." .. n)
end
LUA
}

# run_wrk MIX CONNECTIONS SECONDS
#   -> "requests/s p50 p99 errors cpu-ms-per-request rss-before rss-after"
run_wrk() {
    local mix=$1 connections=$2 seconds=$3 threads=2 before after rss_before
    [ "$connections" -lt 2 ] && threads=1
    local script=()
    [ "$mix" = uncached ] && script=(-s "$work/uncached.lua")
    rss_before=$(rss_mb)
    before=$(cpu_ticks)
    wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s --latency "${script[@]}" \
        "${url}${search_path}" >"$work/wrk.out" 2>&1
    after=$(cpu_ticks)
    awk -v ticks=$((after - before)) -v hz="$ticks_per_second" -v rb="$rss_before" -v ra="$(rss_mb)" '
        function ms(t) {
            if (t ~ /us$/) return substr(t, 1, length(t) - 2) / 1000
            if (t ~ /ms$/) return substr(t, 1, length(t) - 2) + 0
            if (t ~ /s$/) return substr(t, 1, length(t) - 1) * 1000
            return t + 0
        }
        / requests in / {requests=$1}
        /Requests\/sec:/ {rps=$2}
        /^ +50%/ {p50=ms($2)}
        /^ +99%/ {p99=ms($2)}
        /Socket errors:/ {gsub(",", ""); errors += $4 + $6 + $8 + $10}
        /Non-2xx or 3xx responses:/ {errors += $5}
        END {printf "%.0f %.2f %.2f %d %.2f %s %s\n", rps, p50, p99, errors,
             requests ? ticks * 1000 / hz / requests : 0, rb, ra}
    ' "$work/wrk.out"
}

server_figures() {
    write_uncached_script
    start_server
    # The reply measured: 10 documents, each with its snippet.
    local reply
    reply=$(curl -sf "${url}${search_path}") || { echo "tvxsearch_bench: the search failed" >&2; exit 1; }
    local documents snippets
    documents=$(grep -c '<Document ' <<<"$reply" || true)
    snippets=$(grep -c '<Snippet>[^<]' <<<"$reply" || true)
    echo
    echo "Server: tvxsearch --serve, XML of 10 results with snippets (${#reply} bytes, $documents documents,"
    echo "$snippets snippets) for \"database\"; wrk ${DURATION}s per row, 2 threads (1 for 1 connection);"
    echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "  cached: the same request each time (the reply cache may answer); uncached: each request"
    echo "  differs by a field the search ignores, so every one is searched and its snippets made"
    echo "  cpu: the server's processor time per request (all threads); rss: its memory before -> after"
    printf '%-9s %5s %9s %8s %8s %6s %8s %14s\n' mix conns 'req/s' 'p50 ms' 'p99 ms' errors 'cpu ms' 'rss MB'
    local mix connections rps p50 p99 errors cpu rb ra
    for mix in cached uncached; do
        for connections in 1 10 50; do
            read -r rps p50 p99 errors cpu rb ra < <(run_wrk "$mix" "$connections" "$DURATION")
            printf '%-9s %5s %9s %8s %8s %6s %8s %14s\n' "$mix" "$connections" "$rps" "$p50" "$p99" \
                "$errors" "$cpu" "$rb -> $ra"
        done
    done
    stop_server
    # Memory under load, from a server that has answered one request.
    start_server
    curl -sf "${url}${search_path}" >/dev/null
    read -r rps p50 p99 errors cpu rb ra < <(run_wrk uncached 200 20)
    echo "memory: 20 s of the uncached mix at 200 connections on a fresh server: RSS $rb MB before,"
    echo "  $ra MB after (grew $((ra - rb)) MB), peak $(hwm_mb) MB; $rps req/s, p99 $p99 ms, $errors errors,"
    echo "  $cpu ms of cpu a request"
    stop_server
}

startup_figures() {
    local query_page="q=&match=all" query_search="q=database&match=request"
    echo
    echo "CGI start: $tvxsearch --index (the medium index), one process per request"
    echo "libraries loaded at start: $(LD_TRACE_LOADED_OBJECTS=1 "$tvxsearch" | awk '$1 != "linux-vdso.so.1" {n++; sub(/\..*/, "", $1); names = names " " $1} END {print n ":" names}')"
    python3 - "$tvxsearch" "$work/root/medium" "$query_page" "$query_search" <<'PY'
import os, re, statistics, subprocess, sys, time

program, index, page, search = sys.argv[1:5]

def run(query, extra=None, capture_err=False):
    env = dict(os.environ, REQUEST_METHOD="GET", QUERY_STRING=query or "", SCRIPT_NAME="/search")
    env.update(extra or {})
    arguments = ["--index", index] if query is not None else ["--version"]
    start = time.perf_counter()
    done = subprocess.run([program] + arguments, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE if capture_err else subprocess.DEVNULL, check=True)
    return time.perf_counter() - start, done.stderr

stats = {"total": [], "relocation": [], "load": []}
relocations = None
for _ in range(20):
    _, err = run(page, {"LD_DEBUG": "statistics"}, True)
    text = err.decode(errors="replace")
    for key, pattern in (("total", r"total startup time in dynamic loader: (\d+)"),
                         ("relocation", r"time needed for relocation: (\d+)"),
                         ("load", r"time needed to load objects: (\d+)")):
        found = re.search(pattern, text)
        if found:
            stats[key].append(int(found.group(1)))
    found = re.search(r"final number of relocations: (\d+)", text)
    relocations = found.group(1) if found else "?"
print("dynamic loader (LD_DEBUG=statistics, median of 20): "
      f"{statistics.median(stats['total']) / 1e6:.2f} M cycles in all, "
      f"{statistics.median(stats['relocation']) / 1e6:.2f} M relocating ({relocations} relocations), "
      f"{statistics.median(stats['load']) / 1e6:.2f} M loading objects")
for name, query in (("the libraries alone (--version)", None), ("page without a search", page),
                    ('"database", 10 results with snippets', search)):
    run(query)
    walls = [run(query)[0] for _ in range(30)]
    # The processor time of short processes as perf counts it (getrusage counts in ticks).
    env = dict(os.environ, REQUEST_METHOD="GET", QUERY_STRING=query or "", SCRIPT_NAME="/search")
    arguments = ["--index", index] if query is not None else ["--version"]
    counted = subprocess.run(["perf", "stat", "-x", ",", "-e", "task-clock", "-r", "30", "--",
                              program] + arguments, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, check=True).stderr.decode()
    cpu = float(counted.strip().splitlines()[-1].split(",")[0])
    print(f"{name}: wall {statistics.median(walls) * 1000:.1f} ms (median of 30), "
          f"cpu {cpu:.1f} ms (perf stat, mean of 30)")
PY
    # The dynamic loader's share of the processor over 50 start-ups without a search.
    (
        export REQUEST_METHOD=GET QUERY_STRING="$query_page" SCRIPT_NAME=/search
        perf record -q -F 20000 -o "$work/perf.data" -- bash -c \
            'for i in $(seq 50); do "$0" --index "$1" >/dev/null; done' "$tvxsearch" "$work/root/medium" \
            >/dev/null 2>&1
    )
    perf report -i "$work/perf.data" --sort comm,dso --stdio 2>/dev/null |
        awk -v comm="$(basename "$tvxsearch" | cut -c1-15)" '
            $2 == comm && $1 ~ /%$/ {share[$3] = $1 + 0; order[n++] = $3; total += $1}
            END {
                printf "perf, 50 start-ups without a search, the process'"'"'s samples by object:"
                for (i = 0; i < n && i < 8; i++) printf "%s %s %.0f%%", (i ? "," : ""), order[i], 100 * share[order[i]] / total
                print ""
            }'
}

if [ "$MODE" = hostile ]; then
    echo "indexing $data ..."
    "$tvxsearch" --build-index --index "$work/root/medium" --documents "$data" >/dev/null
    start_server
    port=$(sed -n 's/^tvxsearch: serving http:.*:\([0-9]*\)\/$/\1/p' "$work/serve.out")
    echo "$tvxsearch on port $port"
    python3 -u - "$port" "$server" <<'PY'
import socket, statistics, sys, threading, time, urllib.parse

port, pid = int(sys.argv[1]), int(sys.argv[2])
SEARCH = "/?index=medium&returnXml=Yes&request=database&count=10"
LIMIT = 60.0


def memory():
    fields = {}
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(("VmRSS:", "VmHWM:")):
            fields[line.split(":")[0]] = int(line.split()[1]) // 1024
    return f"RSS {fields['VmRSS']} MB, peak {fields['VmHWM']} MB"


def cpu_seconds():
    parts = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(parts[11]) + int(parts[12])) / 100


def timed_get(target, limit=LIMIT, memory_cap_mb=None):
    """Seconds until the whole reply came (None: not in time, or the server passed the memory
    cap), its status and size."""
    start = time.monotonic()
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(0.5)
    data = b""
    try:
        s.sendall(f"GET {target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode())
        while time.monotonic() - start < limit:
            try:
                chunk = s.recv(65536)
            except socket.timeout:
                if memory_cap_mb and int(memory().split()[1]) > memory_cap_mb:
                    print(f"  (the server held over {memory_cap_mb} MB after "
                          f"{time.monotonic() - start:.0f} s: no longer awaited)")
                    break
                continue
            if not chunk:
                return time.monotonic() - start, data[9:12].decode(errors="replace"), len(data)
            data += chunk
    except OSError:
        pass
    finally:
        s.close()
    return None, "-", len(data)


def median_get(target, rounds=5):
    times = []
    for _ in range(rounds):
        t, status, size = timed_get(target)
        if t is None:
            return None, status, size
        times.append(t)
    return statistics.median(times), status, size


def shown(t, limit=LIMIT):
    return f"not answered in {limit:.0f} s" if t is None else f"{t * 1000:.0f} ms"


t, status, size = median_get(SEARCH)
print(f"normal search alone (median of 5): {shown(t)}, status {status}, {size} bytes; {memory()}")

slow = [socket.create_connection(("127.0.0.1", port)) for _ in range(50)]
for s in slow:
    s.sendall(b"GET /?index=medium HTTP/1.1\r\n")
stop = threading.Event()


def trickle():
    while not stop.is_set():
        for s in slow:
            try:
                s.send(b"X")
            except OSError:
                pass
        stop.wait(1.0)


thread = threading.Thread(target=trickle)
thread.start()
time.sleep(1.5)
t, status, _ = timed_get(SEARCH)
print(f"beside 50 slow clients: {shown(t)}, status {status}; {memory()}")
stop.set()
thread.join()
for s in slow:
    s.close()

idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(200)]
for s in idle:
    s.sendall(f"GET {SEARCH} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
start = time.monotonic()
answered = 0
for s in idle:
    s.settimeout(max(0.1, LIMIT - (time.monotonic() - start)))
    try:
        data = b""
        while b"\r\n\r\n" not in data:
            data += s.recv(65536) or b"\r\n\r\n"  # closed: no answer
        head, _, body = data.partition(b"\r\n\r\n")
        length = [l for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")]
        while len(body) < int(length[0].split(b":")[1]):
            piece = s.recv(65536)
            if not piece:
                raise OSError("closed")
            body += piece
        answered += 1
    except (OSError, IndexError):
        pass
took = time.monotonic() - start
t, status, _ = timed_get(SEARCH)
print(f"200 keep-alive requests: {answered} answered in {took:.1f} s; then, while they stay open, "
      f"a search: {shown(t)}, status {status}; {memory()}")
for s in idle:
    s.close()

words = " or ".join(["*e*"] * 500)
target = "/?index=medium&returnXml=Yes&count=10&request=" + urllib.parse.quote(words)
t, status, size = timed_get(target, 120, memory_cap_mb=4096)
print(f"'*e* or ...' ({len(words)} bytes): {shown(t, 120)}, status {status}, {size} bytes; "
      f"{memory()}")
if t is None:
    before = cpu_seconds()
    time.sleep(10)
    print(f"  after its client went: {cpu_seconds() - before:.1f} s of processor time in the next "
          f"10 s; {memory()}")
t, status, size = median_get(SEARCH)
print(f"normal search after it: {shown(t)}, status {status}; {memory()}")
PY
    exit 0
fi

if [ "$MODE" = serve ] || [ "$MODE" = startup ]; then
    echo "indexing $data ..."
    "$tvxsearch" --build-index --index "$work/root/medium" --documents "$data" >/dev/null
    echo "measuring $tvxsearch"
    if [ "$MODE" = serve ]; then server_figures; else startup_figures; fi
    exit 0
fi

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

server_figures
startup_figures
