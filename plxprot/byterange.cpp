/*
 * Turns a Range header and a file size into the one span of bytes to serve. The result starts as
 * Whole, and the early returns for forms that are not served leave it so; only a well-formed range
 * is compared with the size and becomes Partial or Unsatisfiable. Suffix and first-last forms both
 * end as inclusive offsets below `size`.
 */
#include "plxprot/byterange.h"

#include <charconv>

#include "platform/asciitext.h"

namespace plxprot {

namespace {

// Reads a run of decimal digits that is the whole of `text`; false for anything else.
bool readNumber(std::string_view text, uint64_t& value) {
    if (text.empty()) {
        return false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit and reports overflow, so "12x" and a number beyond
    // 64 bits both fail.
    return error == std::errc() && end == text.data() + text.size();
}

bool startsWithUnit(std::string_view text) {
    return platform::ascii::startsWithIgnoringCase(text, "bytes=");
}

}  // namespace

ByteRange ByteRange::parse(std::string_view header, uint64_t size) {
    ByteRange range;
    header = platform::ascii::trim(header, platform::ascii::isSpaceOrTab);
    if (!startsWithUnit(header)) {
        return range;
    }
    std::string_view rangeSet =
        platform::ascii::trim(header.substr(6), platform::ascii::isSpaceOrTab);
    if (rangeSet.find(',') != std::string_view::npos) {
        return range;
    }
    size_t dash = rangeSet.find('-');
    if (dash == std::string_view::npos) {
        return range;
    }
    std::string_view firstText =
        platform::ascii::trim(rangeSet.substr(0, dash), platform::ascii::isSpaceOrTab);
    std::string_view lastText =
        platform::ascii::trim(rangeSet.substr(dash + 1), platform::ascii::isSpaceOrTab);

    uint64_t first = 0;
    uint64_t last = 0;
    if (firstText.empty()) {
        // A suffix: the last N bytes.
        uint64_t count = 0;
        if (!readNumber(lastText, count)) {
            return range;
        }
        if (count == 0 || size == 0) {
            range.kind_ = Kind::Unsatisfiable;
            return range;
        }
        // A suffix longer than the file means all of it; for 500 bytes of a 200-byte file, size -
        // count would wrap.
        first = count >= size ? 0 : size - count;
        last = size - 1;
    } else {
        if (!readNumber(firstText, first)) {
            return range;
        }
        if (lastText.empty()) {
            // An open end becomes the largest value, which the clamp below cuts to size - 1.
            last = UINT64_MAX;
        } else if (!readNumber(lastText, last) || last < first) {
            return range;
        }
        // An empty file ends here whatever `first` is, so size - 1 below cannot wrap.
        if (first >= size) {
            range.kind_ = Kind::Unsatisfiable;
            return range;
        }
        if (last >= size) {
            last = size - 1;
        }
    }
    range.kind_ = Kind::Partial;
    range.first_ = first;
    range.last_ = last;
    return range;
}

}  // namespace plxprot
