/*
 * Runs the server's connections on one epoll loop and hands whole requests to a worker pool. A
 * connection goes from Reading to Working to Writing, then back to Reading, to Draining after a
 * refusal, or to Closed. Connections are touched by the loop's thread alone; workers get a job and
 * a shared gone flag, and their replies come back through the pool, announced by the eventfd. A
 * closed connection stays in the map until the turn ends, so references to it held by callers
 * remain valid. listen must succeed before run, which uses the descriptors and the pool made
 * there.
 */
#include "tvxsearch/serve/searchserver.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "plxprot/httpmessage.h"
#include "plxprot/requesthead.h"
#include "plxprot/responsewriter.h"
#include "tvxsearch/serve/replies.h"
#include "tvxsearch/serve/requestreader.h"
#include "tvxsearch/serve/sockets.h"
#include "tvxsearch/serve/workerpool.h"

namespace tvxsearch::serve {

namespace {

using Clock = std::chrono::steady_clock;

// These ids travel in epoll's user data. Connections count up from 2 and do not reuse an id as the
// system reuses descriptors, so a late event or reply cannot reach a newer connection.
constexpr uint64_t kListenId = 0;
constexpr uint64_t kWakeId = 1;
// Requests served on one connection before it is closed.
constexpr int kMaxRequestsPerConnection = 1000;
// Requests that may wait for a worker, and the bytes of replies not yet sent.
constexpr size_t kMaxWaitingRequests = 256;
constexpr size_t kOutputBudget = 256 * 1024 * 1024;
// What a refused client may still send before its connection is closed on it.
constexpr size_t kRefusalDrainLimit = 1024 * 1024;
// Set once when draining starts and not extended by bytes that arrive.
constexpr std::chrono::milliseconds kRefusalDrainTime{1000};
// How often deadlines are looked at.
constexpr std::chrono::milliseconds kSweepInterval{100};
// Reads of one connection in one turn of the loop, so that one client cannot starve the rest.
constexpr int kReadsPerTurn = 4;
// With four reads a turn, one client gets at most 64 KB. What is left in the socket is reported
// again on the next turn, since the events are level-triggered.
constexpr size_t kReadSize = 16 * 1024;

}  // namespace

// What the loop knows of one client: its socket, the request being read or answered, and the reply
// being sent.
struct SearchServer::Connection {
    // Reading also covers an idle connection; reader.started() tells the two apart.
    enum class State { Reading, Working, Writing, Draining, Closed };

    Connection(uint64_t i, int f, const ServerSettings& settings)
        : id(i), fd(f), reader(settings.limits, settings.maxBody) {}

