#!/usr/bin/env python3
"""Writes the printable guide of the sample collection, a small two-page PDF.

Usage: make_sample_pdf.py OUTPUT.pdf

The PDF is built by hand (PDF 1.4, the standard Helvetica fonts, one content stream per
page) so that the repository holds no binary files and needs no PDF library.
"""

import sys

PAGES = [
    ("The Lights of the Harrow Coast", [
        "A printable guide to six lighthouses",
        "",
        "Gullhead - two white flashes every 10 seconds, seen 20 miles out.",
        "The oldest light of the coast, first a coal fire in an iron basket.",
        "",
        "Wendmouth Pier - fixed red, 6 miles. Marks the harbour mouth.",
        "",
        "Saltcombe - occulting white every 8 seconds, 14 miles.",
        "Lit for longer than it is dark, so it reads as a steady light",
        "that blinks off.",
        "",
        "Greyholm - three white flashes every 15 seconds, 22 miles.",
        "The largest lens of the coast turns on a bath of mercury.",
    ]),
    ("Walking the coast path", [
        "Tarrow Point - one white flash every 5 seconds, 16 miles.",
        "",
        "Skerry Stack - white and red flashes every 12 seconds, 18 miles.",
        "The red sector covers the Harrow Shoals. The last keepers left",
        "when the light was made automatic.",
        "",
        "From Gullhead to the Skerry Stack the path runs ninety kilometres.",
        "Most walkers take five days, sleeping at Wendmouth, Saltcombe,",
        "the Greyholm ferry inn and Tarrow. Watch the tide at the Stack:",
        "the causeway is dry for only three hours either side of low water.",
    ]),
]


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def page_stream(title, lines):
    parts = ["BT", "/F2 20 Tf", "72 760 Td", "(%s) Tj" % escape(title), "/F1 12 Tf",
             "0 -34 Td", "16 TL"]
    for line in lines:
        parts.append("(%s) '" % escape(line))
    parts.append("ET")
    return "\n".join(parts).encode("latin-1")


def build():
    objects = []  # bodies of objects 1..n

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages = add(None)
    regular = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    bold = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>")
    kids = []
    for title, lines in PAGES:
        stream = page_stream(title, lines)
        content = add(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(stream), stream))
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 595 842] "
                        b"/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> /Contents %d 0 R >>"
                        % (pages, regular, bold, content)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = (b"<< /Type /Pages /Kids [%s] /Count %d >>"
                          % (b" ".join(b"%d 0 R" % kid for kid in kids), len(kids)))
    info = add(b"<< /Title (The Lights of the Harrow Coast) /Producer (make_sample_pdf.py) >>")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, catalog, info, xref))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_sample_pdf.py OUTPUT.pdf\n")
        return 2
    with open(sys.argv[1], "wb") as output:
        output.write(build())
    return 0


if __name__ == "__main__":
    sys.exit(main())
