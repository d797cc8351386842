/*
 * Turns a found document into the text that callers and status handlers read: one detail by name,
 * all details as lines, and the hit positions and counts. detailText takes its built-in values
 * from detailItem, so both show the same value for such a name, and then adds the record's stored
 * fields. Nothing here reads hits that were left for later: the item is formatted as it stands.
 */
#include "tvxen600/search/resultitem.h"

#include <cctype>
#include <filesystem>

#include "platform/asciitext.h"
#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/support/timetext.h"

namespace tvxengine::detail {

namespace {

bool sameNoCase(const std::string& a, const std::string& b) {
    return platform::ascii::equalsIgnoringCase(a, b);
}

// The order here is the order of the lines in detailText. A name added here needs its own branch
// in detailItem, or the lookup falls through to the stored fields.
const char* const kDetailNames[] = {"_shortName", "_location",  "_date", "_size",
                                    "_title",     "_indexPath", "_type", "_hitCount"};

}  // namespace

std::string detailItem(const ResultItem& item, const std::string& name) {
    if (sameNoCase(name, "_shortName")) {
        return item.record.isFile ? std::filesystem::path(item.name).filename().string()
                                  : item.name;
    }
    if (sameNoCase(name, "_location")) {
        return item.record.isFile ? std::filesystem::path(item.name).parent_path().string()
                                  : std::string();
    }
    if (sameNoCase(name, "_date")) {
        return formatLocalTime(static_cast<std::time_t>(item.record.modified), "%Y-%m-%d %H:%M:%S");
    }
    if (sameNoCase(name, "_size")) {
        return std::to_string(item.record.size);
    }
    if (sameNoCase(name, "_title")) {
        return item.record.title;
    }
    if (sameNoCase(name, "_indexPath")) {
        return item.indexPath;
    }
    if (sameNoCase(name, "_type")) {
        return docTypeName(item.record.type);
    }
    // Counts the positions held now, so an item that still has its hits to read gives 0 until
    // readHits fills them.
    if (sameNoCase(name, "_hitCount")) {
        return std::to_string(item.hits.size());
    }
    // Reached only by names that are not built in; the first field that matches without regard to
    // case wins, and an unknown name gives an empty string.
    for (const auto& [field, value] : item.record.stored) {
        if (sameNoCase(field, name)) {
            return value;
        }
    }
    return std::string();
}

std::string detailText(const ResultItem& item) {
    std::string text;
    for (const char* name : kDetailNames) {
        text += std::string(name) + "=" + detailItem(item, name) + "\n";
    }
    for (const auto& [field, value] : item.record.stored) {
        text += field + "=" + value + "\n";
    }
    return text;
}

std::string hitsText(const std::vector<uint32_t>& hits) {
    std::string text;
    for (uint32_t hit : hits) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(hit);
    }
    return text;
}

std::string hitsByWordText(const std::map<std::string, int>& counts) {
    std::string text;
    for (const auto& [word, count] : counts) {
        if (!text.empty()) {
            text += ' ';
        }
        text += word + ":" + std::to_string(count);
    }
    return text;
}

}  // namespace tvxengine::detail
