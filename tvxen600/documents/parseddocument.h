// The text and fields the engine takes from one document.
#pragma once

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
    int type = kTypeText;
};

}  // namespace tvxengine::detail
