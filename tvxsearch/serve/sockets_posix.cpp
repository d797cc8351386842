/*
 * Opens the server's listening socket, works out how many connections fit under the process's file
 * limit, and reads from a client without blocking. The three functions share no state: failures
 * come back as return values, and only listeningSocket also fills in a message. The listening
 * descriptor belongs to the caller, who has to close it.
 */
#include "tvxsearch/serve/sockets.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tvxsearch::serve {

namespace {

// Files the process keeps for itself beside its connections.
constexpr rlim_t kReservedFiles = 128;

}  // namespace

int listeningSocket(const std::string& host, int port, int& boundPort, std::string& error) {
    std::string name = host;
    // getaddrinfo takes an IPv6 address without its brackets, so "[::1]" becomes "::1". The size
    // check leaves "[]" as it is; stripped, it would be the empty name, which AI_PASSIVE turns
    // into the wildcard address.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.empty() ? nullptr : name.c_str(), service.c_str(), &hints, &found) != 0) {
        error = "cannot listen on " + host + ":" + service + ": no such address";
        return -1;
    }
    int listening = -1;
    int lastError = 0;
    for (addrinfo* address = found; address != nullptr && listening < 0;
         address = address->ai_next) {
        const int fd =
            socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                   address->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, address->ai_addr, address->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
            // errno is saved before close, which may overwrite it.
            lastError = errno;
            close(fd);
            continue;
        }
        listening = fd;
    }
    freeaddrinfo(found);
    if (listening < 0) {
        error = "cannot listen on " + host + ":" + service +
                (lastError != 0 ? std::string(": ") + std::strerror(lastError) : "");
        return -1;
    }
    // With port 0 the system chose the port at bind, so it is read back from the socket, in
    // network byte order.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listening, reinterpret_cast<sockaddr*>(&bound), &length);
    boundPort =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    return listening;
}

size_t connectionRoom(size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return std::min<size_t>(wanted, 256);
    }
    const rlim_t goal = std::min<rlim_t>(limit.rlim_max, 8192);
    if (limit.rlim_cur < goal) {
        rlimit raised = limit;
        raised.rlim_cur = goal;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    // A limit of 1024 leaves 1024 - 128 = 896 connections; at 256 or below half is kept, so 200
    // leaves 100.
    const rlim_t room =
        limit.rlim_cur > 2 * kReservedFiles ? limit.rlim_cur - kReservedFiles : limit.rlim_cur / 2;
    return std::max<size_t>(1, std::min<size_t>(wanted, static_cast<size_t>(room)));
}

ssize_t receiveNow(int fd, char* buffer, size_t size) {
    while (true) {
        const ssize_t got = recv(fd, buffer, size, MSG_DONTWAIT);
        if (got > 0) {
            return got;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 from recv is the end of the stream and becomes -1, so `size` must not be
        // 0.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

}  // namespace tvxsearch::serve