    uint64_t id;
    int fd;
    State state = State::Reading;
    // 0 means the socket is not registered with epoll yet, which makes watch add it instead of
    // modifying it.
    uint32_t watched = 0;  // the epoll events asked for now
    RequestReader reader;
    std::string input;  // bytes read and not yet used
    // Its meaning follows the state: first byte, whole head, whole body, progress of the reply, or
    // end of draining. It is ignored while Working.
    Clock::time_point deadline;
    Clock::time_point idleSince;
    // These two flags let the head and the body each set their deadline once, so that a client
    // sending single bytes cannot keep pushing it back.
    bool headTimed = false;
    bool bodyTimed = false;
    int requestsLeft = kMaxRequestsPerConnection;
    // The request being answered.
    std::shared_ptr<std::atomic<bool>> gone;
    // The handler is given GET for a HEAD request; this remembers to leave the body out of the
    // reply.
    bool headOnly = false;
    bool closeAfter = false;
    std::string range;
    // The reply being sent.
    std::string head;
    std::string body;
    size_t sent = 0;
    // Must be given back to the pool once: sendReply does it after the last byte, closeConnection
    // if the connection ends sooner, and both then set it to 0. It is the size of the handler's
    // whole body, even when only a range of it is sent.
    size_t counted = 0;  // bytes of the reply counted in the workers' output budget
    bool refusal = false;
    size_t drained = 0;
};

SearchServer::SearchServer(ServerSettings settings, HttpHandler handler)
    : settings_(std::move(settings)), handler_(std::move(handler)) {}

SearchServer::~SearchServer() {
    // The order matters: the flags go first so that running requests can stop early, then the pool
    // is waited for, and the descriptors go last because workers still write to the eventfd when
    // they finish.
    for (auto& [id, connection] : connections_) {
        if (connection->gone) {
            connection->gone->store(true);
        }
    }
    pool_.reset();  // waits for the requests being answered
    for (auto& [id, connection] : connections_) {
        // A closed connection's descriptor number may already belong to something else, so it must
        // not be closed again.
        if (connection->state != Connection::State::Closed) {
            close(connection->fd);
        }
    }
    for (int fd : {listenFd_, epollFd_, wakeFd_}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// On failure, descriptors already opened stay in the members and the destructor closes them.
bool SearchServer::listen(std::string& error) {
    maxConnections_ = connectionRoom(settings_.maxConnections);
    listenFd_ = listeningSocket(settings_.host, settings_.port, port_, error);
    if (listenFd_ < 0) {
        return false;
    }
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event listening{EPOLLIN, {.u64 = kListenId}};
    epoll_event waking{EPOLLIN, {.u64 = kWakeId}};
    if (epollFd_ < 0 || wakeFd_ < 0 ||
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &listening) != 0 ||
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &waking) != 0) {
        error = std::string("cannot start the server: ") + std::strerror(errno);
        return false;
    }
    size_t workers = settings_.workers;
    if (workers == 0) {
        // hardware_concurrency may be 0 when unknown, which gives 4 workers; 6 processors give 12,
        // and 32 give 16.
        workers = std::clamp<size_t>(2 * std::thread::hardware_concurrency(), 4, 16);
    }
    const int wakeFd = wakeFd_;
    pool_ = std::make_unique<WorkerPool>(workers, kMaxWaitingRequests, kOutputBudget, handler_,
                                         [wakeFd] {
                                             const uint64_t one = 1;
                                             if (write(wakeFd, &one, sizeof one) < 0) {
                                                 // The counter is full: the loop wakes anyway.
                                             }
                                         });
    return true;
}

void SearchServer::stop() {
    // Set before the eventfd is written, so that the woken loop finds it true.
    stopping_ = true;
    const uint64_t one = 1;
    if (wakeFd_ >= 0 && write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is full: the loop wakes anyway.
    }
}

void SearchServer::run() {
    std::vector<epoll_event> events(256);
    Clock::time_point lastSweep = Clock::now();
    while (!stopping_) {
        // The timeout lets deadlines be checked when no socket has news. An interrupted wait
        // returns -1, and the loop over events is then skipped.
        const int count = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()),
                                     static_cast<int>(kSweepInterval.count()));
        for (int i = 0; i < count; ++i) {
            const uint64_t id = events[static_cast<size_t>(i)].data.u64;
            if (id == kListenId) {
                acceptConnections();
            } else if (id == kWakeId) {
                // Reading sets the counter back to 0 and must come before takeReplies: a reply
                // finished in between raises it again, while the other order could swallow its
                // wake.
                uint64_t counter = 0;
                if (read(wakeFd_, &counter, sizeof counter) < 0) {
                    // Nothing to read: another wake took it.
                }
                takeReplies();
            } else if (const auto found = connections_.find(id); found != connections_.end()) {
                // An earlier event of the same batch may have closed this connection.
                if (found->second->state != Connection::State::Closed) {
                    onEvent(*found->second, events[static_cast<size_t>(i)].events);
                }
            }
        }
        if (Clock::now() - lastSweep >= kSweepInterval) {
            sweep();
            lastSweep = Clock::now();
        }
        // The one place where entries are erased. Doing it in closeConnection would leave callers
        // such as sendReply with a dangling reference and break the iteration in sweep.
        std::erase_if(connections_, [](const auto& entry) {
            return entry.second->state == Connection::State::Closed;
        });
        // After a full house acceptAgain_ has already passed and only room is missing; after
        // running out of files the time must pass too.
        if (acceptPaused_ && openConnections_ < maxConnections_ && Clock::now() >= acceptAgain_) {
            epoll_event listening{EPOLLIN, {.u64 = kListenId}};
            epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &listening);
            acceptPaused_ = false;
        }
    }
}

void SearchServer::pauseAccepting(Clock::time_point until) {
    // An empty event mask keeps the socket registered but quiet. Otherwise a waiting newcomer
    // would wake the level-triggered loop again and again.
    epoll_event paused{0, {.u64 = kListenId}};
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &paused);
    acceptPaused_ = true;
    acceptAgain_ = until;
}

