// Sends an HttpResponse on a connection: the status line, the response's own fields, the
// framing fields, then the body.
//
//   body "abc"                          => Content-Length: 3, then abc
//   stream with streamLength 5          => Content-Length: 5, then the stream's bytes
//   file with streamLength 5            => Content-Length: 5, then 5 bytes of the file, sent by
//                                          the kernel (sendfile)
//   stream without length, HTTP/1.1     => Transfer-Encoding: chunked, the pieces as chunks
//   stream without length, HTTP/1.0     => no length; the end of the connection ends the body
//   status 204 or 304, or headOnly       => no body (a HEAD still gets the length of a GET)
//   closeAfter                          => Connection: close
// A response never carries a Keep-Alive field: HTTP/1.1 connections stay open by default.
#pragma once

#include <cstdint>
#include <string>

namespace plxprot {

class HttpConnection;
struct HttpResponse;

struct ResponseFraming {
    bool headOnly = false;       // the answer to a HEAD request
    bool closeAfter = false;     // the connection ends after this response
    bool chunkedAllowed = true;  // the client speaks HTTP/1.1
};

// The status line and header block of `response` (its own fields, then the framing fields),
// ending with the empty line. `bodyBytes` is set to the body length announced (0 for a stream
// sent in chunks); `closeAfter` is set when the body has to be ended by closing the connection.
std::string responseHead(const HttpResponse& response, ResponseFraming& framing,
                         uint64_t& bodyBytes);
// The same, appended to `out`.
void appendResponseHead(std::string& out, const HttpResponse& response, ResponseFraming& framing,
                        uint64_t& bodyBytes);

// Sends `response` and flushes it. `bodyBytes` is set to the number of body bytes sent (for a
// HEAD, or a file, those announced; HttpConnection::fileBytesSent counts a file's). False when
// the connection failed or a stream could not complete, in which case the connection must end;
// or, on a connection that may not wait, when the rest waits for the client
// (HttpConnection::wouldBlock), to be sent by a later flush. A stream is produced only on a
// connection that may wait. `closeAfter` is set when the body has to be ended by
// closing the connection. The head is composed in the connection's output, so that it is not
// copied on its way. A response with a file needs SIGPIPE blocked in the calling thread
// (HttpConnection::sendFile).
bool sendResponse(HttpConnection& connection, HttpResponse& response, ResponseFraming& framing,
                  uint64_t& bodyBytes);

}  // namespace plxprot
