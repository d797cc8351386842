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
# With "hostile", only the server beside clients that misbehave, on the same index: the answer
# time of a normal search (XML, 10 documents) alone, beside 50 clients that send a header byte
# a second, after 200 keep-alive connections that stay idle, and of the request
# "*e* or *e* or ..." (500 words, 3.5 KB; its answer is awaited 120 s, or until the server
# holds 4 GB); the server's memory (VmRSS, peak VmHWM) after each step, and whether it still
# works for a client that has gone.
#
# Usage: bash bench/tvxsearch_bench.sh [hostile]
#   BUILD=build-bench   build folder (tvxsearch built there in Release)
#   CORPUS=DIR          where ../shared/bench-data/corpus.sh puts the corpus
#   ROUNDS=7            rounds (at least 5)
#   TVXSEARCH=PROGRAM   with hostile: the program to measure instead of BUILD's
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
CORPUS=${CORPUS:-$BUILD/data/corpus}
ROUNDS=${ROUNDS:-7}
MODE=${1:-compare}
omega=/usr/lib/cgi-bin/omega/omega

tools="omindex wrk python3"
[ "$MODE" = hostile ] && tools=python3
for tool in $tools; do
    command -v "$tool" >/dev/null || { echo "tvxsearch_bench: $tool is missing (bash scripts/deps bench)" >&2; exit 1; }
done
[ "$MODE" = hostile ] || [ -x "$omega" ] || { echo "tvxsearch_bench: $omega is missing (bash scripts/deps bench)" >&2; exit 1; }

mkdir -p "$CORPUS"
CORPUS=$(realpath "$CORPUS")
if [ ! -s "$CORPUS/SIZES" ]; then
    bash ../shared/bench-data/corpus.sh "$CORPUS" >/dev/null
fi
data="$CORPUS/medium"

if [ -n "${TVXSEARCH:-}" ] && [ "$MODE" = hostile ]; then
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

if [ "$MODE" = hostile ]; then
    echo "indexing $data ..."
    "$tvxsearch" --build-index --index "$work/root/medium" --documents "$data" >/dev/null
    "$tvxsearch" --serve 127.0.0.1:0 --index-root "$work/root" >"$work/serve.out" &
    server=$!
    for _ in $(seq 100); do
        grep -q serving "$work/serve.out" 2>/dev/null && break
        sleep 0.1
    done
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
