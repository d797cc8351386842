#include "plxprot/plxprot.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plxprot/cgiprocess.h"
#include "plxprot/collectionserver.h"
#include "plxprot/requestlog.h"
#include "plxprot/requestsecret.h"

namespace {

// The one server of the process and the texts handed out for it. Created on first use and
// never destroyed, so that a program that exits without plxEnd does not destroy a running
// server under its threads.
struct ServerState {
    std::mutex mutex;
    std::unique_ptr<plxprot::CollectionServer> server;
    std::string host;
    std::string secret;
    unsigned long long maxBodySize = 0;  // 0: the server's default
    bool exitGuarded = false;
};

ServerState& serverState() {
    static ServerState* state = new ServerState;
    return *state;
}

// "a\0b\0\0" => {"a", "b"}; the standard four names when `list` is null.
std::vector<std::string> defaultDocumentNames(const char* list) {
    if (list == nullptr) {
        return {"default.htm", "default.html", "index.htm", "index.html"};
    }
    std::vector<std::string> names;
    for (const char* name = list; *name != '\0'; name += names.back().size() + 1) {
        names.emplace_back(name);
    }
    return names;
}

void endProgramsAtExit() {
    plxprot::CgiProcess::endAllRunning();
}

// Installed with SA_RESETHAND: the signal's default action is back once the programs are
// ended, and the signal raised again takes it.
void endProgramsAndTakeSignal(int signal) {
    const int saved = errno;
    plxprot::CgiProcess::endAllRunning();
    raise(signal);
    errno = saved;
}

// Ends running programs when the process ends: at a normal exit, and on the stop signals that
// the program has not taken for itself.
void guardProcessEnd() {
    std::atexit(endProgramsAtExit);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
            current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = endProgramsAndTakeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

extern "C" void plxStart(PlxStartupInfo* info) {
    try {
        if (info == nullptr) {
            return;
        }
        ServerState& state = serverState();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.server) {
            info->host = state.host.c_str();
            return;
        }
        if (info->rootFolder == nullptr || info->rootFolder[0] == '\0') {
            plxprot::RequestLog::write("plxProt: not started: no data folder");
            return;
        }
        plxprot::CollectionServer::Options options;
        options.dataFolder = info->rootFolder;
        options.defaultDocuments = defaultDocumentNames(info->defaultDocuments);
        if (state.maxBodySize != 0) {
            options.maxBodySize = state.maxBodySize;
        }
        if (!plxprot::makeRequestSecret(options.secret)) {
            plxprot::RequestLog::write("plxProt: not started: no random source for the secret");
            return;
        }
        std::string secret = options.secret;
        auto server = std::make_unique<plxprot::CollectionServer>(std::move(options));
        std::string error;
        if (!server->start(error)) {
            plxprot::RequestLog::write("plxProt: not started: " + error);
            return;
        }
        state.host = "127.0.0.1:" + std::to_string(server->port());
        state.secret = std::move(secret);
        state.server = std::move(server);
        if (!state.exitGuarded) {
            guardProcessEnd();
            state.exitGuarded = true;
        }
        info->host = state.host.c_str();
        plxprot::RequestLog::write("plxProt: serving " + std::string(info->rootFolder) +
                                   " at http://" + state.host + "/");
    } catch (...) {
        // Nothing leaves a C function; a server that did not start simply does not answer.
    }
}

extern "C" void plxEnd(PlxStartupInfo* /*info*/) {
    try {
        ServerState& state = serverState();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.server) {
            return;
        }
        state.server->stop();
        state.server.reset();
        state.host.clear();
        state.secret.clear();
        plxprot::RequestLog::write("plxProt: stopped");
    } catch (...) {
    }
}

extern "C" void plxSetMaxRequestBody(unsigned long long bytes) {
    try {
        ServerState& state = serverState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.maxBodySize = bytes;
    } catch (...) {
    }
}

extern "C" void plxEndPrograms(void) {
    plxprot::CgiProcess::endAllRunning();
}

extern "C" void plxSetDebugLogging(int enable) {
    plxprot::RequestLog::setEnabled(enable != 0);
}

extern "C" void plxSetLogWriter(void (*writer)(const char* line)) {
    plxprot::RequestLog::setWriter(writer);
}

extern "C" void plxSetStatusObserver(void (*observer)(const char* target, int status)) {
    plxprot::RequestLog::setStatusObserver(observer);
}

extern "C" const char* plxRequestSecret(void) {
    try {
        ServerState& state = serverState();
        std::lock_guard<std::mutex> lock(state.mutex);
        return state.server ? state.secret.c_str() : nullptr;
    } catch (...) {
        return nullptr;
    }
}
