// The systemd journal, written through its native protocol without libsystemd: one datagram
// per entry to the journal's Unix socket, each field a line "NAME=value"; a value that holds a
// line feed is written as the name, a line feed, its length as 64-bit little-endian and its
// bytes. Entries carry PRIORITY=7 (debug), the program's SYSLOG_IDENTIFIER and the MESSAGE.
//   journalEntry("plexor", "Log name: /tmp/x.log\n")
//     => "PRIORITY=7\nSYSLOG_IDENTIFIER=plexor\nMESSAGE=Log name: /tmp/x.log\n"
// The message loses its final line end; a longer one than kJournalMessageLimit bytes is cut
// there. A system without the journal (no socket at the path) gets nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Where the journal takes native entries.
inline constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

// The longest message an entry carries, in bytes.
inline constexpr size_t kJournalMessageLimit = 16384;

enum class JournalStatus {
    kSent,
    kNoJournal,  // nothing listens at the socket path
    kFailed,     // the socket could not be made or the datagram was refused
};

// The datagram of one entry (see above).
std::string journalEntry(std::string_view identifier, std::string_view message);

// Sends one entry to the journal listening at `socketPath`; waits while the journal's queue is
// full, as the journal's own library does.
JournalStatus sendToJournal(const std::string& socketPath, std::string_view identifier,
                            std::string_view message);

}  // namespace platform
