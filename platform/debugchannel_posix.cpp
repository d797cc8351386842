#include "platform/debugchannel.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

#include "platform/systemdjournal.h"

namespace platform {

namespace {

bool standardErrorSwitchedOn() {
    const char* value = ::getenv("TOLVENIX_DEBUG_OUTPUT");
    return value && *value && ::strcmp(value, "0") != 0;
}

// The program's name in the journal; empty while its text does not go there.
std::mutex& journalLock() {
    static std::mutex* lock = new std::mutex;  // never destroyed: static logs write at exit
    return *lock;
}
std::string& journalIdentifier() {
    static std::string* identifier = new std::string;
    return *identifier;
}

std::string journalIdentifierNow() {
    std::lock_guard<std::mutex> guard(journalLock());
    return journalIdentifier();
}

void writeToStandardError(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // nowhere to report a failing debug channel
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

bool debugChannelEnabled() {
    return standardErrorSwitchedOn() || !journalIdentifierNow().empty();
}

void debugOutput(std::string_view text) {
    if (standardErrorSwitchedOn()) {
        writeToStandardError(text);
        return;
    }
    const std::string identifier = journalIdentifierNow();
    if (identifier.empty())
        return;
    const char* socket = ::getenv("TOLVENIX_JOURNAL_SOCKET");
    // A journal that is missing or refuses the entry has nowhere to report to either.
    sendToJournal(socket && *socket ? socket : kJournalSocket, identifier, text);
}

void sendDebugOutputToJournal(const std::string& identifier) {
    std::lock_guard<std::mutex> guard(journalLock());
    journalIdentifier() = identifier;
}

}  // namespace platform