void SearchServer::acceptConnections() {
    // Bounded so that a burst of newcomers does not hold up the open connections; the rest are
    // reported on the next turn.
    for (int i = 0; i < 64; ++i) {
        const bool full = openConnections_ >= maxConnections_;
        // Chosen before accept4 but closed only after it succeeds, so that no idle client is
        // dropped when there is no newcomer after all.
        Connection* idle = full ? longestIdle() : nullptr;
        if (full && idle == nullptr) {
            pauseAccepting(Clock::now());  // newcomers wait in the backlog for a connection's end
            return;
        }
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE) {
                pauseAccepting(Clock::now() + kSweepInterval);  // out of files for a moment
            }
            return;
        }
        if (idle != nullptr) {
            closeConnection(idle->id);  // makes room for the newcomer
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const uint64_t id = nextId_++;
        auto connection = std::make_unique<Connection>(id, fd, settings_);
        connection->idleSince = Clock::now();
        connection->deadline = connection->idleSince + settings_.idleTime;
        // The object lives on the heap, so this reference outlasts the move into the map and any
        // later rehash.
        Connection& added = *connection;
        connections_.emplace(id, std::move(connection));
        ++openConnections_;
        // Comes after the insertion and the count because watch may fail and call closeConnection,
        // which looks the id up and lowers the count.
        watch(added, EPOLLIN | EPOLLRDHUP);
    }
}

SearchServer::Connection* SearchServer::longestIdle() {
    Connection* oldest = nullptr;
    for (auto& [id, connection] : connections_) {
        Connection& c = *connection;
        // A connection that has sent only empty lines has not started a request and still counts
        // as idle.
        if (c.state == Connection::State::Reading && !c.reader.started() &&
            (oldest == nullptr || c.idleSince < oldest->idleSince)) {
            oldest = &c;
        }
    }
    return oldest;
}

// Makes epoll report just these events for the connection. The connection may be Closed on return,
// so code that goes on with it must check its state.
void SearchServer::watch(Connection& connection, uint32_t events) {
    if (connection.watched == events) {
        return;
    }
    epoll_event event{events, {.u64 = connection.id}};
    const int operation = connection.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
    if (epoll_ctl(epollFd_, operation, connection.fd, &event) != 0) {
        closeConnection(connection.id);
        return;
    }
    connection.watched = events;
}

