#include "plxprot/httpconnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "platform/scopedfd.h"
#include "plxprot/chunkedbody.h"
#include "plxprot/httpmessage.h"

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;

// What one read takes from the socket at most.
constexpr size_t kInputSize = 16384;
// Output is gathered up to this size; a larger write goes out on its own.
constexpr size_t kOutputLimit = 64 * 1024;
// Room for output that a connection waiting for its next request keeps.
constexpr size_t kKeptOutput = 4096;
// What a refused client may still send before its connection is closed on it.
constexpr size_t kRefusalDrainLimit = 1024 * 1024;
constexpr std::chrono::milliseconds kRefusalDrainTime{1000};
// The most sendfile moves in one call (Linux moves at most this much anyway).
constexpr uint64_t kSendFileLimit = 0x7ffff000;

// Waits up to `timeout` for `events` on `fd`; true when one came (or the socket failed or
// ended, which the next call then reports).
bool waitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd entry{fd, events, 0};
    int ready;
    do {
        ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool isWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// Takes back the SIGPIPE that a sendfile to a closed connection raised in this thread, where
// it waits blocked.
void dropBrokenPipeSignal() {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    const timespec now{0, 0};
    while (sigtimedwait(&brokenPipe, nullptr, &now) < 0 && errno == EINTR) {
    }
}

}  // namespace

HttpConnection::HttpConnection(int fd, std::chrono::milliseconds ioTimeout)
    : fd_(fd), ioTimeout_(ioTimeout) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
        fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    }
}

HttpConnection::~HttpConnection() {
    if (fileLeft_ > 0) {
        reset_ = true;  // a file's reply cut short: the client must not take it for whole
    }
    if (reset_) {
        // Closing with a zero linger time resets the connection: what is still queued is
        // dropped, and the client learns that the reply is broken, not merely ended.
        linger abort{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    } else {
        waiting_ = false;  // what the client takes at once; the end waits for no one
        flush();
        shutdown(fd_, SHUT_RDWR);
    }
    close(fd_);
}

bool HttpConnection::awaitReady(short events) {
    if (!waiting_) {
        wouldBlock_ = true;
        return false;
    }
    return waitFor(fd_, events, ioTimeout_);
}

bool HttpConnection::fill() {
    if (inputStart_ < inputEnd_) {
        return true;
    }
    // Output waits for no read: "100 Continue" must reach the client first.
    if (!flush()) {
        return false;
    }
    if (!input_) {
        input_.reset(new char[kInputSize]);
    }
    while (true) {
        const ssize_t got = recv(fd_, input_.get(), kInputSize, 0);
        if (got > 0) {
            inputStart_ = 0;
            inputEnd_ = static_cast<size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && isWouldBlock(errno) && awaitReady(POLLIN)) {
            continue;
        }
        return false;  // the end of the stream, an error, the time-out, or no waiting
    }
}

bool HttpConnection::receiveAvailable() {
    const bool waiting = waiting_;
    waiting_ = false;
    wouldBlock_ = false;
    const bool received = fill();
    waiting_ = waiting;
    return received;
}

void HttpConnection::releaseBuffers() {
    if (inputStart_ == inputEnd_) {
        input_.reset();
        inputStart_ = inputEnd_ = 0;
    }
    // What a head needs is kept; a program's answer may have left much more.
    if (output_.empty() && output_.capacity() > kKeptOutput) {
        std::string().swap(output_);
    }
}

bool HttpConnection::headIsBuffered() {
    // The same empty lines that readHead drops before a request.
    while (inputStart_ < inputEnd_ &&
           (input_[inputStart_] == '\r' || input_[inputStart_] == '\n')) {
        ++inputStart_;
    }
    size_t emptyLine = 0;
    return inputStart_ < inputEnd_ &&
           findHeaderBlockEnd(std::string_view(input_.get() + inputStart_, inputEnd_ - inputStart_),
                              0, emptyLine) != std::string_view::npos;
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
        head.append(input_.get() + inputStart_, inputEnd_ - inputStart_);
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
        body.append(input_.get() + inputStart_, count);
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
        inputStart_ += decoder.feed(input_.get() + inputStart_, inputEnd_ - inputStart_);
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
    wouldBlock_ = false;
    if (failed_) {
        return false;
    }
    if (waiting_ && output_.size() - outputSent_ + size > kOutputLimit) {
        if (!flush()) {
            return false;
        }
        if (size > kOutputLimit) {
            // Sent from where it is instead of gathered.
            while (size > 0) {
                const ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
                if (sent > 0) {
                    data += sent;
                    size -= static_cast<size_t>(sent);
                } else if (!(sent < 0 &&
                             (errno == EINTR || (isWouldBlock(errno) && awaitReady(POLLOUT))))) {
                    failed_ = true;  // the client is gone, or the send time-out passed
                    return false;
                }
            }
            return true;
        }
    }
    output_.append(data, size);
    return true;
}

void HttpConnection::queueFile(std::shared_ptr<const platform::ScopedFd> file, uint64_t offset,
                               uint64_t length) {
    file_ = std::move(file);
    fileOffset_ = offset;
    fileLeft_ = length;
    fileSent_ = 0;
}

bool HttpConnection::flush() {
    wouldBlock_ = false;
    if (failed_) {
        return false;
    }
    while (outputSent_ < output_.size()) {
        // With a file to follow, the kernel holds these bytes back for its first ones.
        const int more = fileLeft_ > 0 ? MSG_MORE : 0;
        const ssize_t sent = send(fd_, output_.data() + outputSent_, output_.size() - outputSent_,
                                  MSG_NOSIGNAL | more);
        if (sent > 0) {
            outputSent_ += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EINTR || (isWouldBlock(errno) && awaitReady(POLLOUT)))) {
            continue;
        }
        if (!wouldBlock_) {
            failed_ = true;  // the client is gone, or the send time-out passed
        }
        return false;
    }
    output_.clear();
    outputSent_ = 0;
    return sendQueuedFile();
}

