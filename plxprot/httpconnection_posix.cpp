#include "plxprot/httpconnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/asciitext.h"
#include "plxprot/httpmessage.h"

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;

// Output is gathered up to this size; a larger write goes out on its own.
constexpr size_t kOutputLimit = 64 * 1024;
// How often an idle connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};
// A chunk-size line or a trailer field longer than this ends the request as malformed.
constexpr size_t kChunkLineLimit = 1024;
// The trailer fields of a chunked body, together.
constexpr size_t kTrailerLimit = 8 * 1024;
// What a refused client may still send before its connection is closed on it.
constexpr size_t kRefusalDrainLimit = 1024 * 1024;
constexpr std::chrono::milliseconds kRefusalDrainTime{1000};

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
    flush();
    shutdown(fd_, SHUT_RDWR);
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
        size_t skip = 0;
        size_t end = findHeaderBlockEnd(head, searchFrom, skip);
        size_t firstLineEnd = head.find('\n');
        if ((firstLineEnd == std::string::npos ? head.size() : firstLineEnd) > limits.requestLine) {
            return HeadResult::RequestLineTooLong;
        }
        if (end != std::string::npos) {
            // Give back what follows the empty line: the body or the next request.
            const size_t after = head.size() - (end + skip);
            if (end > limits.head) {
                return HeadResult::HeadTooLarge;
            }
            inputStart_ = inputEnd_ - after;
            head.resize(end);
            return HeadResult::Ok;
        }
        if (head.size() > limits.head) {
            return HeadResult::HeadTooLarge;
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

bool HttpConnection::readLine(std::string& line, size_t limit) {
    line.clear();
    while (true) {
        if (!fill()) {
            return false;
        }
        const char* start = input_ + inputStart_;
        const char* end =
            static_cast<const char*>(std::memchr(start, '\n', inputEnd_ - inputStart_));
        size_t count = end == nullptr ? inputEnd_ - inputStart_ : static_cast<size_t>(end - start);
        if (line.size() + count > limit) {
            return false;
        }
        line.append(start, count);
        inputStart_ += count;
        if (end != nullptr) {
            ++inputStart_;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
    }
}

HttpConnection::BodyResult HttpConnection::readChunkedBody(uint64_t limit, std::string& body) {
    body.clear();
    std::string line;
    while (true) {
        if (!readLine(line, kChunkLineLimit)) {
            return BodyResult::Malformed;
        }
        std::string_view digits = line;
        digits = digits.substr(0, digits.find(';'));  // chunk extensions are ignored
        digits = platform::ascii::trim(digits, platform::ascii::isSpaceOrTab);
        if (digits.empty() || digits.size() > 15) {
            return BodyResult::Malformed;
        }
        uint64_t size = 0;
        for (char c : digits) {
            int value = platform::ascii::hexDigitValue(c);
            if (value < 0) {
                return BodyResult::Malformed;
            }
            size = size * 16 + static_cast<uint64_t>(value);
        }
        if (size == 0) {
            break;
        }
        if (size > limit - body.size()) {
            return BodyResult::TooLarge;
        }
        std::string chunk;
        if (readBody(size, chunk) != BodyResult::Ok) {
            return BodyResult::Failed;
        }
        body += chunk;
        if (!readLine(line, kChunkLineLimit) || !line.empty()) {
            return BodyResult::Malformed;
        }
    }
    size_t trailer = 0;
    do {
        if (!readLine(line, kChunkLineLimit)) {
            return BodyResult::Malformed;
        }
        trailer += line.size();
        if (trailer > kTrailerLimit) {
            return BodyResult::Malformed;
        }
    } while (!line.empty());
    return BodyResult::Ok;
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

bool HttpConnection::sendAll(const char* data, size_t size) {
    while (size > 0 && !failed_) {
        ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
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
