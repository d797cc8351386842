// The local collection server: an HTTP/1.1 server on 127.0.0.1 at an ephemeral port that
// answers from a collection's data folder (CollectionFiles) and runs the programs of its root
// folder's cgi-bin folder (CgiGateway).
//
// Every request is judged on its head alone, before any body is read: it must carry the
// per-run secret in the PLX_SECRET_HEADER field and a Host of "localhost" or "127.0.0.1", with
// this server's port or none; otherwise 403. Methods other than GET, HEAD and POST get 405,
// POST is accepted only by cgi-bin programs, and a target that could leave its folder gets 403
// (see RequestPath). A request whose framing is ambiguous (two Content-Length fields, one that
// is not a number, Content-Length with Transfer-Encoding) gets 400. These refusals end the
// connection, so that an unread body is never taken for a request.
//
// What a client can make the server hold is bounded (plxprot/requestlimits.h): a request line
// of more than 8 KB gets 414, a header block of more than 32 KB or 100 fields 431, a head that
// takes longer than 10 seconds to arrive ends the connection, and a POST body above
// Options::maxBodySize gets 413 unread.
// A cgi-bin program's answer is passed on as the program writes it; a file goes from the file to
// the socket in the kernel (sendfile). Responses are never compressed, since on the loopback
// interface compression costs more time than it saves. A kept-alive connection is closed after
// 5 seconds without a request, and after 1000 requests.
//
// Connections wait for their requests in a ConnectionPool: a request whose head has come whole
// and whose answer is a file or a refusal is answered by the thread that saw it come, which
// also goes on with an answer that a client takes slowly whenever it can take more; one that
// has to wait otherwise (a program, a body, a head in pieces) goes to a worker thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plxprot/connectionpool.h"

namespace plxprot {

class CgiGateway;
class CollectionFiles;
class HttpConnection;
class RequestPath;
struct HttpRequest;
struct HttpResponse;

class CollectionServer {
public:
    // The largest POST body taken by default: 64 MB.
    static constexpr uint64_t kDefaultMaxBodySize = 64ull * 1024 * 1024;

    struct Options {
        std::string dataFolder;  // the root of the site
        std::vector<std::string> defaultDocuments;
        std::string secret;  // the value every request must carry in PLX_SECRET_HEADER
        std::chrono::milliseconds cgiTimeLimit{30000};
        // Worker threads: this many requests that have to wait (see above) are served at
        // once; more wait for a free worker. Connections waiting for a request hold none.
        size_t threadCount = 64;
        // The largest request body (a POST to a cgi-bin program) in bytes; a larger one is
        // answered 413 without being read.
        uint64_t maxBodySize = kDefaultMaxBodySize;
    };

    explicit CollectionServer(Options options);
    ~CollectionServer();
    CollectionServer(const CollectionServer&) = delete;
    CollectionServer& operator=(const CollectionServer&) = delete;

    // Binds 127.0.0.1 at an ephemeral port and starts serving. Returns false, with a reason in
    // `error`, when the data folder is not a folder or no port can be bound.
    bool start(std::string& error);

    // Stops serving: running cgi-bin programs are killed and the threads joined. Harmless
    // when not started or already stopped.
    void stop();

    // The port being listened on; 0 before start.
    int port() const { return port_; }

    // The collection's root folder, where "cgi-bin" lies: `dataFolder` without its last
    // component ("/c/data" => "/c", "/c/data/" => "/c", "data" => ".", "/data" => "/").
    static std::string rootFolderOf(const std::string& dataFolder);

private:
    struct Client;
    enum class Outcome { KeepOpen, Close, NeedsWaiting };

    // Serves the requests of `client` as far as it can (see ConnectionPool).
    ConnectionPool::Next serve(Client& client, bool mayWait);
    // Answers one request whose head has been read; reads its body when it is to be served.
    // NeedsWaiting, with `res` untouched, when the answer may have to wait (a body, a program)
    // and `mayWait` is false. Close when the connection must end after the answer.
    Outcome answer(HttpConnection& connection, HttpRequest& req, HttpResponse& res, bool mayWait);
    bool isAuthorized(const HttpRequest& req) const;
    void runProgram(const HttpRequest& req, const std::string& method, const RequestPath& path,
                    HttpResponse& res);
    void logRequest(const HttpRequest& req, int status, uint64_t bytes,
                    std::chrono::steady_clock::time_point start);

    Options options_;
    std::unique_ptr<CollectionFiles> files_;
    std::unique_ptr<CgiGateway> gateway_;
    std::unique_ptr<ConnectionPool> pool_;
    std::string portText_;  // the port as the Host field gives it
    int listeningFd_ = -1;
    int port_ = 0;
    int cancelPipe_[2] = {-1, -1};  // readable once the server stops
    bool running_ = false;
};

}  // namespace plxprot
