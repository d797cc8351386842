// The text and fields the engine takes from one document.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tvxengine::detail {

// Document type codes (IndexDataSource::DocTypeId) and their names ("_type").
enum DocType {
    kTypeText = 1,
    kTypeHtml = 2,
    kTypeXml = 3,
    kTypeBinary = 4,
    kTypeData = 5,
    kTypePdf = 6,
};
const char* docTypeName(int type);

struct ParsedDocument {
    std::string text;   // UTF-8 body text; hit byte offsets count in it
    std::string title;  // empty when the document has none
    std::vector<std::pair<std::string, std::string>> fields;  // name, value (UTF-8)
    // Byte ranges [start, end) of `text` that are the page's furniture rather than its main
    // text: an HTML page's title, its header, navigation and footer, and a first line of the
    // body that repeats the title. Ascending and apart. Their words are indexed and found like
    // any others; only the context shown around hits keeps out of them (hitcontext.h).
    std::vector<std::pair<size_t, size_t>> furniture;
    int type = kTypeText;
    // What reading had to leave out of a document it still read, for the index job to report:
    // "the PDF's page tree is damaged (it claims 1000000 pages); 3 pages read". Empty when
    // nothing was left out.
    std::string problem;
};

}  // namespace tvxengine::detail
