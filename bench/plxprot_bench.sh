#!/usr/bin/env bash
# The local collection server (plxprot, through bench's plxserve) against nginx serving the same
# folder in the same run: wrk at 1, 10 and 50 connections for a 10 KB and a 1 MB page. Each
# round runs every cell once against each server, the two in random order; the table gives per
# cell the medians over the rounds of requests per second, latency (average and 99th
# percentile), errors and the servers' CPU time per request side by side, and the median of the
# paired ratios of requests per second, ours / nginx, with their spread (above 1 means ours
# serves more).
#
# Usage: bench/plxprot_bench.sh
#   DURATION=10      seconds per wrk run
#   ROUNDS=5         rounds (at least 5 for a median worth the name)
#   BUILD=build-bench  build folder (configured for Release when new); plxserve is built there
#   CORPUS=DIR       the "small" set of ../shared/bench-data/corpus.sh; without it two files of
#                    the same sizes (10,749 and 1,033,335 bytes) are generated
set -euo pipefail
cd "$(dirname "$0")/.."
DURATION=${DURATION:-10}
ROUNDS=${ROUNDS:-5}
BUILD=${BUILD:-build-bench}
plxserve="$BUILD/plxprot/plxserve"

for tool in wrk nginx python3; do
    command -v "$tool" >/dev/null || { echo "plxprot_bench: $tool is missing (bash scripts/deps bench)" >&2; exit 1; }
done
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
        -DTOLVENIX_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j2 plxserve >/dev/null

