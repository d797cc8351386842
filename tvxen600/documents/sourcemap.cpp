/*
 * Records, piece by piece, where a text came from in its decoded source, and turns text ranges
 * back into byte ranges of the file. Copy and Replace append runs at textEnd_, so runs lie in
 * ascending text order, which the binary search in RunAt needs. A lookup takes two steps:
 * DecodedRange goes from text to decoded source through the runs, then FileOffsets goes from there
 * to the file by the encoding. Pieces must be reported in the order their text is added, and
 * SetEncoding must come before FileRanges for a file that is not plain UTF-8.
 */
#include "tvxen600/documents/sourcemap.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

// UTF-8 length of each Windows-1252 byte as windows1252ToUtf8 decodes it.
const std::array<uint8_t, 256>& windows1252Lengths() {
    // Filled on the first call by decoding each byte value alone, so the lengths agree with the
    // decoder by construction.
    static const std::array<uint8_t, 256> lengths = [] {
        std::array<uint8_t, 256> table{};
        for (int b = 0; b < 256; ++b) {
            table[static_cast<size_t>(b)] = static_cast<uint8_t>(
                windows1252ToUtf8(std::string(1, static_cast<char>(b))).size());
        }
        return table;
    }();
    return lengths;
}

size_t utf8Length(char32_t cp) {
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

}  // namespace

void SourceMap::Copy(size_t sourceOffset, size_t length) {
    if (length == 0) {
        return;
    }
    markup_ = true;
    // The last run ends at textEnd_, so its start plus the text added since is the source offset
    // it reaches next. Copy(0, 3) then Copy(3, 2) stay one run, as 0 + (3 - 0) is 3. This must be
    // tested before textEnd_ moves.
    const bool continues = !runs_.empty() && runs_.back().sourceLength == kCopied &&
                           runs_.back().source + (textEnd_ - runs_.back().text) == sourceOffset;
    if (!continues) {
        runs_.push_back(
            {static_cast<uint32_t>(textEnd_), static_cast<uint32_t>(sourceOffset), kCopied});
    }
    textEnd_ += length;
    sourceEnd_ = std::max(sourceEnd_, sourceOffset + length);
}

void SourceMap::Replace(size_t sourceOffset, size_t sourceLength, size_t textLength) {
    // Source that yields no text gets no run; the next Copy sees the gap in the source and starts
    // a run of its own.
    if (textLength == 0) {
        return;
    }
    markup_ = true;
    runs_.push_back({static_cast<uint32_t>(textEnd_), static_cast<uint32_t>(sourceOffset),
                     static_cast<uint32_t>(sourceLength)});
    textEnd_ += textLength;
    sourceEnd_ = std::max(sourceEnd_, sourceOffset + sourceLength);
}

void SourceMap::SetEncoding(SourceEncoding encoding, size_t prefixBytes) {
    encoding_ = encoding;
    prefix_ = prefixBytes;
}

const SourceMap::Run* SourceMap::RunAt(size_t offset) const {
    if (offset >= textEnd_) {
        return nullptr;
    }
    // The search finds the first run that starts after the offset, and the run before it holds the
    // byte.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), offset,
                               [](size_t value, const Run& run) { return value < run.text; });
    return it == runs_.begin() ? nullptr : &*(it - 1);
}

ByteRange SourceMap::DecodedRange(size_t begin, size_t end) const {
    if (!markup_) {
        return {begin, std::max(begin, end)};
    }
    const Run* first = RunAt(begin);
    // Text offsets at or past the end map to the furthest source byte reported so far, as an empty
    // range.
    if (first == nullptr) {
        return {sourceEnd_, sourceEnd_};
    }
    const uint64_t from =
        first->sourceLength == kCopied ? first->source + (begin - first->text) : first->source;
    if (end <= begin) {
        return {from, from};
    }
    // The last byte is looked up, not `end`, which may belong to the next run. For "a&amp;b", text
    // [0,2) ends with byte 1, in the reference's run, so `to` is 1 + 5 = 6.
    const Run* last = RunAt(std::min(end, textEnd_) - 1);
    const uint64_t to = last->sourceLength == kCopied
                            ? last->source + (std::min(end, textEnd_) - 1 - last->text) + 1
                            : uint64_t{last->source} + last->sourceLength;
    return {from, std::max(from, to)};
}

