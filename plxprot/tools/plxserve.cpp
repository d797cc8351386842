// plxserve: serves a collection's data folder with the local collection server until SIGTERM
// or SIGINT, for the benchmark and for trying a collection by hand.
//
//   plxserve DATA-FOLDER [--log] [--until-input-ends]
//
// Prints "port PORT" and "secret SECRET" on two lines, then waits. Requests must carry the
// header "X-Plx-Secret: SECRET" and a Host of localhost or 127.0.0.1. --log writes a line per
// request to standard error. --until-input-ends serves until standard input ends and then
// returns from main without stopping the server, leaving the stop signals at their default
// action: it ends as a program that never calls plxEnd does.
#include <signal.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plxprot/plxprot.h"

namespace {

void writeToStandardError(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

}  // namespace

int main(int argc, char** argv) {
    bool log = false;
    bool untilInputEnds = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0) {
            log = true;
        } else if (std::strcmp(argv[i], "--until-input-ends") == 0) {
            untilInputEnds = true;
        } else {
            argc = 0;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: plxserve DATA-FOLDER [--log] [--until-input-ends]\n");
        return 2;
    }
    // Block the stop signals before any server thread exists, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    if (!untilInputEnds) {
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    }

    plxSetLogWriter(writeToStandardError);
    plxSetDebugLogging(log ? 1 : 0);
    static const char kDefaultDocuments[] = "default.htm\0default.html\0index.htm\0index.html\0";
    PlxStartupInfo info{argv[1], kDefaultDocuments, "http://", "localhost"};
    plxStart(&info);
    const char* secret = plxRequestSecret();
    if (secret == nullptr) {
        std::fprintf(stderr, "plxserve: the server did not start on %s\n", argv[1]);
        return 1;
    }
    std::string host = info.host;
    std::printf("port %s\nsecret %s\n", host.substr(host.find(':') + 1).c_str(), secret);
    std::fflush(stdout);

    if (untilInputEnds) {
        char buffer[256];
        while (read(0, buffer, sizeof buffer) > 0) {
        }
        return 0;
    }
    int signal = 0;
    sigwait(&stopSignals, &signal);
    plxEnd(&info);
    return 0;
}
