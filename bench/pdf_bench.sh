#!/usr/bin/env bash
# PDF text extraction: the engine's PDF reader (bench/pdf_text, one process per run) beside
# pdftotext (poppler-utils) on the same 200-page PDF, made by pdf_text. Both write the text of
# every page to /dev/null. Prints the fastest and the median wall time of RUNS runs of each and
# the ratio ours / pdftotext (aim: at most 1.1).
#
# Usage: bash bench/pdf_bench.sh
#   BUILD=build-bench   build folder; pdf_text is built there
#   PAGES=200           pages of the PDF
#   RUNS=15             runs of each program
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
PAGES=${PAGES:-200}
RUNS=${RUNS:-15}

command -v pdftotext >/dev/null || { echo "pdf_bench: pdftotext is missing (bash scripts/deps bench)" >&2; exit 1; }
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVENIX_TESTS=OFF \
        -DTOLVENIX_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j2 pdf_text >/dev/null
pdf_text="$PWD/$BUILD/bench/pdf_text"

work=$(mktemp -d /tmp/pdf-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
pdf="$work/bench.pdf"
"$pdf_text" make "$pdf" "$PAGES"
echo "PDF: $PAGES pages, $(stat -c %s "$pdf") bytes; $RUNS runs each"

python3 - "$RUNS" "$pdf" "$pdf_text" <<'PY'
import statistics, subprocess, sys, time
runs, pdf, ours = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def timed(cmd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)
# Alternate the two so that other load on the machine falls on both alike.
results = {"pdf_text (ours)": [], "pdftotext": []}
for _ in range(2):
    results["pdf_text (ours)"].append(timed([ours, pdf]))
    results["pdftotext"].append(timed(["pdftotext", pdf, "-"]))
best = {name: (min(r[0] for r in rs), min(r[1] for r in rs)) for name, rs in results.items()}
print(f"{'program':<18}{'fastest ms':>12}{'median ms':>12}")
for name, (fastest, median) in best.items():
    print(f"{name:<18}{fastest * 1000:>12.1f}{median * 1000:>12.1f}")
ours_b, peer_b = best["pdf_text (ours)"], best["pdftotext"]
print(f"ratio ours/pdftotext: fastest {ours_b[0] / peer_b[0]:.3f}, median {ours_b[1] / peer_b[1]:.3f}")
PY
