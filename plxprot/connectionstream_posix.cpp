/*
 * Puts two buffers between the HTTP library and the socket: read() hands out bytes from input_ and
 * calls recv only when it is empty, while write() gathers bytes in output_ until flush() or the
 * size limit sends them. The first failed send sets failed_, after which nothing more is sent and
 * writes are refused. The owner must call flush() after a response, or its last bytes may stay
 * here; waitForRequest() does so itself when nothing is buffered to read.
 */
#include "plxprot/connectionstream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace plxprot {

namespace {

// Output is gathered up to this size; a larger write goes out on its own.
constexpr size_t kOutputLimit = 64 * 1024;
// How often an idle connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};

void describe(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// A closed or broken connection also counts as readable, so that the read that follows reports it.
bool waitReadable(socket_t sock, std::chrono::milliseconds timeout) {
    pollfd entry{sock, POLLIN, 0};
    int ready;
    do {
        ready = poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

ConnectionStream::ConnectionStream(socket_t sock, std::chrono::milliseconds readTimeout)
    : sock_(sock), readTimeout_(readTimeout) {}

bool ConnectionStream::is_readable() const {
    // Bytes already in input_ are looked at first, since the kernel no longer has them and poll
    // would wait for others.
    return inputStart_ < inputEnd_ || waitReadable(sock_, readTimeout_);
}

bool ConnectionStream::is_writable() const {
    return !failed_;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (inputStart_ == inputEnd_) {
        if (!flush()) {
            return -1;
        }
        ssize_t got;
        do {
            got = recv(sock_, input_, sizeof input_, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            return got;  // 0 at the end of the stream; -1 also on the receive time-out
        }
        inputStart_ = 0;
        inputEnd_ = static_cast<size_t>(got);
    }
    // Gives at most what is buffered and does not wait to fill `size`: after a recv of 500 bytes,
    // a read of 200 returns 200, and the next one of 4096 returns the other 300.
    size_t count = inputEnd_ - inputStart_ < size ? inputEnd_ - inputStart_ : size;
    std::memcpy(ptr, input_ + inputStart_, count);
    inputStart_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (failed_) {
        return -1;
    }
    // Earlier output goes first to keep the bytes in order. With 60 KB gathered, a write of 10 KB
    // sends the 60 and keeps the 10; a write of 100 KB sends the 60 and then itself, uncopied. A
    // returned size can thus mean gathered, not sent.
    if (output_.size() + size > kOutputLimit) {
        if (!flush()) {
            return -1;
        }
        if (size > kOutputLimit) {
            return sendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
        }
    }
    output_.append(ptr, size);
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::flush() {
    if (output_.empty()) {
        return !failed_;
    }
    bool sent = sendAll(output_.data(), output_.size());
    // Cleared after a failure too: part of it may have left already, and this stream sends nothing
    // more.
    output_.clear();
    return sent;
}

bool ConnectionStream::sendAll(const char* data, size_t size) {
    while (size > 0 && !failed_) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE. One call may
        // take only part of the data, so the loop goes on with the rest.
        ssize_t sent = send(sock_, data, size, MSG_NOSIGNAL);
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

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    if (!addressesKnown_) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            describe(address, remoteIp_, remotePort_);
        }
        length = sizeof address;
        if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            describe(address, localIp_, localPort_);
        }
        // Set even when a lookup failed: the address then stays empty and the port -1, and the
        // kernel is not asked again.
        addressesKnown_ = true;
    }
    ip = remoteIp_;
    port = remotePort_;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    std::string remote;
    int remotePort;
    get_remote_ip_and_port(remote, remotePort);
    ip = localIp_;
    port = localPort_;
}

bool ConnectionStream::waitForRequest(std::chrono::milliseconds idle,
                                      const std::atomic<socket_t>& listening) {
    if (inputStart_ < inputEnd_) {
        return true;  // the next request came with the last one
    }
    if (!flush()) {
        return false;
    }
    auto deadline = std::chrono::steady_clock::now() + idle;
    while (listening != INVALID_SOCKET) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Waits in slices of at most 100 ms so that a change of `listening` is seen soon; with 30
        // ms left the slice is 30 ms.
        if (waitReadable(sock_, left < kStopCheck ? left : kStopCheck)) {
            return true;
        }
    }
    return false;
}

}  // namespace plxprot
