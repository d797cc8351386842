// A found document read again and broken into words as its index broke it.
#include "tvxen600/index/founddocument.h"

#include <algorithm>
#include <filesystem>

#include "tvxen600/documents/documentreader.h"
#include "tvxen600/index/documentwords.h"

namespace tvxengine::detail {

// The settings come first because both parsing and word breaking depend on them. When the result
// is false, `found` may be partly filled.
bool readFoundDocument(const std::string& path, const std::string& indexPath,
                       const IndexReadingSettings& fallback,
                       const std::vector<std::pair<std::string, std::string>>& extraFields,
                       FoundDocument& found, std::string& why) {
    found = FoundDocument();
    if (indexPath.empty() || !loadReadingSettings(indexPath, found.reading)) {
        found.reading = fallback;
    }
    std::error_code ec;
    // The size is looked up first so that a huge file is refused before its bytes are held. A
    // failed lookup is passed over here: the read that follows gives the reason.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFoundDocumentBytes) {
        why = "larger than 64 MB, the most a found document is read again to mark its hits";
        return false;
    }
    if (!readDocumentFile(path, found.bytes, why)) {
        return false;
    }
    std::string refusal;
    if (!parseDocument(found.bytes, path, found.reading.binaryFiles, found.reading.xmlIgnoreTags,
                       found.doc, nullptr, &refusal)) {
        why = refusal.empty() ? "binary content is not indexed" : refusal;
        return false;
    }
    // Must come before the words are broken and after the file's own fields. Word positions run on
    // from field to field, so another order would shift them and the hits would land on other
    // words.
    found.doc.fields.insert(found.doc.fields.end(), extraFields.begin(), extraFields.end());
    DocumentWords words = breakIntoWords(found.doc, WordBreaker(found.reading.breaker));
    found.bodyWords = std::move(words.body);
    found.fieldWords = std::move(words.fields);
    return true;
}

// The search is binary, so each word list must ascend by position. Places come back in the order
// of `hits`, and a position given twice gives two places.
std::vector<HitPlace> placeHits(const FoundDocument& found, const std::vector<uint32_t>& hits) {
    std::vector<HitPlace> places;
    places.reserve(hits.size());
    const auto byPosition = [](const Token& token, uint32_t position) {
        return token.position < position;
    };
    for (uint32_t position : hits) {
        // Several words can share a position (the joined forms of a hyphenated word): the
        // first is the one that spans the text.
        const auto& body = found.bodyWords;
        auto it = std::lower_bound(body.begin(), body.end(), position, byPosition);
        if (it != body.end() && it->position == position) {
            places.push_back({position, -1, static_cast<size_t>(it - body.begin())});
            continue;
        }
        for (size_t f = 0; f < found.fieldWords.size(); ++f) {
            const auto& words = found.fieldWords[f];
            // Fields hold ascending ranges of positions, so the first one whose last word is not
            // before the hit is the only one that can hold it. With a body ending at 3 and a field
            // at 104 to 106, hit 50 stops at that field, finds 104 instead and is left out.
            if (words.empty() || words.back().position < position) {
                continue;
            }
            it = std::lower_bound(words.begin(), words.end(), position, byPosition);
            if (it != words.end() && it->position == position) {
                places.push_back(
                    {position, static_cast<int>(f), static_cast<size_t>(it - words.begin())});
            }
            break;
        }
    }
    return places;
}

}  // namespace tvxengine::detail
