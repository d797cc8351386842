/*
 * Decodes a chunked body that may arrive cut at any byte. feed appends chunk data straight to
 * body_ and gathers everything else in line_ until a line feed, when takeLine acts on the line.
 * takeLine moves part_ to what comes next and sets state_, and any state but More ends the loop in
 * feed. The position lives in members, so a piece can even end between CR and LF.
 */
#include "plxprot/chunkedbody.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/asciitext.h"

namespace plxprot {

namespace {

// A chunk-size line or a trailer field longer than this ends the request as malformed.
constexpr size_t kLineLimit = 1024;
// The trailer fields of a chunked body, together.
constexpr size_t kTrailerLimit = 8 * 1024;

}  // namespace

size_t ChunkedBodyDecoder::feed(const char* data, size_t size) {
    size_t used = 0;
    while (used < size && state_ == State::More) {
        if (part_ == Part::Data) {
            // chunkLeft_ is above zero here, since a chunk of size 0 leads to the trailer and not
            // to Data, so each pass makes progress.
            const size_t count = static_cast<size_t>(std::min<uint64_t>(chunkLeft_, size - used));
            body_.append(data + used, count);
            used += count;
            chunkLeft_ -= count;
            if (chunkLeft_ == 0) {
                part_ = Part::DataEnd;
            }
            continue;
        }
        const char* start = data + used;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', size - used));
        const size_t count = end == nullptr ? size - used : static_cast<size_t>(end - start);
        // Tested before appending, so a line that never ends cannot grow line_ past the limit. The
        // CR counts too: 1024 characters pass with LF alone but not with CR LF.
        if (line_.size() + count > kLineLimit) {
            state_ = State::Malformed;
            break;
        }
        line_.append(start, count);
        used += count;
        if (end != nullptr) {
            ++used;
            if (!line_.empty() && line_.back() == '\r') {
                line_.pop_back();
            }
            takeLine();
            line_.clear();
        }
    }
    return used;
}

void ChunkedBodyDecoder::takeLine() {
    switch (part_) {
        case Part::SizeLine: {
            std::string_view digits = line_;
            digits = digits.substr(0, digits.find(';'));  // chunk extensions are ignored
            digits = platform::ascii::trim(digits, platform::ascii::isSpaceOrTab);
            // 15 hexadecimal digits are 60 bits, so the sum below cannot overflow; leading zeros
            // count as digits.
            if (digits.empty() || digits.size() > 15) {
                state_ = State::Malformed;
                return;
            }
            uint64_t chunk = 0;
            for (char c : digits) {
                const int value = platform::ascii::hexDigitValue(c);
                if (value < 0) {
                    state_ = State::Malformed;
                    return;
                }
                chunk = chunk * 16 + static_cast<uint64_t>(value);
            }
            // Subtracting avoids the wrap that adding a huge chunk to the body size could cause.
            // With a limit of 10 and 5 bytes held, a chunk of 6 is refused because 6 > 5.
            if (chunk == 0) {
                part_ = Part::Trailer;
            } else if (chunk > limit_ - body_.size()) {
                state_ = State::TooLarge;
            } else {
                chunkLeft_ = chunk;
                part_ = Part::Data;
            }
            return;
        }
        case Part::DataEnd:
            if (!line_.empty()) {
                state_ = State::Malformed;
            }
            part_ = Part::SizeLine;
            return;
        case Part::Trailer:
            if (line_.empty()) {
                state_ = State::Done;
                return;
            }
            // Counts the fields without their line ends.
            trailerBytes_ += line_.size();
            if (trailerBytes_ > kTrailerLimit) {
                state_ = State::Malformed;
            }
            return;
        case Part::Data:
            return;  // data is taken in feed
    }
}

}  // namespace plxprot
