// tvxsearch's HTTP server: one thread runs an epoll loop that accepts connections, reads
// requests (serve/requestreader.h) and sends replies, all without blocking; a few worker threads
// (serve/workerpool.h) answer whole requests. A client that sends slowly, or not at all, holds
// a few kilobytes and an entry of the loop, never a thread.
//
// What a client can make it hold or wait for:
//   request line 8 KB (414), head 32 KB and 100 fields (431), body `maxBody` (413, unread when
//   announced; a chunked body is refused once it passes the bound);
//   a head must arrive within 10 s of its first byte and a body within 10 s of its head, or the
//   connection ends; an open connection that starts no request within `idleTime` (5 s) ends;
//   a reply that the client takes nothing of for 10 s ends the connection;
//   at most 1,000 requests on one connection;
//   Range: one byte range of a reply is served (206); several, or another unit, get the whole
//   reply;
//   at most `maxConnections` connections (1,024, fewer when the process may open fewer files):
//   a new one then first ends the connection that has been idle longest, and waits in the
//   listen backlog when none is idle;
//   at most 256 requests wait for a worker (more are answered 503), and while unsent replies
//   hold more than 256 MB no worker starts another request.
// Refusals end the connection after the answer, reading and dropping what the client still
// sends for a second (at most 1 MB), so that the answer reaches it.
// A client that closes its side of the connection while its request is answered counts as
// gone: its request's clientGone turns true, and its connection ends.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "plxprot/requestlimits.h"
#include "tvxsearch/serve/httpserve.h"

namespace tvxsearch::serve {

class WorkerPool;

struct ServerSettings {
    std::string host = "127.0.0.1";  // a name or address; "[::1]" for IPv6
    int port = 0;                    // 0: a port the system picks
    uint64_t maxBody = 64 * 1024;
    plxprot::RequestLimits limits;
    std::chrono::milliseconds idleTime{5000};   // before a request's first byte
    std::chrono::milliseconds bodyTime{10000};  // from the end of a head to the end of its body
    std::chrono::milliseconds sendTime{10000};  // without the client taking a byte of the reply
    size_t workers = 0;  // 0: twice the processors, at least 4 and at most 16
    size_t maxConnections = 1024;
};

class SearchServer {
public:
    SearchServer(ServerSettings settings, HttpHandler handler);
    ~SearchServer();
    SearchServer(const SearchServer&) = delete;
    SearchServer& operator=(const SearchServer&) = delete;

    // Binds and listens (backlog SOMAXCONN); false with `error` when it cannot.
    bool listen(std::string& error);
    // The port listened on, once listen succeeded.
    int port() const { return port_; }
    // Serves until stop(); the requests being answered then are told their client has gone.
    void run();
    // Makes run() return soon; from any thread.
    void stop();

private:
    struct Connection;

    void acceptConnections();
    void pauseAccepting(std::chrono::steady_clock::time_point until);
    // The open connection that has waited longest for a request, or null.
    Connection* longestIdle();
    void onEvent(Connection& connection, uint32_t events);
    void readRequest(Connection& connection);
    void takeRequest(Connection& connection);
    void takeReplies();
    void answer(Connection& connection, ServeReply reply, bool refusal);
    void sendReply(Connection& connection);
    void drain(Connection& connection);
    void watch(Connection& connection, uint32_t events);
    void closeConnection(uint64_t id);
    void sweep();

    ServerSettings settings_;
    HttpHandler handler_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;  // an eventfd: a reply is ready, or the server stops
    int port_ = 0;
    size_t maxConnections_ = 0;
    size_t openConnections_ = 0;  // connections_ holds closed ones until the loop's turn ends
    bool acceptPaused_ = false;
    std::chrono::steady_clock::time_point acceptAgain_;  // after running out of files
    std::atomic<bool> stopping_{false};
    uint64_t nextId_ = 2;  // 0 and 1 name the listening socket and the eventfd
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace tvxsearch::serve