work=$(mktemp -d /tmp/plxprot-bench-XXXXXX)
ours_pid=""
cleanup() {
    [ -n "$ours_pid" ] && kill "$ours_pid" 2>/dev/null && wait "$ours_pid" 2>/dev/null
    [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null
    sleep 0.2
    rm -rf "$work"
}
trap cleanup EXIT

# The served folder: root/data, readable by nginx's workers whatever user they run as.
data="$work/root/data"
mkdir -p "$data" "$work/nginx"
if [ -n "${CORPUS:-}" ]; then
    cp "$CORPUS/pg/sql-security-label.html" "$data/small.html"
    cp "$CORPUS/sqlite/doc_backlink_crossref.html" "$data/large.html"
else
    python3 - "$data" <<'EOF'
import sys
def page(path, size):
    line = "<p>Collection page text for the local server benchmark, line %07d.</p>\n"
    body, n = [], 0
    while sum(map(len, body)) < size:
        body.append(line % n); n += 1
    text = ("<html><body>\n" + "".join(body))[:size]
    open(path, "w").write(text)
page(sys.argv[1] + "/small.html", 10749)
page(sys.argv[1] + "/large.html", 1033335)
EOF
fi
chmod -R a+rX "$work"

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Our server, in a session of its own as nginx is once it has gone into the background: with
# the kernel's automatic scheduling groups (one per session) it then gets the same share of a
# busy machine as nginx, instead of sharing one with wrk and this script. setsid does not fork
# here (a job of a script is no process group leader), so $! is the server.
setsid "$plxserve" "$data" >"$work/plxserve.out" &
ours_pid=$!
for _ in $(seq 50); do grep -q '^secret' "$work/plxserve.out" 2>/dev/null && break; sleep 0.1; done
ours_port=$(awk '/^port/ {print $2}' "$work/plxserve.out")
secret=$(awk '/^secret/ {print $2}' "$work/plxserve.out")

# nginx on the same folder.
nginx_port=$(free_port)
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<EOF
$user_line
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    keepalive_requests 100000;
    types { text/html html; }
    default_type application/octet-stream;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    server {
        listen 127.0.0.1:$nginx_port;
        root $data;
    }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx.conf" 2>"$work/nginx/start.err" || { cat "$work/nginx/start.err" >&2; exit 1; }
for _ in $(seq 50); do [ -s "$work/nginx.pid" ] && break; sleep 0.1; done

# Checks that both answer the same bytes before measuring.
for f in small.html large.html; do
    curl -sf -H "X-Plx-Secret: $secret" -H "Host: localhost:$ours_port" \
        "http://127.0.0.1:$ours_port/$f" | cmp -s - "$data/$f" || { echo "plxserve: wrong $f" >&2; exit 1; }
    curl -sf "http://127.0.0.1:$nginx_port/$f" | cmp -s - "$data/$f" || { echo "nginx: wrong $f" >&2; exit 1; }
done

# CPU time (clock ticks) used so far by the processes PIDS..., all their threads included.
cpu_ticks() {
    local total=0 pid
    for pid in "$@"; do
        total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat")))
    done
    echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)

# run_wrk PORT FILE CONNECTIONS PIDS [HEADERS...]
#   -> "requests/s avg-latency p99-latency errors cpu-microseconds-per-request"
run_wrk() {
    local port=$1 file=$2 connections=$3 pids=$4
    shift 4
    local threads=2
    [ "$connections" -lt 2 ] && threads=1
    local before after
    # shellcheck disable=SC2086
    before=$(cpu_ticks $pids)
    wrk -t"$threads" -c"$connections" -d"${DURATION}s" --latency "$@" \
        "http://127.0.0.1:$port/$file" >"$work/wrk.out" 2>&1
    # shellcheck disable=SC2086
    after=$(cpu_ticks $pids)
    awk -v ticks=$((after - before)) -v hz="$ticks_per_second" '
        / requests in / {requests=$1}
        /Requests\/sec:/ {rps=$2}
        /^ +Latency +[0-9]/ {avg=$2}
        /^ +99%/ {p99=$2}
        /Socket errors:/ {gsub(",", ""); errors += $4 + $6 + $8 + $10}
        /Non-2xx or 3xx responses:/ {errors += $5}
        END {printf "%s %s %s %d %.1f\n", rps, avg, p99, errors, requests ? ticks * 1e6 / hz / requests : 0}
    ' "$work/wrk.out"
}

nginx_pids="$(cat "$work/nginx.pid") $(pgrep -P "$(cat "$work/nginx.pid")" | tr '\n' ' ')"
: >"$work/cells.txt"
for round in $(seq "$ROUNDS"); do
    for file in small.html large.html; do
        for connections in 1 10 50; do
            # Which server goes first is drawn anew for every cell of every round.
            if [ $((RANDOM % 2)) -eq 0 ]; then order="ours nginx"; else order="nginx ours"; fi
            for server in $order; do
                if [ "$server" = ours ]; then
                    read -r rps avg p99 err cpu < <(run_wrk "$ours_port" "$file" "$connections" \
                        "$ours_pid" -H "X-Plx-Secret: $secret" -H "Host: localhost:$ours_port")
                else
                    read -r rps avg p99 err cpu < <(run_wrk "$nginx_port" "$file" "$connections" \
                        "$nginx_pids")
                fi
                echo "$round $file $connections $server $rps $avg $p99 $err $cpu" >>"$work/cells.txt"
            done
        done
    done
done

printf 'plxprot (plxserve) vs nginx %s (2 workers), wrk %ss per run, %s rounds, 2 threads (1 for 1 connection), %s cores, load %s\n' \
    "$(nginx -v 2>&1 | sed 's/.*nginx\///')" "$DURATION" "$ROUNDS" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'medians over the rounds; cpu: server CPU time per request in microseconds (all threads or\n'
printf 'worker processes); ratio: ours / nginx requests per second, median of the paired rounds\n'
printf '(above 1 means ours serves more), with the lowest and highest\n'
python3 - "$work/cells.txt" "$data" <<'PY'
import os, statistics, sys

def ms(text):
    units = {"us": 1e-3, "ms": 1.0, "s": 1e3}
    for unit in ("us", "ms", "s"):
        if text.endswith(unit):
            return float(text[: -len(unit)]) * units[unit]
    return float(text)

cells = {}
for line in open(sys.argv[1]):
    rnd, file, conns, server, rps, avg, p99, err, cpu = line.split()
    cells.setdefault((file, int(conns)), {}).setdefault(rnd, {})[server] = (
        float(rps), ms(avg), ms(p99), int(err), float(cpu))
print(f"{'file':<8} {'conns':>5} | {'ours rq/s':>9} {'avg ms':>7} {'p99 ms':>7} {'err':>4} {'cpu':>6} "
      f"| {'nginx rq/s':>10} {'avg ms':>7} {'p99 ms':>7} {'err':>4} {'cpu':>6} | {'ratio':>5} spread")
for (file, conns), rounds in cells.items():
    size = os.path.getsize(os.path.join(sys.argv[2], file)) // 1024
    ours = [r["ours"] for r in rounds.values()]
    nginx = [r["nginx"] for r in rounds.values()]
    med = lambda rows, i: statistics.median(row[i] for row in rows)
    ratios = [r["ours"][0] / r["nginx"][0] for r in rounds.values() if r["nginx"][0]]
    print(f"{str(size) + 'K':<8} {conns:>5} | {med(ours, 0):9.0f} {med(ours, 1):7.2f} {med(ours, 2):7.2f} "
          f"{sum(o[3] for o in ours):4d} {med(ours, 4):6.1f} | {med(nginx, 0):10.0f} {med(nginx, 1):7.2f} "
          f"{med(nginx, 2):7.2f} {sum(n[3] for n in nginx):4d} {med(nginx, 4):6.1f} | "
          f"{statistics.median(ratios):5.2f} {min(ratios):.2f}-{max(ratios):.2f}")
PY
