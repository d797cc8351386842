#!/usr/bin/env python3
"""How well the engine ranks, beside Xapian's own BM25 with its defaults, on a judged collection.

Reads a collection in SMART format (a folder with one *.ALL, *.QRY and *.REL file: records that
start with ".I N", fields ".T" title, ".W" text, ...; REL lines "query document ..."), writes each
document as a text file (its title, a blank line, its text) and indexes the folder with scriva;
indexes the same title and text with Xapian's TermGenerator (English stemmer, STEM_SOME). Every
judged query is run both ways and the first 100 documents of each are scored:

    MAP      mean average precision over the first 100 documents
    P@10     precision of the first 10
    nDCG@10  normalised discounted cumulative gain of the first 10 (every judged pair gain 1)
    R@100    recall of the first 100

for all judged queries, the odd-numbered ones and the even-numbered ones. Requests:

    words    the query's words (title and text, runs of letters and digits) joined by blanks, as
             a natural-language request with stemming (ours) and through Xapian's QueryParser
             (English stemmer, STEM_SOME, OP_OR)
    typed    the query's text as a person would type it into a search box (blanks squeezed,
             punctuation kept): a natural-language request, ours with and without stemming;
             Xapian's QueryParser gets the same text
Usage: relevance.py --scriva PATH [--collection DIR] [--work DIR] [--only odd|even]
"""
import argparse
import glob
import math
import os
import re
import shutil
import subprocess
import sys

TOP = 100


def read_smart(path):
    """Records of a SMART file: {id: {field letter: text}}."""
    records = {}
    current = None
    field = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"^\.I\s+(\d+)", line)
            if m:
                current = {}
                records[int(m.group(1))] = current
                field = None
                continue
            m = re.match(r"^\.([A-Z])\s*$", line)
            if m and current is not None:
                field = m.group(1)
                current.setdefault(field, "")
                continue
            if current is not None and field is not None:
                current[field] += line
    return records


def read_judgements(path):
    rel = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                rel.setdefault(int(parts[0]), set()).add(int(parts[1]))
    return rel


def query_words(text):
    return " ".join(re.findall(r"[A-Za-z0-9]+", text))


def typed_text(text):
    return " ".join(text.split())


def scores(ranked, relevant):
    ranked = ranked[:TOP]
    hits = 0
    precision_sum = 0.0
    for i, doc in enumerate(ranked, 1):
        if doc in relevant:
            hits += 1
            precision_sum += hits / i
    ap = precision_sum / len(relevant)
    p10 = sum(1 for d in ranked[:10] if d in relevant) / 10
    dcg = sum(1 / math.log2(i + 1) for i, d in enumerate(ranked[:10], 1) if d in relevant)
    idcg = sum(1 / math.log2(i + 1) for i in range(1, min(len(relevant), 10) + 1))
    return ap, p10, dcg / idcg, hits / len(relevant)


def mean_scores(runs, judged, ids):
    rows = [scores(runs.get(q, []), judged[q]) for q in ids]
    return [sum(r[k] for r in rows) / len(rows) for k in range(4)] if rows else [0.0] * 4


def run_scriva(scriva, work, lines, name):
    script = os.path.join(work, name + ".script")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    out = subprocess.run([scriva, "/t", "/h", home, "/p", home, "/s", script],
                         capture_output=True, text=True, errors="replace")
    return out.stdout


def parse_results(output):
    """The document numbers each "search" line found, in order, one list per search."""
    lists = []
    for line in output.splitlines():
        if line.startswith("Found "):
            lists.append([])
        elif lists and line.startswith("  "):
            m = re.search(r"(\d+)\.txt \(", line)
            if m:
                lists[-1].append(int(m.group(1)))
    return lists


def ours(scriva, work, requests, settings, name):
    lines = ["set IndexPath " + os.path.join(work, "index")]
    lines += ["set " + s for s in settings]
    lines.append("set MaxFilesToRetrieve %d" % TOP)
    ids = sorted(requests)
    for q in ids:
        lines.append("search " + requests[q])
    found = parse_results(run_scriva(scriva, work, lines, name))
    if len(found) != len(ids):
        sys.exit("relevance: scriva answered %d of %d searches (see %s)"
                 % (len(found), len(ids), os.path.join(work, name + ".script")))
    return dict(zip(ids, found))


