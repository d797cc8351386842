// What the index keeps of each document besides its words (the Xapian document data).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvxengine::detail {

struct DocRecord {
    std::string name;  // file path (relative to the index folder when `relative`) or name
    bool relative = false;
    bool isFile = true;
    std::string displayName;
    std::string title;
    long long size = 0;      // bytes
    long long modified = 0;  // seconds since 1970
    int type = 1;            // DocType
    long long wordCount = 0;
    std::vector<std::pair<std::string, std::string>> stored;  // stored fields
};

// "key=value" lines with "\\", "\n" and "\t" escaped.
std::string encodeDocRecord(const DocRecord& record);
// False when `data` is not a record of this engine.
bool decodeDocRecord(std::string_view data, DocRecord& record);

}  // namespace tvxengine::detail
