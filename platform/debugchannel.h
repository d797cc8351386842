// The debugger channel: diagnostic text for a developer watching the program.
//
// On Linux the text goes to standard error, and only while the environment variable
// TOLVENIX_DEBUG_OUTPUT is set to a value other than "" or "0"; it is looked up on every call,
// so a program may switch the channel at run time. The text is written as given (no line end
// is added) in one write(2), so texts of concurrent threads do not mix below PIPE_BUF bytes.
#pragma once

#include <string_view>

namespace platform {

// True while TOLVENIX_DEBUG_OUTPUT switches the channel on.
bool debugChannelEnabled();

// Writes `text` to standard error when the channel is on; otherwise does nothing.
void debugOutput(std::string_view text);

}  // namespace platform
