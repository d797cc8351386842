// A stand-in for the systemd journal in tests: a datagram socket bound in a temporary folder
// that keeps what is sent to it. Local datagrams arrive when sendto returns, so Take() needs no
// waiting.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport/tempfolder.h"

namespace platformtest {

class FakeJournal {
public:
    FakeJournal() : path_((folder_ / "journal.socket").string()) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.c_str(), path_.size());
        bound_ = fd_ >= 0 && path_.size() < sizeof address.sun_path &&
                 ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~FakeJournal() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FakeJournal(const FakeJournal&) = delete;
    FakeJournal& operator=(const FakeJournal&) = delete;

    // False when the socket could not be made; the test must fail then.
    bool Listening() const { return bound_; }
    const std::string& SocketPath() const { return path_; }

    // The datagrams received so far, each whole.
    std::vector<std::string> Take() {
        std::vector<std::string> entries;
        std::string buffer(1 << 17, '\0');
        for (ssize_t n; (n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0;)
            entries.emplace_back(buffer.data(), static_cast<size_t>(n));
        return entries;
    }

private:
    testsupport::TempFolder folder_{"journal"};
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

}  // namespace platformtest
