#!/usr/bin/env bash
# Peak memory of the local collection server (plxserve) under requests that try to make it hold
# data: 10,000 header fields of 8 KB without the secret (one client, then four at once), a
# 300 MB body without the secret, a 200 MB request line without a line end, and three cgi-bin
# programs that write 200 MB each at once. Prints the server's peak RSS growth (VmHWM less the
# RSS before) and the status of each answer.
#
# Usage: bench/plxprot_memory.sh [PLXSERVE]
#   PLXSERVE  the plxserve program to measure (default build-bench/plxprot/plxserve, built
#             there when missing); one fresh server per probe
set -euo pipefail
cd "$(dirname "$0")/.."
plxserve=${1:-build-bench/plxprot/plxserve}
if [ ! -x "$plxserve" ]; then
    if [ ! -f build-bench/build.ninja ]; then
        cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
            -DTOLVENIX_BENCH=ON >/dev/null
    fi
    ninja -C build-bench -j2 plxserve >/dev/null
fi
command -v python3 >/dev/null || { echo "plxprot_memory: python3 is missing" >&2; exit 1; }

work=$(mktemp -d /tmp/plxprot-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/data" "$work/root/cgi-bin"
echo "<h1>home</h1>" >"$work/root/data/index.html"
cat >"$work/root/cgi-bin/big.sh" <<'SCRIPT'
#!/bin/sh
printf 'Content-Type: application/octet-stream\n\n'
head -c 209715200 /dev/zero
SCRIPT
chmod +x "$work/root/cgi-bin/big.sh"

python3 - "$plxserve" "$work/root/data" <<'PY'
import socket, subprocess, sys, threading, time

program, data = sys.argv[1], sys.argv[2]

def rss(pid, field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1]) // 1024
    return 0

def exchange(port, request_parts, read_all=True):
    """Sends the parts (bytes, or a generator of bytes) and returns the status and body size."""
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(120)
    try:
        for part in request_parts:
            s.sendall(part)
    except OSError:
        pass  # the server closed the connection after refusing
    received, first = 0, b""
    try:
        while True:
            chunk = s.recv(1 << 20)
            if not chunk:
                break
            if len(first) < 64:
                first += chunk[:64]
            received += len(chunk)
    except OSError:
        pass
    s.close()
    status = first.split(b" ")[1].decode() if first.startswith(b"HTTP/") else "none"
    return status, received

def probe(name, clients, make_parts):
    server = subprocess.Popen([program, data], stdout=subprocess.PIPE, text=True)
    port = int(server.stdout.readline().split()[1])
    secret = server.stdout.readline().split()[1]
    time.sleep(0.2)
    before = rss(server.pid, "VmRSS")
    results = [None] * clients
    def run(i):
        results[i] = exchange(port, make_parts(port, secret))
    threads = [threading.Thread(target=run, args=(i,)) for i in range(clients)]
    started = time.time()
    for t in threads: t.start()
    for t in threads: t.join()
    seconds = time.time() - started
    peak = rss(server.pid, "VmHWM")
    server.terminate(); server.wait()
    statuses = ",".join(sorted({r[0] for r in results}))
    print(f"{name:44s} peak RSS +{peak - before:5d} MB  status {statuses:8s} {seconds:6.1f} s")

def headers(port, secret):
    yield f"GET / HTTP/1.1\r\nHost: localhost:{port}\r\n".encode()
    field = b"X-Fill: " + b"a" * (8192 - 10) + b"\r\n"
    for i in range(10000):
        yield field
    yield b"\r\n"

def body(port, secret):
    yield (f"POST /cgi-bin/big.sh HTTP/1.1\r\nHost: localhost:{port}\r\n"
           f"Content-Length: {300 << 20}\r\n\r\n").encode()
    piece = b"x" * (1 << 20)
    for i in range(300):
        yield piece

def line(port, secret):
    yield b"GET /"
    piece = b"a" * (1 << 20)
    for i in range(200):
        yield piece

def cgi(port, secret):
    yield (f"GET /cgi-bin/big.sh HTTP/1.1\r\nHost: localhost:{port}\r\nX-Plx-Secret: {secret}\r\n"
           "Connection: close\r\n\r\n").encode()

probe("10,000 headers of 8 KB, no secret", 1, headers)
probe("10,000 headers of 8 KB, no secret, 4 at once", 4, headers)
probe("300 MB body, no secret", 1, body)
probe("200 MB request line without line end", 1, line)
probe("three 200 MB cgi-bin outputs at once", 3, cgi)
PY
