/*
 * Judges a head that may still be arriving, from the request line to the whole size to the number
 * of fields. It keeps no state, so it can be called again with the longer text after each read.
 */
#include "plxprot/requestlimits.h"

#include <algorithm>

#include "plxprot/httpmessage.h"

namespace plxprot {

HeadScan scanHead(std::string_view head, size_t from, const RequestLimits& limits, size_t& end,
                  size_t& emptyLine) {
    const size_t firstLineEnd = head.find('\n');
    // Until a line feed arrives, all bytes count as request line, so an endless one is refused
    // once it exceeds the limit.
    if ((firstLineEnd == std::string_view::npos ? head.size() : firstLineEnd) >
        limits.requestLine) {
        return HeadScan::RequestLineTooLong;
    }
    end = findHeaderBlockEnd(head, from, emptyLine);
    if (end == std::string_view::npos) {
        return head.size() > limits.head ? HeadScan::HeadTooLarge : HeadScan::Incomplete;
    }
    if (end > limits.head) {
        return HeadScan::HeadTooLarge;
    }
    // Every line of the head ends within `end`: the request line and one per field.
    const auto lines = static_cast<size_t>(std::count(head.begin(), head.begin() + end, '\n'));
    if (lines > limits.headerFields + 1) {
        return HeadScan::HeadTooLarge;
    }
    return HeadScan::Complete;
}

}  // namespace plxprot
