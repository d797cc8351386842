// The threads of the local collection server and where its open connections wait.
//
//   accept thread  takes each new connection (non-blocking, TCP_NODELAY) and gives it to a
//                  poller, in turn; beyond `maxOpen` open connections a new one is closed at
//                  once
//   pollers        each waits on an epoll set of the connections that wait for their next
//                  request or for the client to take more of an answer, and serves a ready one
//                  on its own thread as far as that goes without waiting (a whole head came,
//                  the answer is a file or a refusal); a connection that waits for `idleTime`
//                  without a request or without taking anything is closed
//   workers        take over a connection whose request has to wait otherwise (a head that
//                  comes in pieces, a body, a program, the end of a refused connection) and
//                  give it back to its poller once the request is answered
//
// So a kept-alive connection, or a client that reads a large file slowly, holds no thread while
// it waits, and on a busy server a poller goes from one ready request to the next without a
// thread switch for each.
//
// Serving is the caller's: `serve` is called with the connection and whether it may wait, and
// says what comes next. It runs on a poller with mayWait false, and on a worker with mayWait
// true; it must not throw (what it throws ends the connection).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plxprot/httpconnection.h"

namespace plxprot {

// An open connection as the pool keeps it. The server derives from it what a request needs
// while it is served.
struct PooledConnection {
    explicit PooledConnection(int fd) : connection(fd) {}
    virtual ~PooledConnection();
    PooledConnection(const PooledConnection&) = delete;
    PooledConnection& operator=(const PooledConnection&) = delete;

    HttpConnection connection;

private:
    friend class ConnectionPool;
    size_t poller_ = 0;
    std::chrono::steady_clock::time_point idleSince_;
    std::list<std::unique_ptr<PooledConnection>>::iterator place_;
    bool sending_ = false;  // waits in its epoll set to send, not to receive
    std::atomic<size_t>* openCount_ = nullptr;
};

class ConnectionPool {
public:
    enum class Next {
        WaitForRequest,    // back to the poller until the next request comes
        WaitToSend,        // (a poller's) until the client can take more of the answer
        ContinueInWorker,  // serve it again, with mayWait, on a worker
        Close,
    };
    using Make = std::function<std::unique_ptr<PooledConnection>(int fd)>;
    using Serve = std::function<Next(PooledConnection& connection, bool mayWait)>;

    struct Settings {
        size_t pollers = 2;
        size_t workers = 64;
        std::chrono::milliseconds idleTime{5000};
        size_t maxOpen = 1024;
        int cancelFd = -1;  // readable once the pool is to stop
    };

    ConnectionPool(Settings settings, Make make, Serve serve);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // Starts the threads on `listeningFd` (which stays the caller's). False, with a reason in
    // `error`, when no epoll set can be made.
    bool start(int listeningFd, std::string& error);

    // Once the cancel descriptor is readable: waits for every thread to end (a worker ends
    // when its request is done) and closes every connection. Harmless when not started.
    void stop();

    // True once stop() has begun; a request answered then ends its connection.
    bool stopping() const { return stopping_.load(); }

private:
    struct Poller {
        int epollFd = -1;
        std::mutex mutex;                                   // guards idle and stopped
        std::list<std::unique_ptr<PooledConnection>> idle;  // oldest first
        bool stopped = false;
        std::thread thread;
    };

    void acceptConnections();
    void poll(Poller& poller);
    void work();
    // Puts `connection` in its poller's set to wait for its next request; closes it when the
    // poller has stopped.
    void park(std::unique_ptr<PooledConnection> connection);
    void handToWorker(std::unique_ptr<PooledConnection> connection);
    Next serveSafely(PooledConnection& connection, bool mayWait);

    Settings settings_;
    Make make_;
    Serve serve_;
    int listeningFd_ = -1;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> openCount_{0};
    size_t nextPoller_ = 0;
    std::vector<std::unique_ptr<Poller>> pollers_;
    std::thread acceptThread_;
    std::vector<std::thread> workers_;
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<std::unique_ptr<PooledConnection>> waiting_;  // for a worker
};

}  // namespace plxprot
