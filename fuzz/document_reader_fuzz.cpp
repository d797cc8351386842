// Reads arbitrary bytes as a document file: plain text in whichever encoding the bytes make
// (UTF-8, UTF-16 either way with or without a byte-order mark, Windows-1252), HTML and XML.
// The first byte picks the file name's extension and the binary files mode. The text is
// UTF-8, and every byte of it maps back into the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratchfolder.h"
#include "tvxen600/documents/documentreader.h"
#include "tvxen600/documents/sourcemap.h"
#include "tvxen600/support/utf8.h"

using fuzz::check;
using tvxengine::detail::ByteRange;
using tvxengine::detail::ParsedDocument;
using tvxengine::detail::SourceMap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const char* const names[] = {"a.txt", "b.htm", "c.xml", "d"};
    const std::string name = names[data[0] & 3];
    const int binaryFiles = 1 + (data[0] >> 2) % 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (bytes.substr(0, 5) == "%PDF-")
        return 0;  // PDF is read by poppler, which this target does not cover

    SourceMap decodedMap;
    const std::string decoded = tvxengine::detail::decodeText(bytes, &decodedMap);
    check(tvxengine::detail::isValidUtf8(decoded));
    tvxengine::detail::looksBinary(bytes);

    ParsedDocument doc;
    SourceMap map;
    std::string why;
    if (!tvxengine::detail::parseDocument(bytes, name, binaryFiles, "skip", doc, &map, &why))
        return 0;
    check(tvxengine::detail::isValidUtf8(doc.text));
    check(tvxengine::detail::isValidUtf8(doc.title));
    for (const auto& [field, value] : doc.fields)
        check(tvxengine::detail::isValidUtf8(field) && tvxengine::detail::isValidUtf8(value));
    // Each of the first bytes of the text, and the whole text, back in the file.
    std::vector<ByteRange> ranges;
    for (size_t i = 0; i < doc.text.size() && i < 64; ++i)
        ranges.emplace_back(i, i + 1);
    ranges.emplace_back(0, doc.text.size());
    const std::vector<ByteRange> inFile = map.FileRanges(bytes, ranges);
    check(inFile.size() == ranges.size());
    for (const ByteRange& range : inFile)
        check(range.first <= range.second && range.second <= bytes.size());
    return 0;
}