void SearchServer::onEvent(Connection& connection, uint32_t events) {
    switch (connection.state) {
        case Connection::State::Reading:
            readRequest(connection);
            return;
        case Connection::State::Working:
            // EPOLLHUP and EPOLLERR are reported without being asked for. In the other open states
            // a lost client shows up as a failing read or send.
            if ((events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
                closeConnection(connection.id);  // tells the request that its client went
            }
            return;
        case Connection::State::Writing:
            sendReply(connection);
            return;
        case Connection::State::Draining:
            drain(connection);
            return;
        case Connection::State::Closed:
            return;
    }
}

void SearchServer::readRequest(Connection& connection) {
    char buffer[kReadSize];
    // takeRequest can change the state in mid-loop. Once it is no longer Reading, further bytes
    // stay in the socket, which holds back a client that sends ahead.
    for (int turn = 0; turn < kReadsPerTurn && connection.state == Connection::State::Reading;
         ++turn) {
        const ssize_t got = receiveNow(connection.fd, buffer, sizeof buffer);
        if (got == 0) {
            return;
        }
        if (got < 0) {
            closeConnection(connection.id);  // the client closed, or the connection failed
            return;
        }
        connection.input.append(buffer, static_cast<size_t>(got));
        takeRequest(connection);
    }
}

void SearchServer::takeRequest(Connection& connection) {
    // Goes round again only after Continue; the other steps return or leave the Reading state.
    while (connection.state == Connection::State::Reading) {
        const RequestReader::Step step = connection.reader.advance(connection.input);
        const Clock::time_point now = Clock::now();
        // Replaces the idle deadline at the first byte of a request.
        if (connection.reader.started() && !connection.headTimed) {
            connection.headTimed = true;
            connection.deadline = now + settings_.limits.headTime;
        }
        // Not reached by a body that came whole with its head: the reader is then already past its
        // body phase.
        if (connection.reader.readingBody() && !connection.bodyTimed) {
            connection.bodyTimed = true;
            connection.deadline = now + settings_.bodyTime;
        }
        switch (step) {
            case RequestReader::Step::More:
                return;
            case RequestReader::Step::Continue: {
                static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                const ssize_t sent =
                    send(connection.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
                // Nothing keeps the rest of a partly sent interim reply, so it goes out whole, 25
                // bytes without the terminating null, or the connection ends.
                if (sent != static_cast<ssize_t>(sizeof kContinue - 1)) {
                    closeConnection(connection.id);  // its send buffer is full before a reply
                    return;
                }
                // Body bytes may already be in input, and epoll would not report those again, so
                // advance is called right away.
                continue;
            }
            case RequestReader::Step::Refused: {
                const int status = connection.reader.refusal();
                answer(connection, refusalReply(status), true);
                return;
            }
            case RequestReader::Step::Ready:
                break;
        }
        plxprot::HttpRequest& request = connection.reader.request();
        --connection.requestsLeft;
        connection.headOnly = request.method == "HEAD";
        // The count starts at 1,000, so the 1,000th request brings it to 0 and its reply closes
        // the connection.
        connection.closeAfter = plxprot::wantsClose(request) || connection.requestsLeft <= 0;
        connection.range = request.header("Range");
        WorkerPool::Job job;
        job.connection = connection.id;
        job.request.method = connection.headOnly ? "GET" : request.method;
        job.request.target = std::move(request.target);
        job.request.contentType = request.header("Content-Type");
        job.request.body = std::move(request.body);
        job.gone = std::make_shared<std::atomic<bool>>(false);
        connection.gone = job.gone;
        // The pool did not take the job, so no reply will come for it; the 503 is sent from here,
        // and closeAfter then ends the connection.
        if (!pool_->submit(std::move(job))) {
            connection.gone.reset();
            connection.closeAfter = true;
            answer(connection, refusalReply(503), false);
            return;
        }
        // A worker may finish before this line runs. That does no harm, as its reply is only
        // picked up by takeReplies, on this same thread.
        connection.state = Connection::State::Working;
        // Only the end of the connection is watched now: bytes of a next request wait.
        watch(connection, EPOLLRDHUP);
    }
}

void SearchServer::takeReplies() {
    for (WorkerPool::Done& done : pool_->takeDone()) {
        // Taken now, because the body is moved away below.
        const size_t size = done.reply.body.size();
        const auto found = connections_.find(done.connection);
        if (found == connections_.end() || found->second->state != Connection::State::Working) {
            // Without this the bytes of dropped replies would stay counted, and in time the budget
            // would keep workers from starting.
            pool_->releaseOutput(size);  // its client went
            continue;
        }
        Connection& connection = *found->second;
        connection.gone.reset();
        // Set before answer, which may send the whole reply at once and release these bytes.
        connection.counted = size;
        answer(connection, std::move(done.reply), false);
    }
}

// Builds the reply and tries to send it in the same turn; epoll is asked for EPOLLOUT only if the
// socket cannot take it all.
void SearchServer::answer(Connection& connection, ServeReply reply, bool refusal) {
    plxprot::HttpResponse response;
    response.status = reply.status;
    response.setContent(std::move(reply.body), reply.contentType);
    // A range is cut only from a successful whole reply; a handler's error goes out uncut.
    if (!refusal && response.status == 200 && !connection.range.empty()) {
        applyRange(response, connection.range);
    }
    plxprot::ResponseFraming framing;
    framing.headOnly = connection.headOnly && !refusal;
    framing.closeAfter = refusal || connection.closeAfter || stopping_;
    uint64_t bodyBytes = 0;
    // Made while the response still holds its body, which the next line moves away or drops.
    connection.head = plxprot::responseHead(response, framing, bodyBytes);
    connection.body = framing.headOnly ? std::string() : std::move(response.body);
    connection.closeAfter = framing.closeAfter;
    connection.refusal = refusal;
    connection.sent = 0;
    connection.state = Connection::State::Writing;
    connection.deadline = Clock::now() + settings_.sendTime;
    sendReply(connection);
}

// Sends on from where the last call stopped, and is called again for each EPOLLOUT until head and
// body are out.
void SearchServer::sendReply(Connection& connection) {
    const size_t total = connection.head.size() + connection.body.size();
    while (connection.sent < total) {
        iovec parts[2];
        int count = 0;
        // sent counts through head and body together. With a head of 200 bytes, a body of 1,000
        // and 500 sent, headSent is 200 and bodySent 300, so only the last 700 body bytes go out.
        const size_t headSent = std::min(connection.sent, connection.head.size());
        if (headSent < connection.head.size()) {
            parts[count++] = {connection.head.data() + headSent, connection.head.size() - headSent};
        }
        const size_t bodySent = connection.sent - headSent;
        if (bodySent < connection.body.size()) {
            parts[count++] = {connection.body.data() + bodySent, connection.body.size() - bodySent};
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that could end the process.
        const ssize_t sent = sendmsg(connection.fd, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline is left as it was, so it runs from the last byte the client took.
            watch(connection, EPOLLOUT);
            return;
        }
        if (sent <= 0) {
            closeConnection(connection.id);
            return;
        }
        connection.sent += static_cast<size_t>(sent);
        connection.deadline = Clock::now() + settings_.sendTime;
    }
    // Replies made by the server itself were not counted and release 0 here.
    pool_->releaseOutput(connection.counted);
    connection.counted = 0;
    // Swapping with an empty string frees the memory, which clear() would usually keep for as long
    // as the connection stays open.
    std::string().swap(connection.head);
    std::string().swap(connection.body);
    const Clock::time_point now = Clock::now();
    if (connection.refusal) {
        // The client may still be sending what was refused: read and drop it for a moment, so
        // that the answer reaches it before the connection is reset.
        shutdown(connection.fd, SHUT_WR);
        connection.state = Connection::State::Draining;
        connection.drained = 0;
        connection.deadline = now + kRefusalDrainTime;
        // EPOLLIN also reports the client's end of stream, which drain then sees as -1.
        watch(connection, EPOLLIN);
        return;
    }
    if (connection.closeAfter) {
        closeConnection(connection.id);
        return;
    }
    // From here the connection is like a new one, except for requestsLeft and any input that came
    // early.
    connection.reader.reset();
    connection.headTimed = false;
    connection.bodyTimed = false;
    connection.headOnly = false;
    connection.range.clear();
    connection.state = Connection::State::Reading;
    connection.idleSince = now;
    connection.deadline = now + settings_.idleTime;
    watch(connection, EPOLLIN | EPOLLRDHUP);
    if (!connection.input.empty()) {
        // These bytes have left the socket, so epoll would not report them. The calls do not nest
        // further: whatever takeRequest answers directly ends the connection.
        takeRequest(connection);  // the next request came with the last one
    }
}

void SearchServer::drain(Connection& connection) {
    char buffer[kReadSize];
    // At most 64 full reads of 16 KB. Reaching the limit, the client's end of stream or an error
    // closes the connection; a silent client is closed by sweep at the deadline.
    while (connection.drained < kRefusalDrainLimit) {
        const ssize_t got = receiveNow(connection.fd, buffer, sizeof buffer);
        if (got == 0) {
            return;
        }
        if (got < 0) {
            break;
        }
        connection.drained += static_cast<size_t>(got);
    }
    closeConnection(connection.id);
}

// Does nothing for an unknown or already closed id. It marks the entry Closed and leaves it in the
// map.
void SearchServer::closeConnection(uint64_t id) {
    const auto found = connections_.find(id);
    if (found == connections_.end() || found->second->state == Connection::State::Closed) {
        return;
    }
    Connection& connection = *found->second;
    if (connection.gone) {
        connection.gone->store(true);  // the request being answered may stop
    }
    // While a request is with a worker this is still 0; takeReplies releases that reply's bytes
    // when it finds the client gone.
    if (connection.counted > 0) {
        pool_->releaseOutput(connection.counted);
        connection.counted = 0;
    }
    // Done before close, while the descriptor still names this socket.
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, connection.fd, nullptr);
    close(connection.fd);
    connection.state = Connection::State::Closed;
    --openConnections_;
}

void SearchServer::sweep() {
    const Clock::time_point now = Clock::now();
    for (auto& [id, connection] : connections_) {
        const Connection::State state = connection->state;
        // A Working connection waits for the server and not for its client, and its deadline is
        // left over from reading, so it is passed over.
        if (state != Connection::State::Working && state != Connection::State::Closed &&
            now >= connection->deadline) {
            closeConnection(id);
        }
    }
}

}  // namespace tvxsearch::serve
