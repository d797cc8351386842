/*
 * Checks that debugOutput writes to standard error only when the environment variable switches it
 * on, and that it passes the text through unchanged. Both tests go through captured, which sets
 * the variable, puts a pipe in place of standard error for one call and then restores both.
 */
#include "platform/debugchannel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

// What debugOutput writes to standard error, caught through a pipe.
std::string captured(const char* setting, const std::string& text) {
    if (setting) {
        ::setenv("TOLVENIX_DEBUG_OUTPUT", setting, 1);
    } else {
        ::unsetenv("TOLVENIX_DEBUG_OUTPUT");
    }
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    // Nothing reads the pipe until this call returns, so the text has to fit in the pipe's buffer.
    debugOutput(text);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string out;
    char buffer[256];
    // The loop ends because no write end is left: one was closed above, and restoring standard
    // error closed the other. With one still open, read would block.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fds[0]);
    ::unsetenv("TOLVENIX_DEBUG_OUTPUT");
    return out;
}

TEST(DebugChannel, WritesOnlyWhileSwitchedOn) {
    // Unset, empty and "0" mean off; a word such as "yes" switches it on as "1" does.
    const struct {
        const char* setting;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        EXPECT_EQ(captured(c.setting, "Line one\n"), c.on ? "Line one\n" : "");
    }
}

TEST(DebugChannel, TextGoesOutAsGiven) {
    std::string text = "no line end, \t tabs and a NUL ";
    // The NUL is appended separately because building the string from a literal would stop at it.
    text.push_back('\0');
    EXPECT_EQ(captured("1", text), text);
}

}  // namespace
}  // namespace platform
