/*
 * Passes each connection from thread to thread as a unique_ptr, so that it has one owner at a time
 * and is closed when that pointer is dropped. acceptConnections() parks a new one in its poller's
 * idle list; poll() serves it there and then keeps it, drops it or sends it through waiting_ to
 * work(), which parks it again after the answer. A poller's mutex guards its idle list and stopped
 * flag, queueMutex_ guards waiting_. The cancel descriptor must be readable before stop() is
 * called, since it wakes the accept thread and the pollers that stop() joins.
 */
#include "plxprot/connectionpool.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;

// Ready connections a poller takes from the kernel at once.
constexpr int kEventsAtOnce = 64;

}  // namespace

// A connection that was never counted has a null openCount_ and leaves the count alone; a counted
// one gives back its place under maxOpen, whichever thread drops it.
PooledConnection::~PooledConnection() {
    if (openCount_ != nullptr) {
        openCount_->fetch_sub(1);
    }
}

ConnectionPool::ConnectionPool(Settings settings, Make make, Serve serve)
    : settings_(settings), make_(std::move(make)), serve_(std::move(serve)) {
    // Zero pollers would make the modulo in acceptConnections() divide by zero, and zero workers
    // would leave what handToWorker() queues waiting for ever.
    if (settings_.pollers == 0) {
        settings_.pollers = 1;
    }
    if (settings_.workers == 0) {
        settings_.workers = 1;
    }
}

ConnectionPool::~ConnectionPool() {
    stop();
}

// Makes the epoll sets first and the threads last, because the accept thread and the workers read
// pollers_ without a lock. A call while running returns true and ignores its arguments.
bool ConnectionPool::start(int listeningFd, std::string& error) {
    if (running_) {
        return true;
    }
    listeningFd_ = listeningFd;
    stopping_ = false;
    for (size_t i = 0; i < settings_.pollers; ++i) {
        auto poller = std::make_unique<Poller>();
        poller->epollFd = epoll_create1(EPOLL_CLOEXEC);
        // The cancel descriptor stays readable once written: every poller sees it.
        epoll_event cancel{};
        cancel.events = EPOLLIN;
        cancel.data.ptr = nullptr;
        if (poller->epollFd < 0 ||
            epoll_ctl(poller->epollFd, EPOLL_CTL_ADD, settings_.cancelFd, &cancel) != 0) {
            error = "cannot make an epoll set";
            if (poller->epollFd >= 0) {
                close(poller->epollFd);
            }
            for (auto& made : pollers_) {
                close(made->epollFd);
            }
            pollers_.clear();
            return false;
        }
        pollers_.push_back(std::move(poller));
    }
    for (auto& poller : pollers_) {
        Poller* target = poller.get();
        poller->thread = std::thread([this, target] { poll(*target); });
    }
    for (size_t i = 0; i < settings_.workers; ++i) {
        workers_.emplace_back([this] { work(); });
    }
    acceptThread_ = std::thread([this] { acceptConnections(); });
    running_ = true;
    return true;
}

void ConnectionPool::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    {
        // Set under the queue's mutex, so that a worker cannot test the flag, miss the
        // notification and then sleep for ever; from here on handToWorker() queues nothing more.
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    acceptThread_.join();
    for (auto& poller : pollers_) {
        poller->thread.join();
    }
    // Workers may call park() until they are joined, so pollers_ and the epoll descriptors must
    // outlive them. A poller that has ended refuses such a connection through its stopped flag.
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    waiting_.clear();
    for (auto& poller : pollers_) {
        close(poller->epollFd);
    }
    pollers_.clear();
}

void ConnectionPool::acceptConnections() {
    while (true) {
        pollfd entries[2] = {{listeningFd_, POLLIN, 0}, {settings_.cancelFd, POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (entries[1].revents != 0) {
            return;  // the server stops
        }
        if (entries[0].revents == 0) {
            continue;
        }
        int fd = accept4(listeningFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // A connection that cannot be accepted stays pending and keeps the listening socket
            // readable, so without the pause this loop would spin.
            if (errno == EMFILE || errno == ENFILE) {
                ::poll(nullptr, 0, 10);  // out of descriptors: let the others close some
            }
            continue;
        }
        // Only this thread raises the count and others can only lower it, so testing here and
        // adding later cannot exceed the limit: with maxOpen 1024 and 1024 open, the next one is
        // closed.
        if (openCount_.load() >= settings_.maxOpen) {
            close(fd);
            continue;
        }
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::unique_ptr<PooledConnection> connection;
        try {
            connection = make_(fd);
        } catch (...) {
            close(fd);
            continue;
        }
        openCount_.fetch_add(1);
        connection->openCount_ = &openCount_;
        connection->poller_ = nextPoller_;
        nextPoller_ = (nextPoller_ + 1) % pollers_.size();
        park(std::move(connection));
    }
}

void ConnectionPool::park(std::unique_ptr<PooledConnection> connection) {
    connection->connection.releaseBuffers();
    Poller& poller = *pollers_[connection->poller_];
    std::unique_ptr<PooledConnection> refused;
    {
        std::lock_guard<std::mutex> lock(poller.mutex);
        if (poller.stopped) {
            refused = std::move(connection);
        } else {
            // These fields are set before the descriptor enters the epoll set, since the poller
            // may serve the connection as soon as it is there, without taking the mutex. Taking
            // the time under the lock keeps the list ordered by idleSince_.
            connection->idleSince_ = Clock::now();
            connection->sending_ = false;
            PooledConnection* raw = connection.get();
            poller.idle.push_back(std::move(connection));
            raw->place_ = std::prev(poller.idle.end());
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.ptr = raw;
            if (epoll_ctl(poller.epollFd, EPOLL_CTL_ADD, raw->connection.fd(), &event) != 0) {
                refused = std::move(*raw->place_);
                poller.idle.erase(raw->place_);
            }
        }
    }
    // `refused` is closed here, outside the lock.
}

void ConnectionPool::handToWorker(std::unique_ptr<PooledConnection> connection) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (stopping_) {
            return;  // closed on the way out
        }
        waiting_.push_back(std::move(connection));
    }
    queueReady_.notify_one();
}