def xapian_runs(db, requests):
    import xapian
    stemmer = xapian.Stem("english")
    qp = xapian.QueryParser()
    qp.set_stemmer(stemmer)
    qp.set_stemming_strategy(xapian.QueryParser.STEM_SOME)
    qp.set_database(db)
    qp.set_default_op(xapian.Query.OP_OR)
    enquire = xapian.Enquire(db)
    enquire.set_weighting_scheme(xapian.BM25Weight())
    runs = {}
    for q, text in requests.items():
        enquire.set_query(qp.parse_query(text))
        runs[q] = [int(m.document.get_data()) for m in enquire.get_mset(0, TOP)]
    return runs


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--scriva", required=True)
    ap.add_argument("--collection", default=os.path.join(here, "..", "..", "shared",
                                                          "relevance", "cisi"))
    ap.add_argument("--work", default="relevance-work")
    ap.add_argument("--settings", default="",
                    help="extra scriva settings for every search of ours, ';' between them")
    args = ap.parse_args()
    try:
        import xapian
    except ImportError:
        sys.exit("relevance: python3-xapian is missing (bash scripts/deps bench)")

    def one(pattern):
        found = glob.glob(os.path.join(args.collection, pattern))
        if len(found) != 1:
            sys.exit("relevance: %s needs one %s file" % (args.collection, pattern))
        return found[0]

    docs = read_smart(one("*.ALL"))
    queries = read_smart(one("*.QRY"))
    judged = read_judgements(one("*.REL"))
    judged = {q: r for q, r in judged.items() if q in queries}
    scriva = os.path.abspath(args.scriva)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "docs"))

    # Xapian's index, and ours of the same text as one file per document.
    db = xapian.WritableDatabase(os.path.join(work, "xapian"), xapian.DB_CREATE_OR_OVERWRITE)
    tg = xapian.TermGenerator()
    tg.set_stemmer(xapian.Stem("english"))
    for n, rec in docs.items():
        text = rec.get("T", "").strip() + "\n\n" + rec.get("W", "").strip() + "\n"
        with open(os.path.join(work, "docs", "%05d.txt" % n), "w", encoding="utf-8") as f:
            f.write(text)
        doc = xapian.Document()
        tg.set_document(doc)
        tg.index_text(text)
        doc.set_data(str(n))
        db.add_document(doc)
    db.commit()
    out = run_scriva(scriva, work, [
        "set IndexPath " + os.path.join(work, "index"),
        "set ToAddDir " + os.path.join(work, "docs"),
        "index create add"], "index")
    if "Index " not in out:
        sys.exit("relevance: scriva did not index the collection:\n" + out)

    extra = [s.strip() for s in args.settings.split(";") if s.strip()]
    qtext = {q: queries[q].get("T", "") + " " + queries[q].get("W", "") for q in judged}
    words = {q: query_words(t) for q, t in qtext.items()}
    typed = {q: typed_text(t) for q, t in qtext.items()}
    nl = ["NaturalLanguage yes"]
    table = [
        ("words", "Xapian BM25", xapian_runs(db, words)),
        ("words", "ours, stemming", ours(scriva, work, words, nl + ["Stemming yes"] + extra,
                                         "words-stem")),
        ("words", "ours, no stemming", ours(scriva, work, words, nl + ["Stemming no"] + extra,
                                            "words-plain")),
        ("typed", "Xapian BM25", xapian_runs(db, typed)),
        ("typed", "ours, stemming", ours(scriva, work, typed, nl + ["Stemming yes"] + extra,
                                         "typed-stem")),
        ("typed", "ours, no stemming", ours(scriva, work, typed, nl + ["Stemming no"] + extra,
                                            "typed-plain")),
    ]
    halves = [("all", sorted(judged)),
              ("odd", sorted(q for q in judged if q % 2 == 1)),
              ("even", sorted(q for q in judged if q % 2 == 0))]
    print("Collection %s: %d documents, %d judged queries (odd %d, even %d), first %d results"
          % (os.path.abspath(args.collection), len(docs), len(judged), len(halves[1][1]),
             len(halves[2][1]), TOP))
    print("%-6s %-5s %-18s %7s %7s %8s %7s %9s %11s" % (
        "form", "set", "engine", "MAP", "P@10", "nDCG@10", "R@100", "MAP/Xap", "nDCG/Xap"))
    for half, ids in halves:
        reference = {}
        for form, engine, runs in table:
            m = mean_scores(runs, judged, ids)
            if engine.startswith("Xapian"):
                reference[form] = m
            ref = reference[form]
            print("%-6s %-5s %-18s %7.3f %7.3f %8.3f %7.3f %8.3fx %10.3fx" % (
                form, half, engine, m[0], m[1], m[2], m[3],
                m[0] / ref[0] if ref[0] else 0, m[2] / ref[2] if ref[2] else 0))


if __name__ == "__main__":
    main()