bool HttpConnection::sendQueuedFile() {
    while (fileLeft_ > 0) {
        off_t position = static_cast<off_t>(fileOffset_);
        const ssize_t moved = sendfile(fd_, file_->get(), &position,
                                       fileLeft_ < kSendFileLimit ? fileLeft_ : kSendFileLimit);
        if (moved > 0) {
            fileOffset_ += static_cast<uint64_t>(moved);
            fileLeft_ -= static_cast<uint64_t>(moved);
            fileSent_ += static_cast<uint64_t>(moved);
            continue;
        }
        const int error = errno;
        if (moved < 0 && (error == EINTR || (isWouldBlock(error) && awaitReady(POLLOUT)))) {
            continue;
        }
        if (wouldBlock_) {
            return false;
        }
        if (moved == 0) {
            // The file ends before the length announced: it shrank while it was sent. What is
            // queued shares the file's pages and may already read as zeros past the new end.
            reset_ = true;
        } else if (error == EPIPE) {
            dropBrokenPipeSignal();
        }
        failed_ = true;  // also when the client is gone, or the send time-out passed
        fileLeft_ = 0;
        file_.reset();
        return false;
    }
    file_.reset();
    return true;
}

void HttpConnection::blockBrokenPipeSignal() {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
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
        if (left.count() <= 0 || !waitFor(fd_, POLLIN, left)) {
            return;
        }
        char drop[4096];
        ssize_t got = recv(fd_, drop, sizeof drop, 0);
        if (got < 0 && (errno == EINTR || isWouldBlock(errno))) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        drained += static_cast<size_t>(got);
    }
}

const std::string& HttpConnection::remoteAddress() {
    if (remoteAddressKnown_) {
        return remoteAddress_;
    }
    remoteAddressKnown_ = true;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return remoteAddress_;
    }
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text,
                  sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text,
                  sizeof text);
    }
    remoteAddress_ = text;
    return remoteAddress_;
}

}  // namespace plxprot
