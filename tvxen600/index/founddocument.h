// A found document read again from its file, broken into words exactly as its index broke it,
// so that its hits (word positions) can be found in its text and in the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/index/indexsettings.h"

namespace tvxengine::detail {

// The largest file read again to mark its hits: its words are all held (some 50 bytes each),
// so a file past this is refused with a reason instead of taking gigabytes.
constexpr uint64_t kMaxFoundDocumentBytes = 64ull * 1024 * 1024;

struct FoundDocument {
    std::string bytes;   // the file as it is now
    ParsedDocument doc;  // its text, title and fields (fields of the file, then the extra ones)
    std::vector<Token> bodyWords;  // words of doc.text, positions from 1
    // Each field's words, in the order and at the positions the index gave them (after the
    // body, with a gap between fields); offsets count in the field's value.
    std::vector<std::vector<Token>> fieldWords;
    IndexReadingSettings reading;  // what it was read with
};

// Reads the file `path` as the index at `indexPath` reads documents (its kept settings; those
// of `fallback` when `indexPath` is empty or keeps none), adds `extraFields` (name, value) after
// the file's own fields as a data source's fields are added, and breaks it into words. False
// with `why` when the file cannot be read, is larger than kMaxFoundDocumentBytes,
// or is a kind of file the index leaves out.
bool readFoundDocument(const std::string& path, const std::string& indexPath,
                       const IndexReadingSettings& fallback,
                       const std::vector<std::pair<std::string, std::string>>& extraFields,
                       FoundDocument& found, std::string& why);

// Where each of the word positions `hits` lies: for each hit, the index into bodyWords
// (field == -1) or into fieldWords[field]. Positions that no word holds are left out.
struct HitPlace {
    uint32_t position = 0;
    int field = -1;
    size_t word = 0;
};
std::vector<HitPlace> placeHits(const FoundDocument& found, const std::vector<uint32_t>& hits);

}  // namespace tvxengine::detail
