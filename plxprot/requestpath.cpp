/*
 * Splits a request target into path and query, then the path into segments, each decoded and
 * checked on its own. Splitting comes before decoding, so an encoded slash stays inside its
 * segment, where the check finds it. A forbidden segment is only noted while a broken escape
 * returns at once, so a path with both is BadRequest.
 */
#include "plxprot/requestpath.h"

#include "platform/asciitext.h"

namespace plxprot {

namespace {

// Percent-decodes one segment; false for a '%' not followed by two hexadecimal digits.
bool decodeSegment(std::string_view raw, std::string& out) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out.push_back(raw[i]);
            continue;
        }
        // "%4" stops here, as 0 + 2 >= 2; "%41" goes on and gives 4 * 16 + 1 = 65, 'A'. Output is
        // not decoded again, so "%2541" becomes the text "%41".
        if (i + 2 >= raw.size()) {
            return false;
        }
        int high = platform::ascii::hexDigitValue(raw[i + 1]);
        int low = platform::ascii::hexDigitValue(raw[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

}  // namespace

RequestPath RequestPath::parse(std::string_view target) {
    RequestPath result;
    size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    if (question != std::string_view::npos) {
        result.hasQuery_ = true;
        result.query_ = std::string(target.substr(question + 1));
    }
    result.rawPath_ = std::string(path);
    if (path.empty() || path[0] != '/') {
        result.verdict_ = Verdict::BadRequest;
        return result;
    }

    bool forbidden = false;
    size_t start = 1;
    // `<=` grants one more round after a final '/': in "/docs/" start reaches 6, the size, and the
    // empty last piece sets the trailing slash.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        bool last = end == std::string_view::npos;
        std::string_view raw = path.substr(start, last ? std::string_view::npos : end - start);
        if (raw.empty()) {
            if (last) {
                result.trailingSlash_ = true;
                break;
            }
            forbidden = true;  // "//": what a joined absolute path would look like
        } else {
            std::string decoded;
            if (!decodeSegment(raw, decoded)) {
                result.verdict_ = Verdict::BadRequest;
                return result;
            }
            // The explicit length 3 keeps the NUL in the set; without it the view would end before
            // that character.
            if (decoded == "." || decoded == ".." ||
                decoded.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
                forbidden = true;
            }
            result.segments_.push_back(std::move(decoded));
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    result.verdict_ = forbidden ? Verdict::Forbidden : Verdict::Ok;
    if (forbidden) {
        result.segments_.clear();
    }
    return result;
}

std::string RequestPath::joinedFrom(size_t first) const {
    std::string joined;
    for (size_t i = first; i < segments_.size(); ++i) {
        joined += '/';
        joined += segments_[i];
    }
    // With `first` equal to the segment count, a trailing slash alone gives "/"; past the count
    // the result is empty.
    if (trailingSlash_ && first <= segments_.size()) {
        joined += '/';
    }
    return joined;
}

}  // namespace plxprot
