// The output of a cgi-bin program read as a CGI/1.1 response: a header block, an empty line,
// then the body. Lines may end with LF or CR LF.
//
//   "Content-Type: text/plain\n\nhi"          => 200, body "hi"
//   "Status: 404 Gone away\r\nContent-Type: text/html\r\n\r\n..." => 404
//   "Location: /other.html\n\n"               => a local redirect, served by the server itself
//   "Location: http://example.org/\n\n"       => 302 to that address
//   "hello", "Content-Type: text/plain" (no empty line), "X-Only: 1\n\n", "Status: 9\n\n"
//                                             => invalid (the server answers 502)
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plxprot {

class CgiResponse {
public:
    // Reads `output`; nullopt when it is not a CGI response.
    static std::optional<CgiResponse> parse(std::string output);

    int status() const { return status_; }
    // A Location that is a path on this server with no Status: the server answers it as if it
    // had been requested (the program's other headers and body are dropped).
    bool isLocalRedirect() const { return localRedirect_; }
    const std::string& location() const { return location_; }
    // Header fields for the client, in their order; Status and the fields that describe the
    // connection or the framing (Connection, Content-Length, Keep-Alive, Transfer-Encoding)
    // are left out, since the server sets those itself.
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    const std::string& contentType() const { return contentType_; }
    const std::string& body() const { return body_; }
    std::string& body() { return body_; }

private:
    int status_ = 200;
    bool localRedirect_ = false;
    std::string location_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string contentType_;
    std::string body_;
};

}  // namespace plxprot
