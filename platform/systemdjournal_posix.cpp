/*
 * Builds one journal entry as a byte string and sends it as a single datagram. sendToJournal()
 * checks the path first, then lets journalEntry() trim and limit the message and lay out the
 * fields. The errno of a failed send decides between an absent journal and a failure.
 */
#include "platform/systemdjournal.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>

#include "platform/scopedfd.h"

namespace platform {

namespace {

// The length form lets a value hold line feeds without starting a new field. A value of 300 bytes
// (0x12c) has the length bytes 2c 01 and six zeros. Both forms end in a line feed that the length
// does not count.
void appendField(std::string& entry, std::string_view name, std::string_view value) {
    entry.append(name);
    if (value.find('\n') == std::string_view::npos) {
        entry.push_back('=');
        entry.append(value);
    } else {
        entry.push_back('\n');
        uint64_t size = value.size();
        for (int i = 0; i < 8; ++i, size >>= 8)
            entry.push_back(static_cast<char>(size & 0xff));
        entry.append(value);
    }
    entry.push_back('\n');
}

}  // namespace

std::string journalEntry(std::string_view identifier, std::string_view message) {
    // The whole run of trailing CR and LF goes, before the limit is applied, so these bytes do not
    // use up any of it.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.remove_suffix(1);
    if (message.size() > kJournalMessageLimit)
        message = message.substr(0, kJournalMessageLimit);
    std::string entry;
    appendField(entry, "PRIORITY", "7");
    appendField(entry, "SYSLOG_IDENTIFIER", identifier);
    appendField(entry, "MESSAGE", message);
    return entry;
}

JournalStatus sendToJournal(const std::string& socketPath, std::string_view identifier,
                            std::string_view message) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path would leave no room for the closing zero, which comes from the
    // zeroed address.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return JournalStatus::kNoJournal;
    memcpy(address.sun_path, socketPath.data(), socketPath.size());

    // A blocking socket, as the journal's own library uses: a busy journal slows the program
    // down rather than losing its lines.
    ScopedFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return JournalStatus::kFailed;
    const std::string entry = journalEntry(identifier, message);
    ssize_t sent;
    do {
        // An interrupted send has queued nothing, so the same datagram can be sent again without
        // doubling the entry.
        sent = ::sendto(socket.get(), entry.data(), entry.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(entry.size()))
        return JournalStatus::kSent;
    // ECONNREFUSED means the socket file exists but nobody listens on it; the other two mean that
    // the path does not lead to a file.
    if (sent < 0 && (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR))
        return JournalStatus::kNoJournal;
    return JournalStatus::kFailed;
}

}  // namespace platform
