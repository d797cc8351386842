// PDF driver of bench/pdf_bench.sh: writes the benchmark's PDF, and prints a PDF's text as
// the engine reads it, so that it can be timed beside pdftotext as a process of its own.
//
// Usage: pdf_text make OUT PAGES    writes a PDF of PAGES pages of Helvetica text to OUT
//        pdf_text FILE              prints the text of FILE (pages separated by form feeds)
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tvxen600/documents/documentreader.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

// 48 lines of about ten words each, varying from page to page.
enginetest::PdfPage page(int number) {
    static const char* const kWords[] = {
        "index",   "search", "request", "document", "engine", "report", "context", "paragraph",
        "viewer",  "page",   "result",  "query",    "word",   "field",  "title",   "author",
        "subject", "value",  "number",  "folder",   "file",   "text",   "hit",     "marker"};
    enginetest::PdfPage lines;
    unsigned seed = static_cast<unsigned>(number) * 2654435761u;
    for (int line = 0; line < 48; ++line) {
        std::string text;
        for (int w = 0; w < 10; ++w) {
            seed = seed * 1103515245u + 12345u;
            text += std::string(kWords[(seed >> 16) % 24]) + (w < 9 ? " " : "");
        }
        lines.push_back(line % 8 == 7 ? "" : text);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "make") {
        std::vector<enginetest::PdfPage> pages;
        for (int i = 0; i < std::stoi(argv[3]); ++i) {
            pages.push_back(page(i));
        }
        std::ofstream(argv[2], std::ios::binary) << enginetest::PdfWriter(pages).Write();
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: pdf_text make OUT PAGES | pdf_text FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    tvxengine::detail::ParsedDocument doc;
    if (!tvxengine::detail::parseDocument(bytes.str(), argv[1], 1, "", doc)) {
        std::fprintf(stderr, "pdf_text: %s is not readable\n", argv[1]);
        return 1;
    }
    std::fwrite(doc.text.data(), 1, doc.text.size(), stdout);
    return 0;
}
