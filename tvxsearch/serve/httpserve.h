// tvxsearch's own HTTP server (--serve), in the private module libtvxsearchserve.so
// (platform/privatemodule.h): loaded only by --serve, so that a CGI run does not load cpp-httplib
// and the TLS and compression libraries it brings.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace tvxsearch {

// Answers one request: method, target ("/path?query"), content type, body => status, content
// type, body of the reply.
using HttpHandler = std::function<void(const std::string&, const std::string&, const std::string&,
                                       const std::string&, int&, std::string&, std::string&)>;

// Serves `handler` on `host`:`port` (0: a port the system picks) until the process ends; bodies
// over `maxBody` bytes are refused (413). Prints "tvxsearch: serving http://HOST:PORT/" on
// standard output once it listens. Returns 1 (with `error`) when it cannot listen.
using ServeEntry = int (*)(const std::string& host, int port, size_t maxBody,
                           const HttpHandler& handler, std::string& error);

constexpr const char* kServeLibrary = "libtvxsearchserve.so";
constexpr const char* kServeEntry = "tvxsearchServe";

}  // namespace tvxsearch
