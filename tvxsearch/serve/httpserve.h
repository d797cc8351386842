// tvxsearch's own HTTP server (--serve), in the private module libtvxsearchserve.so
// (platform/privatemodule.h): loaded only by --serve, so that a CGI run loads no server code.
//
// The server reads requests on one event loop, within the bounds of the project's HTTP layer
// (plxprot/requestlimits.h: request line 8 KB, head 32 KB and 100 fields, 10 s for a head), so
// that slow or idle clients hold no thread; whole requests go to a few worker threads that
// answer them. serve/searchserver.h says what else it bounds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tvxsearch {

// One request as the handler gets it. A HEAD request comes as GET (the server leaves out the
// body of the reply).
struct ServeRequest {
    std::string method;       // "GET" or "POST"
    std::string target;       // "/path?query", as the request line gave it
    std::string contentType;  // of a POST body
    std::string body;
    // True once the client has gone (closed its side of the connection): the work can stop,
    // since its answer is dropped.
    std::function<bool()> clientGone;
};

struct ServeReply {
    int status = 500;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

// Answers one request; called on the server's worker threads, several at a time.
using HttpHandler = std::function<void(const ServeRequest&, ServeReply&)>;

// Serves `handler` on `host`:`port` (0: a port the system picks) until the process ends; bodies
// over `maxBody` bytes are refused (413). Prints "tvxsearch: serving http://HOST:PORT/" on
// standard output once it listens. Returns 1 (with `error`) when it cannot listen.
using ServeEntry = int (*)(const std::string& host, int port, size_t maxBody,
                           const HttpHandler& handler, std::string& error);

constexpr const char* kServeLibrary = "libtvxsearchserve.so";
constexpr const char* kServeEntry = "tvxsearchServe";

}  // namespace tvxsearch
