#!/usr/bin/env bash
# How well the engine ranks beside Xapian's own BM25 with its defaults, on a judged collection
# in SMART format (bench/relevance.py says what is measured and how).
#
# Usage: bash bench/relevance.sh [BUILD_DIR]
#   BUILD_DIR (or BUILD)   build folder holding scriva/scriva (default build-bench)
#   COLLECTION=DIR         the collection (default ../shared/relevance/cisi)
#   SETTINGS="A B;C D"     extra scriva settings for every search of ours
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-${BUILD:-build-bench}}
COLLECTION=${COLLECTION:-../shared/relevance/cisi}
[ -x "$BUILD/scriva/scriva" ] || { echo "relevance: $BUILD/scriva/scriva is missing (build scriva)" >&2; exit 1; }
# Debian's python3-xapian belongs to the system's python3, which another python3 on PATH may hide.
PY=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import xapian' 2>/dev/null; then PY=$candidate; break; fi
done
[ -n "$PY" ] || { echo "relevance: python3-xapian is missing (bash scripts/deps bench)" >&2; exit 1; }
exec "$PY" bench/relevance.py --scriva "$BUILD/scriva/scriva" --collection "$COLLECTION" \
    --work "$BUILD/data/relevance" --settings "${SETTINGS:-}"
