/*
 * Reads the found PDF again and turns its body hits into a URL fragment followed by one line of
 * hit positions per page. placeHits ties the item's hits to words of the text, the layout gives
 * each word's page, and a single pass builds the page lines and the list of search words side by
 * side. That pass needs the hits in text order, because its character count only moves forward
 * within a page.
 */
#include "tvxen600/index/pdfhighlight.h"

#include <algorithm>

#include "tvxen600/index/founddocument.h"
#include "tvxen600/index/hitcontext.h"

namespace tvxengine::detail {

namespace {

// Percent-encodes all but the unreserved characters of URLs.
std::string urlEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unsigned, so that the shift below gives an index of 0 to 15 for UTF-8 bytes from 0x80 up
        // as well: byte 0xC3 becomes %C3.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Code points in `text` (UTF-8): the bytes that do not continue a character.
size_t characters(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::string pdfHighlightData(const ResultItem& item, const IndexReadingSettings& fallback) {
    if (item.record.type != kTypePdf || !item.record.isFile) {
        return std::string();
    }
    FoundDocument found;
    std::string why;
    if (!readFoundDocument(item.name, item.indexPath, fallback, {}, found, why)) {
        return std::string();
    }
    const std::string_view text = found.doc.text;
    const TextLayout layout(text);
    std::string lines;
    std::vector<std::string> words;  // distinct, in the order of their first hit
    int firstPage = 0;
    int linePage = 0;
    size_t counted = 0;  // characters of the page before `countedTo`
    size_t countedTo = 0;
    for (const HitPlace& place : placeHits(found, item.hits)) {
        if (place.field != -1) {
            continue;
        }
        const Token& token = found.bodyWords[place.word];
        const std::string word(text.substr(token.offset, token.length));
        const int page = layout.PageAt(token.offset);
        if (page != linePage) {
            counted = 0;
            // A later page begins one byte past the nearest form feed before the hit.
            countedTo = page == 1 ? 0 : text.rfind('\f', token.offset) + 1;
            lines += "\npage " + std::to_string(page) + ":";
            linePage = page;
            firstPage = firstPage == 0 ? page : firstPage;
        }
        // Counts only the stretch since the previous hit, so a page's text is not counted again
        // for each of its hits.
        if (token.offset > countedTo) {
            counted += characters(text.substr(countedTo, token.offset - countedTo));
            countedTo = token.offset;
        }
        lines += " " + word + "@" + std::to_string(counted);
        // Compared byte for byte, so "delta" and "Delta" both enter the search.
        if (std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(word);
        }
    }
    std::string search;
    for (const std::string& word : words) {
        search += (search.empty() ? "" : "%20") + urlEncoded(word);
    }
    return "#page=" + std::to_string(std::max(firstPage, 1)) +
           (search.empty() ? "" : "&search=" + search) + lines;
}

}  // namespace tvxengine::detail
