// The head of a request as it came on the connection (the request line and the header fields,
// up to the empty line that ends them), and how its body is framed.
//
//   "GET /a HTTP/1.1\r\nHost: x\r\n"   => method GET, target /a, fields {Host: x}
//   "GET /a HTTP/1.1\nHost:x  \n"      => the same (bare line feeds; padding trimmed)
//   "GET /a", "GET  /a HTTP/1.1", "G(T /a HTTP/1.1"  => 400 (malformed request line)
//   "GET /a HTTP/2.0", "GET /a HTTP/1.x"              => 505 (a version other than HTTP/1.x)
//   "Bad Name: x", "Name : x", " folded", "NoColon"    => 400 (a field that is not "token: value")
//
//   Content-Length: 12                  => Length 12
//   Content-Length twice, "12a", "", "1, 1", more digits than 18  => 400
//   Transfer-Encoding: chunked          => Chunked;  "gzip", "chunked, gzip" => 501
//   Transfer-Encoding and Content-Length together, or Transfer-Encoding twice   => 400
#pragma once

#include <cstdint>
#include <string_view>

#include "plxprot/httpmessage.h"

namespace plxprot {

// Fills `request` (method, target, version, headers) from `head`. Returns 0, or the status that
// refuses the request (400 or 505).
int parseRequestHead(std::string_view head, HttpRequest& request);

struct BodyFraming {
    enum class Kind { None, Length, Chunked };
    Kind kind = Kind::None;
    uint64_t length = 0;  // for Length
    int error = 0;        // 0, or the status that refuses the request (400, 501)
};

// How the body of `request` is delimited, from its Content-Length and Transfer-Encoding fields.
BodyFraming bodyFramingOf(const HttpRequest& request);

// True when the connection must end after the answer to `request`: "Connection: close", or
// HTTP/1.0 without "Connection: keep-alive".
bool wantsClose(const HttpRequest& request);

}  // namespace plxprot
