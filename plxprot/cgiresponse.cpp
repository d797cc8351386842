/*
 * Splits a CGI program's output into status, header fields and the first part of the body. parse()
 * walks the header lines up to the first empty one, picks out Status, Content-Type and Location,
 * and then settles the kind of answer from which of them came. Malformed input gives no value,
 * which the gateway answers with 502.
 */
#include "plxprot/cgiresponse.h"

#include <string_view>

#include "platform/asciitext.h"
#include "plxprot/httpmessage.h"

namespace plxprot {

namespace {

using platform::ascii::equalsIgnoringCase;

// "404 Not Found" => 404; -1 for anything that does not start with a status code.
int readStatus(std::string_view value) {
    // The code must stand alone or be followed by a space: "404" and "404 Not Found" pass, "4040"
    // does not.
    if (value.size() < 3 || (value.size() > 3 && value[3] != ' ')) {
        return -1;
    }
    int code = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (!platform::ascii::isDigit(value[i])) {
            return -1;
        }
        code = code * 10 + (value[i] - '0');
    }
    return code >= 100 && code <= 599 ? code : -1;
}

// Fields about the connection and the message length, which parse() drops: they are for the server
// to set, as it sends the answer.
bool isFramingField(std::string_view name) {
    return equalsIgnoringCase(name, "Connection") || equalsIgnoringCase(name, "Content-Length") ||
           equalsIgnoringCase(name, "Keep-Alive") || equalsIgnoringCase(name, "Transfer-Encoding");
}

}  // namespace

std::optional<CgiResponse> CgiResponse::parse(std::string output) {
    CgiResponse response;
    bool haveStatus = false;
    bool haveType = false;
    bool haveLocation = false;
    size_t position = 0;
    while (true) {
        size_t end = output.find('\n', position);
        if (end == std::string::npos) {
            return std::nullopt;  // no empty line ends the header block
        }
        std::string_view line(output.data() + position, end - position);
        position = end + 1;
        // Lines may end in "\r\n" or a bare "\n".
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isHttpToken(line.substr(0, colon))) {
            return std::nullopt;
        }
        std::string_view name = line.substr(0, colon);
        std::string_view value =
            platform::ascii::trim(line.substr(colon + 1), platform::ascii::isSpaceOrTab);
        if (value.find('\r') != std::string_view::npos) {
            return std::nullopt;
        }
        if (equalsIgnoringCase(name, "Status")) {
            response.status_ = readStatus(value);
            if (response.status_ < 0) {
                return std::nullopt;
            }
            haveStatus = true;
            // Status is used up here and not passed on as a header field, unlike Content-Type and
            // Location.
            continue;
        }
        if (equalsIgnoringCase(name, "Content-Type")) {
            haveType = true;
            response.contentType_ = std::string(value);
        } else if (equalsIgnoringCase(name, "Location")) {
            haveLocation = true;
            response.location_ = std::string(value);
        }
        if (!isFramingField(name)) {
            response.headers_.emplace_back(std::string(name), std::string(value));
        }
    }
    if (!haveStatus && !haveType && !haveLocation) {
        return std::nullopt;
    }
    if (haveLocation) {
        const std::string& location = response.location_;
        // "/a/b" is local; "//host/a" names another host, so it is left for the client to follow.
        bool localPath =
            !location.empty() && location[0] == '/' && (location.size() == 1 || location[1] != '/');
        // With a Status, even a local path is an ordinary answer whose Location reaches the
        // client.
        if (localPath && !haveStatus) {
            response.localRedirect_ = true;
            response.headers_.clear();
            return response;
        }
        if (!haveStatus) {
            response.status_ = 302;
        }
    }
    // `position` is just past the empty line: "Status: 200\n\nHi" leaves "Hi".
    response.body_ = output.substr(position);
    return response;
}

}  // namespace plxprot
