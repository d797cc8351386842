/*
 * Leads from the word positions of a result's hits to byte offsets in the original file. The
 * document is read and broken into words again, and the hits are placed in its extracted text. A
 * source map then turns those text ranges into file ranges, which byteRangesText can print.
 */
#include "tvxen600/index/hitoffsets.h"

#include "tvxen600/documents/documentreader.h"
#include "tvxen600/index/founddocument.h"

namespace tvxengine::detail {

std::vector<ByteRange> hitFileRanges(const ResultItem& item, const IndexReadingSettings& fallback) {
    if (!item.record.isFile || item.hits.empty()) {
        return {};
    }
    FoundDocument found;
    std::string why;
    if (!readFoundDocument(item.name, item.indexPath, fallback, {}, found, why) ||
        found.doc.type == kTypePdf) {
        return {};
    }
    // The words came from the text; the map says where the text came from.
    SourceMap map;
    ParsedDocument again;
    // Parsed with the same bytes and settings as the first time, so that the map fits the offsets
    // of the words.
    if (!parseDocument(found.bytes, item.name, found.reading.binaryFiles,
                       found.reading.xmlIgnoreTags, again, &map)) {
        return {};
    }
    std::vector<ByteRange> inText;
    for (const HitPlace& place : placeHits(found, item.hits)) {
        if (place.field < 0) {
            const Token& word = found.bodyWords[place.word];
            inText.push_back({word.offset, uint64_t{word.offset} + word.length});
        }
    }
    std::vector<ByteRange> ranges = map.FileRanges(found.bytes, inText);
    for (ByteRange& range : ranges) {
        // For example, the range 12 to 23 becomes offset 12, length 11.
        range.second -= range.first;  // a length from here on
    }
    return ranges;
}

std::string byteRangesText(const std::vector<ByteRange>& hits) {
    std::string text;
    for (const auto& [offset, length] : hits) {
        text += std::to_string(offset) + " " + std::to_string(length) + "\n";
    }
    return text;
}

}  // namespace tvxengine::detail
