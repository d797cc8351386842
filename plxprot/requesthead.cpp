/*
 * Turns the bytes of a request head into an HttpRequest and derives from its fields where the body
 * ends and whether the connection goes on. parseRequestHead reads the request line first and then
 * one field per line until the empty line. bodyFramingOf and wantsClose work on the request it
 * filled, so they mean something only after it returned 0. Refusals travel as status codes, with 0
 * for "go on", and no state is kept between calls.
 */
#include "plxprot/requesthead.h"

#include "platform/asciitext.h"

namespace plxprot {

namespace ascii = platform::ascii;

namespace {

// The next line of `text` from `position` without its line end (LF or CR LF).
std::string_view nextLine(std::string_view text, size_t& position) {
    size_t end = text.find('\n', position);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    std::string_view line = text.substr(position, end - position);
    // Without a further line feed the rest of the text is the line and `position` lands on its
    // size, which ends the caller's loop: "a\nb" gives "a" with position 2, then "b" with position
    // 3.
    position = end < text.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// Splits at the first and the last space, so a surplus space ends up in the target and is refused
// there: "GET  /a HTTP/1.1" yields the target " /a". `request` is assigned only after every check
// has passed.
int parseRequestLine(std::string_view line, HttpRequest& request) {
    size_t firstSpace = line.find(' ');
    size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        return 400;
    }
    std::string_view method = line.substr(0, firstSpace);
    std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    std::string_view version = line.substr(lastSpace + 1);
    if (!isHttpToken(method) || target.empty() || target.find(' ') != std::string_view::npos) {
        return 400;
    }
    for (char c : target) {
        // The cast lets bytes from 0x80 up pass; as a signed char they would be negative and count
        // as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            return 400;
        }
    }
    // The prefix ignores case but the full comparison below does not, so "http/1.1" gets 505 while
    // "FTP/1.1" gets 400.
    if (!ascii::startsWithIgnoringCase(version, "HTTP/")) {
        return 400;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return 505;
    }
    request.method = std::string(method);
    request.target = std::string(target);
    request.version = std::string(version);
    return 0;
}

}  // namespace

int parseRequestHead(std::string_view head, HttpRequest& request) {
    size_t position = 0;
    if (int status = parseRequestLine(nextLine(head, position), request)) {
        return status;
    }
    while (position < head.size()) {
        std::string_view line = nextLine(head, position);
        if (line.empty()) {
            break;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isHttpToken(line.substr(0, colon))) {
            return 400;  // also a folded line, which starts with a blank
        }
        std::string_view value = ascii::trim(line.substr(colon + 1), ascii::isSpaceOrTab);
        for (char c : value) {
            if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f) {
                return 400;
            }
        }
        // Repeated fields are kept as separate entries in order of arrival; bodyFramingOf relies
        // on that to count duplicates. A 400 on a later line leaves the earlier entries in
        // `request`.
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return 0;
}

BodyFraming bodyFramingOf(const HttpRequest& request) {
    BodyFraming framing;
    const size_t lengths = request.headerCount("Content-Length");
    const size_t encodings = request.headerCount("Transfer-Encoding");
    // Two lengths, or a length beside an encoding, would allow two readings of where the body ends
    // and the next request starts.
    if (lengths > 1 || encodings > 1 || (lengths == 1 && encodings == 1)) {
        framing.error = 400;
        return framing;
    }
    if (encodings == 1) {
        if (!ascii::equalsIgnoringCase(request.header("Transfer-Encoding"), "chunked")) {
            framing.error = 501;
            return framing;
        }
        framing.kind = BodyFraming::Kind::Chunked;
        return framing;
    }
    if (lengths == 1) {
        std::string text = request.header("Content-Length");
        // 18 digits stay below 2^63, so the value cannot overflow.
        if (text.empty() || text.size() > 18 || !ascii::isAll(text, ascii::isDigit)) {
            framing.error = 400;
            return framing;
        }
        framing.length = std::stoull(text);
        // "0" becomes Kind::None, so a caller has no empty body to read; "007" is Length 7.
        framing.kind = framing.length == 0 ? BodyFraming::Kind::None : BodyFraming::Kind::Length;
    }
    return framing;
}

bool wantsClose(const HttpRequest& request) {
    bool close = false;
    bool keepAlive = false;
    for (const auto& [name, value] : request.headers) {
        if (!ascii::equalsIgnoringCase(name, "Connection")) {
            continue;
        }
        std::string_view rest = value;
        // Takes one comma-separated option per round; without a comma, substr(0, npos) is the
        // whole rest. "keep-alive, close" sets both flags, and close wins below.
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view option = ascii::trim(rest.substr(0, comma), ascii::isSpaceOrTab);
            close = close || ascii::equalsIgnoringCase(option, "close");
            keepAlive = keepAlive || ascii::equalsIgnoringCase(option, "keep-alive");
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return close || (request.version == "HTTP/1.0" && !keepAlive);
}

}  // namespace plxprot