// `decoded` must be ascending, as the walk never goes back. In UTF-16 with a 2-byte mark, a first
// character U+00E9 takes file bytes 2 and 3 but two bytes of text, so decoded offset 2 gives file
// offset 4.
std::vector<uint64_t> SourceMap::FileOffsets(std::string_view file,
                                             const std::vector<uint64_t>& decoded) const {
    std::vector<uint64_t> out(decoded.size(), file.size());
    if (encoding_ == SourceEncoding::kUtf8) {
        for (size_t i = 0; i < decoded.size(); ++i) {
            out[i] = std::min<uint64_t>(decoded[i] + prefix_, file.size());
        }
        return out;
    }
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(file[i]); };
    const bool bigEndian = encoding_ == SourceEncoding::kUtf16BigEndian;
    const auto unit = [&](size_t i) -> char32_t {
        return bigEndian ? (byte(i) << 8 | byte(i + 1)) : (byte(i + 1) << 8 | byte(i));
    };
    const auto& lengths1252 = windows1252Lengths();
    size_t filePos = prefix_;
    uint64_t decodedPos = 0;
    size_t q = 0;
    while (q < decoded.size()) {
        while (q < decoded.size() && decoded[q] <= decodedPos) {
            out[q++] = filePos;
        }
        // One character: its bytes in the file and in the decoded text.
        size_t fileBytes = 0;
        size_t textBytes = 0;
        if (encoding_ == SourceEncoding::kWindows1252) {
            if (filePos >= file.size()) {
                break;
            }
            fileBytes = 1;
            textBytes = lengths1252[byte(filePos)];
        } else {
            if (filePos + 2 > file.size()) {
                break;
            }
            const char32_t u = unit(filePos);
            fileBytes = 2;
            textBytes = utf8Length(u);
            // A surrogate pair takes four bytes in both forms. The size check comes first because
            // `unit` reads two bytes without a bound of its own.
            if (u >= 0xD800 && u <= 0xDBFF && filePos + 4 <= file.size() &&
                unit(filePos + 2) >= 0xDC00 && unit(filePos + 2) <= 0xDFFF) {
                fileBytes = 4;
                textBytes = 4;
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                textBytes = 3;  // decoded as U+FFFD
            }
        }
        // An offset inside a character stands for the whole character.
        while (q < decoded.size() && decoded[q] < decodedPos + textBytes) {
            out[q++] = filePos;
        }
        decodedPos += textBytes;
        filePos += fileBytes;
    }
    // Offsets past the last whole character get the position where the walk stopped, which in
    // UTF-16 is before an odd trailing byte.
    for (; q < decoded.size(); ++q) {
        out[q] = filePos;
    }
    return out;
}

std::vector<ByteRange> SourceMap::FileRanges(std::string_view file,
                                             const std::vector<ByteRange>& ranges) const {
    // Every begin and end, walked through the file in one ascending pass.
    std::vector<uint64_t> decoded;
    decoded.reserve(ranges.size() * 2);
    for (const ByteRange& range : ranges) {
        const ByteRange d = DecodedRange(range.first, range.second);
        decoded.push_back(d.first);
        decoded.push_back(d.second);
    }
    // Sorting indices instead of values remembers each offset's slot, so the results can be put
    // back in the caller's order. Equal offsets may swap places harmlessly, since they map to the
    // same file position.
    std::vector<size_t> order(decoded.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return decoded[a] < decoded[b]; });
    std::vector<uint64_t> sorted(decoded.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted[i] = decoded[order[i]];
    }
    const std::vector<uint64_t> mapped = FileOffsets(file, sorted);
    std::vector<uint64_t> fileOffsets(decoded.size());
    for (size_t i = 0; i < order.size(); ++i) {
        fileOffsets[order[i]] = mapped[i];
    }
    std::vector<ByteRange> out(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        out[i] = {fileOffsets[2 * i], fileOffsets[2 * i + 1]};
    }
    return out;
}

}  // namespace tvxengine::detail
