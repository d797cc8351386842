/*
 * Checks the text of journal entries and their delivery to a socket. The parameterized test
 * compares journalEntry with literal bytes; the later tests then use journalEntry itself to build
 * what they expect FakeJournal to have received. The last test drives the debugger channel, whose
 * target depends on the program name set by sendDebugOutputToJournal and on two environment
 * variables, so its steps must run in the order given.
 */
#include "platform/systemdjournal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/debugchannel.h"
#include "platform/tests/fakejournal.h"

namespace platform {
namespace {

using platformtest::FakeJournal;
using namespace std::string_literals;

struct EntryCase {
    const char* name;
    std::string message;
    std::string entry;  // after the PRIORITY and SYSLOG_IDENTIFIER fields
};

// GoogleTest calls this to show a parameter, so a failure names the case instead of dumping its
// strings.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

class JournalEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(JournalEntryTest, FieldsOfOneEntry) {
    EXPECT_EQ(journalEntry("plexor", GetParam().message),
              "PRIORITY=7\nSYSLOG_IDENTIFIER=plexor\n" + GetParam().entry);
}

// One final line end is dropped, whether "\n" or "\r\n". A line feed that remains inside forces
// the sized form: "one\ntwo\n" becomes "one\ntwo", 7 bytes, so the length is 07 followed by seven
// zero bytes, lowest byte first. The s suffix keeps those zeros in the string. A message 10
// characters over the limit loses exactly those 10.
const EntryCase kEntries[] = {
    {"PlainLine", "Log name: /tmp/x.log", "MESSAGE=Log name: /tmp/x.log\n"},
    {"FinalLineEndDropped", "<GetHomePage>\r\n", "MESSAGE=<GetHomePage>\n"},
    {"Empty", "", "MESSAGE=\n"},
    {"LineFeedInsideTakesTheSizedForm", "one\ntwo\n",
     "MESSAGE\n"s + "\x07\0\0\0\0\0\0\0"s + "one\ntwo\n"},
    {"LongMessageCut", std::string(kJournalMessageLimit + 10, 'x'),
     "MESSAGE=" + std::string(kJournalMessageLimit, 'x') + "\n"},
};

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Messages, JournalEntryTest, testing::ValuesIn(kEntries),
                         [](const testing::TestParamInfo<EntryCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(SystemdJournal, SendsOneDatagramPerEntry) {
    FakeJournal journal;
    ASSERT_TRUE(journal.Listening()) << "no socket at " << journal.SocketPath();
    EXPECT_EQ(sendToJournal(journal.SocketPath(), "plexor", "first\n"), JournalStatus::kSent);
    EXPECT_EQ(sendToJournal(journal.SocketPath(), "plexor", "second"), JournalStatus::kSent);
    // "first" was sent with a line end and "second" without; both arrive as entries of the same
    // form.
    EXPECT_EQ(journal.Take(), (std::vector<std::string>{journalEntry("plexor", "first"),
                                                        journalEntry("plexor", "second")}));
}

// More entries than a datagram queue holds (net.unix.max_dgram_qlen, often 10) wait for room
// instead of being lost.
TEST(SystemdJournal, NoEntryIsLostWhileTheJournalCatchesUp) {
    FakeJournal journal;
    ASSERT_TRUE(journal.Listening()) << "no socket at " << journal.SocketPath();
    std::vector<std::string> sent;
    // Each send must report success, and the final comparison also demands that the order is kept.
    for (int i = 0; i < 200; ++i) {
        sent.push_back(journalEntry("plexor", "line " + std::to_string(i)));
        ASSERT_EQ(sendToJournal(journal.SocketPath(), "plexor", "line " + std::to_string(i)),
                  JournalStatus::kSent);
    }
    EXPECT_EQ(journal.Take(), sent);
}

TEST(SystemdJournal, WithoutAJournalNothingIsSent) {
    FakeJournal journal;
    const std::string missing = journal.SocketPath() + ".missing";
    EXPECT_EQ(sendToJournal(missing, "plexor", "text"), JournalStatus::kNoJournal);
    EXPECT_EQ(sendToJournal("", "plexor", "text"), JournalStatus::kNoJournal);
    // 200 characters do not fit into the path of a Unix socket address on Linux, which has 108
    // bytes.
    EXPECT_EQ(sendToJournal(std::string(200, 'x'), "plexor", "text"), JournalStatus::kNoJournal);
}

// A program named for the journal sends its debugger text there unless standard error is
// switched on; without a name nothing goes to the journal.
TEST(SystemdJournal, DebuggerChannelUsesTheJournalOfANamedProgram) {
    FakeJournal journal;
    ASSERT_TRUE(journal.Listening()) << "no socket at " << journal.SocketPath();
    ::setenv("TOLVENIX_JOURNAL_SOCKET", journal.SocketPath().c_str(), 1);
    ::unsetenv("TOLVENIX_DEBUG_OUTPUT");

    // The channel starts without a program name, so text is dropped although the socket is
    // listening.
    EXPECT_FALSE(debugChannelEnabled());
    debugOutput("before\n");
    EXPECT_TRUE(journal.Take().empty());

    sendDebugOutputToJournal("plexor");
    EXPECT_TRUE(debugChannelEnabled());
    debugOutput("Log name: /tmp/x.log\n");
    EXPECT_EQ(journal.Take(),
              std::vector<std::string>{journalEntry("plexor", "Log name: /tmp/x.log")});

    ::setenv("TOLVENIX_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    debugOutput("to standard error\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to standard error\n");
    EXPECT_TRUE(journal.Take().empty());

    ::unsetenv("TOLVENIX_DEBUG_OUTPUT");
    // An empty name switches the journal off again, which also leaves the channel for later tests
    // as this one found it.
    sendDebugOutputToJournal("");
    EXPECT_FALSE(debugChannelEnabled());
    debugOutput("after\n");
    EXPECT_TRUE(journal.Take().empty());
    ::unsetenv("TOLVENIX_JOURNAL_SOCKET");
}

}  // namespace
}  // namespace platform
