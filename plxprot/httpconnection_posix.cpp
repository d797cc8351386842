#include "plxprot/httpconnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "plxprot/chunkedbody.h"
#include "plxprot/httpmessage.h"

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;

// Output is gathered up to this size; a larger write goes out on its own.
constexpr size_t kOutputLimit = 64 * 1024;
// How often an idle connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};
// What a refused client may still send before its connection is closed on it.
constexpr size_t kRefusalDrainLimit = 1024 * 1024;
constexpr std::chrono::milliseconds kRefusalDrainTime{1000};
// The most sendfile moves in one call (Linux moves at most this much anyway).
constexpr uint64_t kSendFileLimit = 0x7ffff000;

bool waitReadable(int fd, std::chrono::milliseconds timeout) {
    pollfd entry{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

HttpConnection::HttpConnection(int fd) : fd_(fd) {}

HttpConnection::~HttpConnection() {
    if (reset_) {
        // Closing with a zero linger time resets the connection: what is still queued is
        // dropped, and the client learns that the reply is broken, not merely ended.
        linger abort{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        flush();
        shutdown(fd_, SHUT_RDWR);
    }
    close(fd_);
}

bool HttpConnection::fill() {
    if (inputStart_ < inputEnd_) {
        return true;
    }
    if (!flush()) {
        return false;  // output waits for no read: "100 Continue" must reach the client first
    }
    ssize_t got;
    do {
        got = recv(fd_, input_, sizeof input_, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        return false;  // 0 at the end of the stream; -1 also on the receive time-out
    }
    inputStart_ = 0;
    inputEnd_ = static_cast<size_t>(got);
    return true;
}

bool HttpConnection::waitForRequest(std::chrono::milliseconds idle,
                                    const std::atomic<bool>& stopping) {
    if (inputStart_ < inputEnd_) {
        return true;  // the next request came with the last one
    }
    if (!flush()) {
        return false;
    }
    const auto deadline = Clock::now() + idle;
    while (!stopping) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        if (waitReadable(fd_, left < kStopCheck ? left : kStopCheck)) {
            return fill();
        }
    }
    return false;
}

HttpConnection::HeadResult HttpConnection::readHead(std::string& head, const Limits& limits) {
    head.clear();
    const auto deadline = Clock::now() + limits.headTime;
    while (true) {
        if (!fill()) {
            return HeadResult::Closed;
        }
        // Empty lines before a request are left over from a client's previous body.
        while (head.empty() && inputStart_ < inputEnd_ &&
               (input_[inputStart_] == '\r' || input_[inputStart_] == '\n')) {
            ++inputStart_;
        }
        const size_t searchFrom = head.size() < 3 ? 0 : head.size() - 3;
        head.append(input_ + inputStart_, inputEnd_ - inputStart_);
        inputStart_ = inputEnd_;
        size_t end = 0;
        size_t skip = 0;
        switch (scanHead(head, searchFrom, limits, end, skip)) {
            case HeadScan::RequestLineTooLong:
                return HeadResult::RequestLineTooLong;
            case HeadScan::HeadTooLarge:
                return HeadResult::HeadTooLarge;
            case HeadScan::Complete:
                // Give back what follows the empty line: the body or the next request.
                inputStart_ = inputEnd_ - (head.size() - (end + skip));
                head.resize(end);
                return HeadResult::Ok;
            case HeadScan::Incomplete:
                break;
        }
        if (Clock::now() >= deadline) {
            return HeadResult::Closed;
        }
    }
}

HttpConnection::BodyResult HttpConnection::readBody(uint64_t size, std::string& body) {
    body.clear();
    body.reserve(static_cast<size_t>(size));
    while (body.size() < size) {
        if (!fill()) {
            return BodyResult::Failed;
        }
        size_t count = inputEnd_ - inputStart_;
        if (count > size - body.size()) {
            count = static_cast<size_t>(size - body.size());
        }
        body.append(input_ + inputStart_, count);
        inputStart_ += count;
    }
    return BodyResult::Ok;
}

HttpConnection::BodyResult HttpConnection::readChunkedBody(uint64_t limit, std::string& body) {
    body.clear();
    ChunkedBodyDecoder decoder(limit);
    while (decoder.state() == ChunkedBodyDecoder::State::More) {
        if (!fill()) {
            // Cut short inside a chunk's data, or inside a line of the framing.
            return decoder.inChunkData() ? BodyResult::Failed : BodyResult::Malformed;
        }
        inputStart_ += decoder.feed(input_ + inputStart_, inputEnd_ - inputStart_);
    }
    switch (decoder.state()) {
        case ChunkedBodyDecoder::State::Done:
            body = std::move(decoder.body());
            return BodyResult::Ok;
        case ChunkedBodyDecoder::State::TooLarge:
            return BodyResult::TooLarge;
        default:
            return BodyResult::Malformed;
    }
}

bool HttpConnection::write(const char* data, size_t size) {
    if (failed_) {
        return false;
    }
    if (output_.size() + size > kOutputLimit) {
        if (!flush()) {
            return false;
        }
        if (size > kOutputLimit) {
            return sendAll(data, size);
        }
    }
    output_.append(data, size);
    return true;
}

bool HttpConnection::flush() {
    if (output_.empty()) {
        return !failed_;
    }
    bool sent = sendAll(output_.data(), output_.size());
    output_.clear();
    return sent;
}

bool HttpConnection::sendFile(int fd, uint64_t offset, uint64_t length, uint64_t& sent) {
    sent = 0;
    if (!output_.empty()) {
        const bool queued = sendAll(output_.data(), output_.size(), length > 0 ? MSG_MORE : 0);
        output_.clear();
        if (!queued) {
            return false;
        }
    }
    off_t position = static_cast<off_t>(offset);
    while (sent < length && !failed_) {
        const uint64_t left = length - sent;
        ssize_t moved = sendfile(
            fd_, fd, &position, static_cast<size_t>(left < kSendFileLimit ? left : kSendFileLimit));
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved == 0) {
            // The file ends before the length announced: it shrank while it was sent. What is
            // queued shares the file's pages and may already read as zeros past the new end.
            failed_ = true;
            reset_ = true;
            break;
        }
        if (moved < 0) {
            // The client is gone, or the send time-out passed, or the file cannot be read.
            if (errno == EPIPE) {
                // The signal this raised waits, blocked, in this thread: take it away.
                sigset_t brokenPipe;
                sigemptyset(&brokenPipe);
                sigaddset(&brokenPipe, SIGPIPE);
                const timespec now{0, 0};
                while (sigtimedwait(&brokenPipe, nullptr, &now) < 0 && errno == EINTR) {
                }
            }
            failed_ = true;
            break;
        }
        sent += static_cast<uint64_t>(moved);
    }
    return !failed_;
}

void HttpConnection::blockBrokenPipeSignal() {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
}

bool HttpConnection::sendAll(const char* data, size_t size, int flags) {
    while (size > 0 && !failed_) {
        ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL | flags);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            failed_ = true;  // the client is gone, or the send time-out passed
            break;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return !failed_;
}

void HttpConnection::closeAfterRefusal() {
    if (!flush()) {
        return;
    }
    shutdown(fd_, SHUT_WR);
    const auto deadline = Clock::now() + kRefusalDrainTime;
    size_t drained = 0;
    while (drained < kRefusalDrainLimit) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !waitReadable(fd_, left)) {
            return;
        }
        ssize_t got = recv(fd_, input_, sizeof input_, 0);
        if (got <= 0) {
            return;
        }
        drained += static_cast<size_t>(got);
    }
}

std::string HttpConnection::remoteAddress() const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return std::string();
    }
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text,
                  sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

}  // namespace plxprot
