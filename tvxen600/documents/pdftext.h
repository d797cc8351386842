// Text and document information of PDF files, through poppler. Poppler lives in a library of
// its own, the private module libtvxen600pdf.so (platform/privatemodule.h: beside
// libtvxen600.so in a build tree, in the installed module folder, or where the dynamic loader
// finds it), loaded on the first PDF: a program that reads none never loads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tvxen600/documents/parseddocument.h"

namespace tvxengine::detail {

// Limits on what one PDF gives: pages past kMaxPdfPages are not read, and the text ends
// before the first page that would take it past kMaxPdfTextBytes (form feeds counted). The
// document is still read: what was kept is indexed.
constexpr int kMaxPdfPages = 20000;
constexpr size_t kMaxPdfTextBytes = 64u * 1024 * 1024;

struct PdfLimits {
    int pages = kMaxPdfPages;
    size_t textBytes = kMaxPdfTextBytes;
};

// True when `bytes` start as a PDF file does ("%PDF-").
bool looksLikePdf(std::string_view bytes);

// Reads the PDF file in `bytes`: the text of each page in reading order, pages separated by
// a form feed; the info fields Title, Author, Subject and Keywords (those that are not blank)
// as fields of those names, and Title as the title. Form feeds inside a page's text become
// line feeds, so "\f" always marks a page boundary. False with `why` ("encrypted: a password
// is needed", "not a readable PDF file", "larger than 2 GB") when the file cannot be read;
// then `doc` is left empty; also when the PDF library cannot be loaded ("PDF files cannot be
// read: ..."). Poppler's own messages never reach stderr.
//   two pages "alpha" and "beta" => text "alpha\n\fbeta\n", type kTypePdf
// A page tree that cannot be followed (a page count that lies, a broken node) is mended for
// the reading (pdfpagetree.h): the pages that can be read are, and doc.problem says so.
//   three pages under "/Count -1" => their text, problem "the PDF's page tree is damaged (it
//   claims -1 pages); 3 pages read"
bool readPdf(std::string_view bytes, ParsedDocument& doc, std::string& why,
             const PdfLimits& limits = {});

// What the PDF library made of a file's pages: the count its page tree gives (0 when the
// library finds the tree unusable: a count below 1, or above the file's number of objects),
// and of the pages it went through, those it could and could not find.
struct PdfPageCount {
    int listed = 0;
    int read = 0;
    int missing = 0;
    bool damaged() const { return listed <= 0 || missing > 0; }
};

// The PDF library's file name and its entry point: readPdf without the mending, which also
// counts the pages.
constexpr const char* kPdfReaderLibrary = "libtvxen600pdf.so";
constexpr const char* kPdfReaderEntry = "tvxen600ReadPdfPages";
using PdfReaderEntry = bool (*)(std::string_view, ParsedDocument&, std::string&, const PdfLimits&,
                                PdfPageCount&);

}  // namespace tvxengine::detail
