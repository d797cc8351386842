// Mending a PDF whose page tree cannot be followed, so that the pages it still holds are read.
//
// A PDF lists its pages in a tree of /Pages nodes whose root gives the page count (/Count). A
// count that lies (1000000 in a file of three pages, -1, a text) or a broken node (/Kids
// missing or not an array) leaves the PDF library with no pages or with holes, although the
// page objects themselves are intact. The file's own bytes are scanned for its objects, and a
// small incremental update is written that gives the library a sound tree to follow: appended
// to the file, it makes a new catalog and a new root the last word, as an editor's save does.
// The file itself is never changed.
#pragma once

#include <string>
#include <string_view>

namespace tvxengine::detail {

// Bounds of the scan: dictionaries longer than this are not read, and page objects past this
// many are not listed (more than the reader takes of one PDF).
constexpr size_t kMaxPdfDictionaryBytes = 4u * 1024 * 1024;
constexpr int kMaxPdfPageObjects = 100000;

struct PdfPageTreeRepair {
    // The page count the root of the tree gives, when a root with a whole-number /Count is
    // found (a lie included: 1000000, -1).
    bool countKnown = false;
    long long claimedPages = 0;
    // The page objects (/Type /Page) the file holds, each at its last definition.
    int pageObjects = 0;
    // An update that puts a new root above the old one, with the count of the page objects:
    // pages keep the attributes they take from the old root and nodes below it (resources, page
    // size). Empty when no old root with a /Kids array is found.
    std::string aboveOldRoot;
    // An update whose new root lists every page object in the order of the file, with the old
    // root's own resources and page boxes, for a tree broken below its root. Empty when there
    // are no page objects.
    std::string everyPage;
};

// Scans `pdf` (the whole file) and plans the two updates. Nothing is planned for an encrypted
// file (its trailer would have to be carried over) or when the objects cannot be numbered
// within the file format's bounds; the counts are still given. Linear in the file's size.
//   a file of three pages whose root says /Count -1 => countKnown, claimedPages -1,
//   pageObjects 3, both updates
PdfPageTreeRepair planPageTreeRepair(std::string_view pdf);

}  // namespace tvxengine::detail
