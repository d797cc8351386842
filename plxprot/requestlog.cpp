/*
 * Passes log lines and answer statuses to callbacks held in process-wide atomics, so they can be
 * exchanged while server threads are running.
 */
#include "plxprot/requestlog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plxprot {

namespace {

std::atomic<bool> gEnabled{false};
std::atomic<RequestLog::Writer> gWriter{nullptr};
std::atomic<RequestLog::StatusObserver> gStatusObserver{nullptr};

std::mutex& writeMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void RequestLog::setEnabled(bool enabled) {
    gEnabled.store(enabled);
}

bool RequestLog::enabled() {
    // Relaxed order is enough because the flag guards no other data.
    return gEnabled.load(std::memory_order_relaxed);
}

void RequestLog::setWriter(Writer writer) {
    gWriter.store(writer);
}

void RequestLog::write(const std::string& line) {
    if (!enabled()) {
        return;
    }
    try {
        std::lock_guard<std::mutex> lock(writeMutex());
        // Loaded under the lock, but setWriter does not take that lock, so a replaced writer may
        // still be finishing a call after setWriter has returned.
        Writer writer = gWriter.load();
        if (writer != nullptr) {
            writer(line.c_str());
        } else if (std::getenv("TOLVENIX_DEBUG_OUTPUT") != nullptr) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    } catch (...) {
        // A log line is never worth a failed request.
    }
}

void RequestLog::setStatusObserver(StatusObserver observer) {
    gStatusObserver.store(observer);
}

void RequestLog::reportStatus(const std::string& target, int status) {
    // One load serves both the test and the call, so a concurrent reset to null cannot fall
    // between them.
    StatusObserver observer = gStatusObserver.load();
    if (observer != nullptr) {
        observer(target.c_str(), status);
    }
}

}  // namespace plxprot
