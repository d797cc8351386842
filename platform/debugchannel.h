// The debugger channel: diagnostic text for a developer watching the program.
//
// On Linux the text goes to standard error while the environment variable
// TOLVENIX_DEBUG_OUTPUT is set to a value other than "" or "0"; it is looked up on every call,
// so a program may switch the channel at run time. The text is written as given (no line end
// is added) in one write(2), so texts of concurrent threads do not mix below PIPE_BUF bytes.
//
// A program may name itself for the systemd journal (sendDebugOutputToJournal): while
// TOLVENIX_DEBUG_OUTPUT does not switch standard error on, each text then becomes one journal
// entry of that program (systemdjournal.h), sent to the socket named by the environment
// variable TOLVENIX_JOURNAL_SOCKET when it is set (tests), else to the system's journal. Without
// a journal the text goes nowhere.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True while the channel takes text: TOLVENIX_DEBUG_OUTPUT switches standard error on, or the
// program sends its text to the journal.
bool debugChannelEnabled();

// Writes `text` to standard error, or to the journal, when the channel is on; otherwise does
// nothing.
void debugOutput(std::string_view text);

// From now on the program's debugger text goes to the journal under `identifier` ("plexor")
// whenever standard error is not switched on; an empty identifier stops that again.
void sendDebugOutputToJournal(const std::string& identifier);

}  // namespace platform