ConnectionPool::Next ConnectionPool::serveSafely(PooledConnection& connection, bool mayWait) {
    // An exception that left a thread's function would end the whole process.
    try {
        return serve_(connection, mayWait);
    } catch (...) {
        return Next::Close;
    }
}

void ConnectionPool::poll(Poller& poller) {
    HttpConnection::blockBrokenPipeSignal();  // files are sent with sendfile
    epoll_event events[kEventsAtOnce];
    bool cancelled = false;
    while (!cancelled) {
        // Until the oldest idle connection is due; with none, a connection parked meanwhile
        // is due later than the full keep-alive time from now.
        int timeout = static_cast<int>(settings_.idleTime.count());
        {
            std::lock_guard<std::mutex> lock(poller.mutex);
            if (!poller.idle.empty()) {
                const auto left =
                    poller.idle.front()->idleSince_ + settings_.idleTime - Clock::now();
                // Rounded up, since 0.4 ms cut down to 0 would make the loop spin until the
                // connection is due. With an idle time of 5000 ms and the oldest parked 1200 ms
                // ago, the wait is 3800 ms.
                timeout = left.count() <= 0
                              ? 0
                              : static_cast<int>(
                                    std::chrono::ceil<std::chrono::milliseconds>(left).count());
            }
        }
        const int ready = epoll_wait(poller.epollFd, events, kEventsAtOnce, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // The raw pointers in `events` stay valid for the whole batch: a descriptor appears at
        // most once in it, and expired connections are dropped after this loop, not during it.
        for (int i = 0; i < ready; ++i) {
            auto* raw = static_cast<PooledConnection*>(events[i].data.ptr);
            if (raw == nullptr) {
                cancelled = true;
                continue;
            }
            // Served where it is in the idle list: only this thread takes connections out of
            // it, and the others only add to it.
            Next next = serveSafely(*raw, false);
            if ((next == Next::WaitForRequest || next == Next::WaitToSend) && !stopping_) {
                const bool sending = next == Next::WaitToSend;
                // The kernel is told only when the direction changes: an answer taken in ten
                // pieces costs one switch to EPOLLOUT and one back to EPOLLIN. While sending, a
                // further request does not wake the poller.
                if (sending != raw->sending_) {
                    epoll_event event{};
                    event.events = sending ? EPOLLOUT : EPOLLIN;
                    event.data.ptr = raw;
                    raw->sending_ = sending;
                    if (epoll_ctl(poller.epollFd, EPOLL_CTL_MOD, raw->connection.fd(), &event) !=
                        0) {
                        next = Next::Close;
                    }
                }
                if (next != Next::Close) {
                    // Still in the epoll set: it only moves to the end of the idle list.
                    if (!sending) {
                        raw->connection.releaseBuffers();
                    }
                    std::lock_guard<std::mutex> lock(poller.mutex);
                    raw->idleSince_ = Clock::now();
                    // splice leaves place_ valid, and the fresh time at the end keeps the list
                    // oldest first, which the time-out above and the expiry below rely on.
                    poller.idle.splice(poller.idle.end(), poller.idle, raw->place_);
                    continue;
                }
            }
            // Taken out of the set before anything else may hold or close it.
            epoll_ctl(poller.epollFd, EPOLL_CTL_DEL, raw->connection.fd(), nullptr);
            std::unique_ptr<PooledConnection> connection;
            {
                std::lock_guard<std::mutex> lock(poller.mutex);
                connection = std::move(*raw->place_);
                poller.idle.erase(raw->place_);
            }
            if (next == Next::ContinueInWorker) {
                handToWorker(std::move(connection));
            }
        }
        // Connections that waited for longer than the keep-alive time for a request, or for
        // the client to take more of an answer, are closed.
        std::vector<std::unique_ptr<PooledConnection>> expired;
        {
            std::lock_guard<std::mutex> lock(poller.mutex);
            const auto now = Clock::now();
            // Stops at the first one not yet due, as those behind it are younger. The test agrees
            // with the zero time-out above, so a connection that is due goes in the same round.
            while (!poller.idle.empty() &&
                   poller.idle.front()->idleSince_ + settings_.idleTime <= now) {
                expired.push_back(std::move(poller.idle.front()));
                poller.idle.pop_front();
            }
        }
        for (auto& connection : expired) {
            epoll_ctl(poller.epollFd, EPOLL_CTL_DEL, connection->connection.fd(), nullptr);
        }
    }
    std::list<std::unique_ptr<PooledConnection>> left;
    {
        std::lock_guard<std::mutex> lock(poller.mutex);
        // Set together with emptying the list: a later park() sees the flag, and an earlier one
        // has its connection in `left`.
        poller.stopped = true;
        left.swap(poller.idle);
    }
    for (auto& connection : left) {
        epoll_ctl(poller.epollFd, EPOLL_CTL_DEL, connection->connection.fd(), nullptr);
    }
}

void ConnectionPool::work() {
    HttpConnection::blockBrokenPipeSignal();  // files are sent with sendfile
    while (true) {
        std::unique_ptr<PooledConnection> connection;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) {
                return;
            }
            connection = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Any other result, WaitToSend and ContinueInWorker included, drops the connection at the
        // end of this round.
        if (serveSafely(*connection, true) == Next::WaitForRequest && !stopping_) {
            park(std::move(connection));
        }
    }
}

}  // namespace plxprot
