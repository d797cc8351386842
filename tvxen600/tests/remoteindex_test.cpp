// Indexes served by Xapian's remote server (xapian-tcpsrv) searched beside and instead of
// local ones: the merged list equals that of one index of all the documents.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "engine/indexjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::Server;

// A port nobody listens on now (the kernel's choice of a free one).
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves sin_port at 0, which asks bind to pick a free port; getsockname
    // then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A completed connect shows that something listens on the port. The connection is closed at once
// and carries no data.
bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// xapian-tcpsrv serving one index folder on 127.0.0.1 for the life of the object.
class RemoteServer {
public:
    // The port is chosen before the fork, so parent and child hold the same number.
    explicit RemoteServer(const std::string& index) : port_(freePort()) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // A group of its own: on SIGTERM the server ends its whole process group.
            ::setpgid(0, 0);
            // execlp returns only when the program cannot be run; _exit then ends the child
            // without going on to run the tests a second time.
            const std::string port = std::to_string(port_);
            ::execlp("xapian-tcpsrv", "xapian-tcpsrv", "--interface", "127.0.0.1", "--port",
                     port.c_str(), "--quiet", index.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The server needs a moment to open its port. It is asked up to 200 times, 25 ms apart, so
        // the wait ends after about five seconds; a server already up costs no sleep.
        for (int i = 0; i < 200 && !listening(port_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // A child whose exec failed ends up here as well, since its port never opens. ADD_FAILURE
        // records the failure without returning, which a constructor allows; the ASSERT macros
        // return a value and do not compile there.
        if (!listening(port_)) {
            ADD_FAILURE() << "xapian-tcpsrv did not start on port " << port_
                          << " (bash scripts/deps test installs it, package xapian-tools)";
        }
    }
    ~RemoteServer() {
        // A failed fork leaves -1, which negated would name process 1. For a real child the
        // negative number signals the whole group made by setpgid, and waitpid reaps the child
        // before the destructor returns.
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::string Address() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

private:
    int port_;
    pid_t pid_ = -1;
};

// names[i] and hits[i] belong to the same document, in the order of the results list.
struct Listing {
    std::vector<std::string> names;
    std::vector<std::string> hits;
    std::string error;
};

Listing searchIn(Server& server, const std::string& indexes, const std::string& request) {
    auto job = server.NewSearchJob();
    // One string names all the indexes, one to a line; a path may stand in quotes.
    job->SetIndexesToSearch(indexes);
    job->SetRequest(request);
    job->Execute();
    Listing listing;
    listing.error = job->Errors().Item(0);
    auto results = job->Results();
    for (int i = 0; i < results->Count(); ++i) {
        // GetNthDoc makes document i the current one, which DocName and DocHits then read.
        results->GetNthDoc(i);
        listing.names.push_back(results->DocName());
        listing.hits.push_back(results->DocHits());
    }
    return listing;
}

class RemoteIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* words[] = {"granite", "basalt", "marble", "slate", "quartz"};
        // Document i holds i + 1 pairs of a rock and "stone", starting at words[i % 5]: document 1
        // is "basalt stone marble stone". Lengths and word counts therefore differ between
        // documents, and "stone" is in all ten.
        for (int i = 0; i < 10; ++i) {
            std::string text;
            for (int j = 0; j <= i; ++j) {
                text += std::string(words[(i + j) % 5]) + " stone ";
            }
            folder.Write((i < 5 ? "first/" : "second/") + std::to_string(i) + ".txt", text);
        }
        Index("whole", {"first", "second"});
        Index("half1", {"first"});
        Index("half2", {"second"});
    }

    void Index(const std::string& name, const std::vector<std::string>& parts) {
        for (size_t i = 0; i < parts.size(); ++i) {
            auto job = server.NewIndexJob();
            job->SetIndexPath(folder.Path(name));
            // Only the first part creates the index; later parts are added to it, so "whole" ends
            // up with both folders.
            job->SetActionCreate(i == 0);
            job->SetActionAdd(true);
            job->SetToAddDir(folder.Path(parts[i]));
            job->Execute();
            ASSERT_EQ(job->Errors().Count(), 0) << job->Errors().Item(0);
        }
    }

    // Declared before the server, so it is destroyed after it.
    TempFolder folder;
    Server server;
};

TEST_F(RemoteIndexTest, TwoServedHalvesAnswerAsTheWholeIndex) {
    RemoteServer first(folder.Path("half1"));
    RemoteServer second(folder.Path("half2"));
    for (const char* request : {"granite", "stone", "marble or quartz", "slate and basalt",
                                "\"granite stone\"", "qua*"}) {
        const Listing whole = searchIn(server, folder.Path("whole"), request);
        const Listing remote = searchIn(server, first.Address() + "\n" + second.Address(), request);
        const Listing mixed =
            searchIn(server, first.Address() + "\n\"" + folder.Path("half2") + "\"", request);
        // Without this, lists that are all empty would pass as equal.
        EXPECT_FALSE(whole.names.empty()) << request;
        EXPECT_EQ(remote.names, whole.names) << request << ": " << remote.error;
        EXPECT_EQ(remote.hits, whole.hits) << request;
        EXPECT_EQ(mixed.names, whole.names) << request << ": " << mixed.error;
    }
}

TEST_F(RemoteIndexTest, AnAddressWithNoServerOrNoPortIsAnError) {
    // In turn: a port without a listener, an address without a port, and one without a host. Each
    // must give no documents and an error that repeats the address as it was written.
    for (const std::string& address : {"tcp://127.0.0.1:" + std::to_string(freePort()),
                                       std::string("tcp://127.0.0.1"), std::string("tcp://:80")}) {
        const Listing listing = searchIn(server, address, "granite");
        EXPECT_TRUE(listing.names.empty()) << address;
        EXPECT_NE(listing.error.find("Unable to open index " + address), std::string::npos)
            << listing.error;
    }
}

}  // namespace
