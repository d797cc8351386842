// The request and the response of the local server as plain values, independent of how they
// travel: the connection code fills an HttpRequest from the wire and sends an HttpResponse back.
//
// Field names compare without regard to ASCII case ("content-type" finds "Content-Type").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class ScopedFd;
}

namespace plxprot {

// Header fields in the order they came or are to be sent; a name may occur more than once.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;   // "GET"
    std::string target;   // "/docs/a%20b.html?q=1", as it came on the request line
    std::string version;  // "HTTP/1.1"
    HeaderFields headers;
    std::string body;
    std::string remoteAddress;  // "127.0.0.1"

    // How many fields carry `name`.
    size_t headerCount(std::string_view name) const;
    bool hasHeader(std::string_view name) const { return headerCount(name) > 0; }
    // The value of the first field named `name`; empty when there is none.
    std::string header(std::string_view name) const;
};

// Where a streamed response body goes, piece by piece.
class BodySink {
public:
    virtual ~BodySink() = default;
    // False once the connection has failed; the producer should stop then.
    virtual bool write(const char* data, size_t size) = 0;
};

struct HttpResponse {
    int status = 200;
    // Fields for the client. Content-Length, Transfer-Encoding and Connection are the
    // connection's business and are never taken from here.
    HeaderFields headers;
    std::string body;
    // A body produced while it is sent, instead of `body`: called once, and not at all for a
    // HEAD request. Returns false when the body could not be completed, which ends the
    // connection. With `streamLength` the body is announced with that Content-Length and must
    // have exactly that many bytes; without it the body is sent in chunks.
    std::function<bool(BodySink&)> stream;
    std::optional<uint64_t> streamLength;
    // A body sent straight from an open file instead of `body`: `streamLength` bytes from
    // `fileOffset` on, handed from the file to the connection by the kernel (sendfile) without
    // passing through the server's memory. A file that ends before that many bytes ends the
    // connection after what it had. Not read at all for a HEAD request.
    std::shared_ptr<const platform::ScopedFd> file;
    uint64_t fileOffset = 0;

    // Replaces every field named `name` by one with `value`.
    void setHeader(std::string_view name, std::string value);
    // The value of the first field named `name`; empty when there is none.
    std::string header(std::string_view name) const;
    // Sets `content` as the whole body with its Content-Type, dropping any stream or file.
    void setContent(std::string content, std::string_view type);
};

// True for an HTTP token: a method or field name (letters, digits and !#$%&'*+-.^_`|~).
//   "Content-Type" => true; "" / "Bad Name" / "a:b" => false
bool isHttpToken(std::string_view text);

// Where a header block ends in `text`: the index just after its last line end, and in
// `emptyLine` the length of the empty line that follows (1 for LF, 2 for CR LF). Looks for the
// empty line from `from` on; npos when it has not come yet.
//   "A: 1\r\n\r\nbody" => 6 (emptyLine 2);  "A: 1\n\nbody" => 5 (emptyLine 1);  "A: 1\r\n" => npos
size_t findHeaderBlockEnd(std::string_view text, size_t from, size_t& emptyLine);

}  // namespace plxprot
