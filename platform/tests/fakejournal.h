// A stand-in for the systemd journal in tests: a datagram socket bound in a temporary folder
// whose entries a thread of its own takes in as they come, so that a program sending many
// lines never waits on a full queue. Take() also collects what is still queued: a datagram is
// in the queue once sendto has returned.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/tempfolder.h"

namespace platformtest {

class FakeJournal {
public:
    FakeJournal() : path_((folder_ / "journal.socket").string()) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        bound_ = fd_ >= 0 && path_.size() < sizeof address.sun_path;
        if (bound_) {
            std::memcpy(address.sun_path, path_.c_str(), path_.size());
            bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        }
        if (bound_)
            reader_ = std::thread([this] { ReadUntilStopped(); });
    }
    ~FakeJournal() {
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    FakeJournal(const FakeJournal&) = delete;
    FakeJournal& operator=(const FakeJournal&) = delete;

    // False when the socket could not be made; the test must fail then.
    bool Listening() const { return bound_; }
    const std::string& SocketPath() const { return path_; }

    // The datagrams received since the last call, each whole, in the order sent.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(lock_);
        DrainLocked();
        std::vector<std::string> taken;
        taken.swap(entries_);
        return taken;
    }

private:
    void ReadUntilStopped() {
        while (!stop_) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, 50) > 0) {
                std::lock_guard<std::mutex> guard(lock_);
                DrainLocked();
            }
        }
    }
    void DrainLocked() {
        std::string buffer(1 << 17, '\0');
        for (ssize_t n; (n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0;)
            entries_.emplace_back(buffer.data(), static_cast<size_t>(n));
    }

    testsupport::TempFolder folder_{"journal"};
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
    std::mutex lock_;
    std::vector<std::string> entries_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace platformtest
