/*
 * Runs the diagnostic log against real files and checks what it writes, to which path, when it is
 * on, and what happens when its file is held, refused or full. The fixture gives a test its own
 * folder and $TMPDIR and requires that no log is current. Tests write through a log's methods or
 * through the free functions, which reach the current log, and compare the file byte for byte. The
 * first log constructed stays current until it is destroyed, so a log must not outlive its test.
 * Steps that would change the whole process, such as a file size limit or another /tmp, run in a
 * child process.
 */
#include "common/ddebuglog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/debuglogfunctions.h"
#include "common/dfile.h"
#include "common/dlogscope.h"
#include "platform/registry.h"
#include "testsupport/childprocess.h"

using namespace common;

namespace {

// A log without the byte-order mark or numbered names (the batch-script runner's), and one
// that also ignores "$trunc" and marks the lines it copies to the debugger (the HTTP client's).
const DDebugLog::Policy kPlainPolicy{.byteOrderMark = false, .numberedNameWhenHeld = false};
const DDebugLog::Policy kEnginePolicy{.byteOrderMark = false,
                                      .numberedNameWhenHeld = false,
                                      .truncateCommand = false,
                                      .debuggerPrefix = "[tvxengine]"};

namespace fs = std::filesystem;

// What a new file starts with under the default policy: the UTF-8 byte-order mark and an empty
// line, 5 bytes together. Logged lines follow from there.
const std::string kMark = "\xEF\xBB\xBF\r\n";

// Reads in binary mode so that CR and LF arrive unchanged. A file that cannot be opened gives the
// same empty string as an empty one, so tests that care check for existence separately.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets or removes an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    // A null `value` removes the variable. The old value is copied before the change, because
    // setenv() may invalidate the pointer getenv() returned.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty if the variable was not set before. This keeps "unset" apart from "set to an empty
    // string", so that the destructor restores the right one.
    std::optional<std::string> old_;
};

class DDebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test programs running side by side out of each other's
        // folders. Leftovers under the same name are removed below.
        dir_ = fs::temp_directory_path() /
               ("ddebuglog-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
        // Logs without a folder of their own go to $TMPDIR, so this keeps them inside the test's
        // folder. The directory has to exist before a log is opened there.
        tmpdir_.emplace("TMPDIR", (dir_ / "tmp").c_str());
        // A log left over from an earlier test would still be the current one and would receive
        // what the free functions write here.
        ASSERT_EQ(DDebugLog::Current(), nullptr);
    }
    void TearDown() override {
        // Restores $TMPDIR before the folder it names is deleted.
        tmpdir_.reset();
        fs::remove_all(dir_);
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    std::string Folder() const { return dir_.string(); }

    fs::path dir_;
    std::optional<ScopedEnvironment> tmpdir_;
};

// Captures what the log sends to the debugger channel.
class DebuggerCapture {
public:
    // The channel is stderr once this variable is set. channel_ is a member, so the variable is
    // set before the capture starts and restored when the object goes.
    DebuggerCapture() : channel_("TOLVENIX_DEBUG_OUTPUT", "1") {
        ::testing::internal::CaptureStderr();
    }
    // Reading also ends the capture, so call this once per object. gtest allows a single stderr
    // capture at a time, and a second DebuggerCapture must not start before this call.
    std::string Text() { return ::testing::internal::GetCapturedStderr(); }

private:
    ScopedEnvironment channel_;
};

TEST_F(DDebugLogTest, NewFileStartsWithMarkAndLinesEndWithCrLf) {
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    EXPECT_TRUE(log.IsEnabled());
    EXPECT_EQ(log.FileName(), Path("a.log"));
    log.WriteLine("first");
    // An empty text is still a line of its own, unlike the blank pieces of a split text, which are
    // dropped.
    log.WriteLine("");
    log.WriteLine("caf\xc3\xa9");
    EXPECT_EQ(ReadFile(Path("a.log")), kMark + "first\r\n\r\ncaf\xc3\xa9\r\n");
}

TEST_F(DDebugLogTest, AppendContinuesAnExistingFileWithoutMark) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are in the file
    // before the log opens it.
    std::ofstream(Path("a.log"), std::ios::binary) << "old\r\n";
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kAppend | DDebugLog::kEnableAtOnce);
    log.WriteLine("new");
    EXPECT_EQ(ReadFile(Path("a.log")), "old\r\nnew\r\n");

    // Without append the same file starts over.
    EXPECT_EQ(log.Open(nullptr, false), 0);
    log.WriteLine("again");
    EXPECT_EQ(ReadFile(Path("a.log")), kMark + "again\r\n");
}

TEST_F(DDebugLogTest, TextsWithLineFeedsAreSplitIntoLines) {
    struct Case {
        const char* text;
        const char* written;
    };
    // A text with a line feed is split at CR as well as LF, and pieces of nothing but white space
    // are dropped, while leading blanks of the others stay. Without a line feed the text is
    // written as it is: "no feed\r" keeps its CR and gets CRLF after it.
    const Case cases[] = {
        {"a\r\n\r\nb", "a\r\nb\r\n"},
        {"a\n \t \n  b\n", "a\r\n  b\r\n"},
        {"one\rtwo\nthree", "one\r\ntwo\r\nthree\r\n"},
        {"\n\r\n", ""},
        {"no feed\r", "no feed\r\r\n"},
    };
    for (const Case& c : cases) {
        // Opened without kAppend, so each case starts the file over and sees no text from the one
        // before.
        DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
        log.WriteLine(c.text);
        EXPECT_EQ(ReadFile(Path("a.log")), kMark + c.written) << c.text;
    }
}

TEST_F(DDebugLogTest, TruncCommandDependsOnThePolicy) {
    struct Case {
        const char* name;
        DDebugLog::Policy policy;
        std::string written;
    };
    // The command empties the file in either case of letters and is not written itself. A policy
    // with truncateCommand off writes it as an ordinary line, which is why the third case keeps
    // everything.
    const Case cases[] = {
        {"default", DDebugLog::Policy{}, kMark + "y\r\n"},
        {"plain", kPlainPolicy, "y\r\n"},
        {"engine", kEnginePolicy, "x\r\n$TRUNC\r\n\tx\r\n$trunc\r\ny\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce, nullptr, nullptr,
                      c.policy);
        log.WriteLine("x");
        log.WriteLine("$TRUNC");
        // Emptying the file also writes the mark again, so under this policy the file is back to
        // its first 5 bytes.
        if (c.policy.byteOrderMark) {
            EXPECT_EQ(ReadFile(Path("a.log")), kMark);
        }
        // Splits into "\tx" and "$trunc". The second piece removes the first together with what
        // came before it, so "y" is all that follows the mark.
        log.WriteLine("\tx\n$trunc");  // a piece of a split text counts too
        log.WriteLine("y");
        EXPECT_EQ(ReadFile(Path("a.log")), c.written);
    }
}

// The folder "%NAME%" and the environment switch read the caller's environment, not the
// process's.
TEST_F(DDebugLogTest, ReadsTheEnvironmentTheCallerHandsIn) {
    const std::string folder = Folder();
    // Answers two names and reports the others as unset. Each branch returns the same optional
    // type, because the lambda's return type is deduced from them.
    const DDebugLog::Environment environment = [&](const std::string& name) {
        if (name == "LOG_FOLDER")
            return std::optional<std::string>(folder);
        if (name == "LOG_SWITCH")
            return std::optional<std::string>("1");
        return std::optional<std::string>();
    };
    DDebugLog log("env.log", "%LOG_FOLDER%", DDebugLog::kEnableByEnvironment, "LOG_SWITCH", nullptr,
                  DDebugLog::Policy{}, environment);
    EXPECT_TRUE(log.IsEnabled());
    log.WriteLine("seen");
    EXPECT_EQ(ReadFile(Path("env.log")), kMark + "seen\r\n");

    // The folder resolves as before, but the lookup has no value for UNSET_SWITCH, so this log
    // stays off.
    DDebugLog off("off.log", "%LOG_FOLDER%", DDebugLog::kEnableByEnvironment, "UNSET_SWITCH",
                  nullptr, DDebugLog::Policy{}, environment);
    EXPECT_FALSE(off.IsEnabled());
}

TEST_F(DDebugLogTest, NestedScopesIndentByOneTabEach) {
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    {
        DLogScope a("A");
        {
            DLogScope b("B");
            // Both pieces of a split text get the indent of the current depth, here two tabs. The
            // scopes close in reverse order, so </B> is written before </A>.
            LogLine("line\nsecond");
            EXPECT_EQ(log.Depth(), 2);
        }
    }
    EXPECT_EQ(log.Depth(), 0);
    EXPECT_EQ(ReadFile(Path("a.log")),
              kMark + "<A>\r\n\t<B>\r\n\t\tline\r\n\t\tsecond\r\n\t</B>\r\n</A>\r\n");
}

TEST_F(DDebugLogTest, ScopeDetails) {
    // Longer than the 255 characters of a detail that are kept. The cut applies to the opening and
    // the closing line alike.
    const std::string longDetail(300, 'd');
    struct Case {
        std::function<void()> scope;
        std::string written;
    };
    // The lambdas name no log: DLogScope and the free functions find it as the current one. A
    // detail that is null, empty or only white space is left out together with the blank before
    // it.
    const Case cases[] = {
        {[] { DLogScope s("CHttpReader::GetPage", "http://localhost/a.htm"); },
         "<CHttpReader::GetPage http://localhost/a.htm>\r\n</CHttpReader::GetPage "
         "http://localhost/a.htm>\r\n"},
        {[] { DLogScope s("Blank", " \t\r\n"); }, "<Blank>\r\n</Blank>\r\n"},
        {[] { DLogScope s("Empty", ""); }, "<Empty>\r\n</Empty>\r\n"},
        {[] { DLogScope s("Null"); }, "<Null>\r\n</Null>\r\n"},
        {[] { DLogScope s("Number", -42); }, "<Number -42>\r\n</Number -42>\r\n"},
        {[&] { DLogScope s("Long", longDetail.c_str()); }, "<Long " + longDetail.substr(0, 255) +
                                                               ">\r\n</Long " +
                                                               longDetail.substr(0, 255) + ">\r\n"},
        {[] {
             // The free functions give the same lines and indent as a DLogScope does through its
             // constructor and destructor.
             LogEnterScope("Free", "x");
             LogLine("in");
             LogLeaveScope("Free", "x");
         },
         "<Free x>\r\n\tin\r\n</Free x>\r\n"},
    };
    for (const Case& c : cases) {
        DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
        c.scope();
        EXPECT_EQ(ReadFile(Path("a.log")), kMark + c.written);
    }
}

TEST_F(DDebugLogTest, ScopeOpenedWhileOffWritesNoClosingLine) {
    DDebugLog log("a.log", Folder().c_str(), 0);
    {
        // Opened while the log is off, so it writes no line and adds no depth. Its destructor runs
        // when the log is on and must still write nothing, or the file would hold </Outer> without
        // its opening line.
        DLogScope outer("Outer");
        log.Enable();
        DLogScope inner("Inner");
        LogLine("inside");
    }
    LogLine("after");
    // A depth lowered by the unmatched scope would show here, and "after" has to stand without
    // indent.
    EXPECT_EQ(log.Depth(), 0);
    EXPECT_EQ(ReadFile(Path("a.log")), kMark + "<Inner>\r\n\tinside\r\n</Inner>\r\nafter\r\n");
}

TEST_F(DDebugLogTest, ComposedLines) {
    struct Case {
        std::function<void(DDebugLog&)> write;
        const char* line;
    };
    // Decimals are grouped by three digits with commas and hexadecimals by four with blanks:
    // 1234567 is 0x12d687 and prints as "12 d687". A negative number prints its sign and then its
    // magnitude in both forms. INT32_MIN is the edge, because its magnitude 2,147,483,648 does not
    // fit a signed 32-bit number. A null text counts as empty, but the blank that separates it
    // stays.
    const Case cases[] = {
        {[](DDebugLog& log) { log.WriteSigned("Status", 404); }, "Status 404 (0x194)"},
        {[](DDebugLog&) { LogSigned("n", -5); }, "n -5 (0x-5)"},
        {[](DDebugLog&) { LogSigned("n", 0); }, "n 0 (0x0)"},
        {[](DDebugLog&) { LogSigned("n", INT32_MIN); }, "n -2,147,483,648 (0x-8000 0000)"},
        {[](DDebugLog& log) { log.WriteSigned(nullptr, 1234567); }, " 1,234,567 (0x12 d687)"},
        {[](DDebugLog&) { LogUnsigned("hr", 0x800C0005u); }, "hr 2,148,270,085 (0x800c 0005)"},
        {[](DDebugLog& log) { log.WriteUnsigned("max", UINT64_MAX); },
         "max 18,446,744,073,709,551,615 (0xffff ffff ffff ffff)"},
        {[](DDebugLog&) { LogText("Key:", "value"); }, "Key: value"},
        {[](DDebugLog& log) { log.WriteText("Key:", nullptr); }, "Key: "},
        {[](DDebugLog&) { LogText(nullptr, "value"); }, " value"},
        {[](DDebugLog&) { LogTexts("Windows", "Windows XP", "5.01"); }, "Windows Windows XP 5.01"},
        {[](DDebugLog& log) { log.WriteTexts(nullptr, "b", nullptr); }, " b "},
        {[](DDebugLog&) { LogWide(u"URL", u"caf\u00e9 \U0001F600"); },
         "URL caf\xc3\xa9 \xf0\x9f\x98\x80"},
        {[](DDebugLog& log) { log.WriteWide(u"URL", nullptr); }, "URL "},
    };
    for (const Case& c : cases) {
        DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
        c.write(log);
        EXPECT_EQ(ReadFile(Path("a.log")), kMark + c.line + "\r\n") << c.line;
    }
}

TEST_F(DDebugLogTest, NothingIsWrittenWhileOff) {
    DDebugLog log("a.log", Folder().c_str(), 0);
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_FALSE(IsLogEnabled());
    log.WriteLine("x");
    LogSigned("n", 1);
    log.WriteBanner("program");
    log.ListDirectory(Folder().c_str(), "*.*");
    { DLogScope scope("S"); }
    // None of the calls above may even create the file; it appears once the log is enabled.
    EXPECT_FALSE(fs::exists(Path("a.log")));

    log.Enable();
    EXPECT_TRUE(IsLogEnabled());
    log.WriteLine("on");
    // Closing also switches the log off. The line written afterwards is dropped and does not open
    // the file again.
    log.Close();
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_FALSE(log.IsOpen());
    log.WriteLine("closed");
    EXPECT_EQ(ReadFile(Path("a.log")), kMark + "on\r\n");
}

TEST_F(DDebugLogTest, LogHeldByAnotherProcessIsOpenedUnderNumberedName) {
    // The two pipes put the processes in order. The child reports on `ready` once its log holds
    // the file, then waits on `release` while the parent opens a second log. The parent sends
    // nothing there: closing its end makes the child's read() return. That works because each side
    // closes the ends it does not use.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        DDebugLog log("Tolvenix_plexor.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
        log.WriteLine("child");
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        // _exit() runs no destructors, so this line must have reached the file by the time
        // WriteLine() returns. The exit code tells the parent whether this log kept the plain
        // name.
        log.WriteLine("child again");
        ::_exit(log.FileName() == Path("Tolvenix_plexor.log") ? 0 : 1);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    // Waits until the child holds the file. If the child ends early, the pipe closes, read()
    // returns 0, and the test fails here instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    {
        DDebugLog log("Tolvenix_plexor.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
        EXPECT_TRUE(log.IsEnabled());
        const std::string name = fs::path(log.FileName().toStdString()).filename().string();
        // The number goes between the stem and the extension, as in Tolvenix_plexor12.log.
        EXPECT_TRUE(std::regex_match(name, std::regex("Tolvenix_plexor[0-9]{1,8}\\.log"))) << name;
        log.WriteLine("parent");
        EXPECT_EQ(ReadFile(log.FileName().toStdString()), kMark + "parent\r\n");
    }
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The second opener neither emptied nor wrote the held file.
    EXPECT_EQ(ReadFile(Path("Tolvenix_plexor.log")), kMark + "child\r\nchild again\r\n");
}

TEST_F(DDebugLogTest, HeldLogWithoutFallbackStaysOffQuietly) {
    // Two logs in the same process compete for the file just as two processes do, so no child is
    // needed here.
    DDebugLog first("debug.log", Folder().c_str(), DDebugLog::kEnableAtOnce, nullptr, nullptr,
                    kPlainPolicy);
    DebuggerCapture capture;
    DDebugLog second("debug.log", Folder().c_str(), DDebugLog::kEnableAtOnce, nullptr, nullptr,
                     kPlainPolicy);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_FALSE(second.IsEnabled());
    // The refused log keeps the name it tried, so FileName() alone does not tell whether a log is
    // being written.
    EXPECT_EQ(second.FileName(), Path("debug.log"));
    // The two entries are debug.log and the fixture's "tmp" folder, so no numbered file was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(DDebugLogTest, LogThatCannotBeOpenedReportsOnDebuggerChannel) {
    const std::string missing = (dir_ / "missing").string();
    // Without flags the constructor leaves the log off, so the failing attempt is the Open()
    // inside the capture.
    DDebugLog log("x.log", missing.c_str(), 0);
    DebuggerCapture capture;
    EXPECT_EQ(log.Open(nullptr, false), -1);
    EXPECT_FALSE(log.IsEnabled());
    // The log does not create missing folders. 2 is ENOENT, the errno value of the failed open.
    EXPECT_EQ(capture.Text(), "Unable to open log file " + missing + "/x.log error= 2\n");

    // A full path replaces the log's name and folder. A successful Open() switches the log on
    // although no enabling flag was given, and append mode creates a file that is not there.
    EXPECT_EQ(log.Open(Path("y.log").c_str(), true), 0);
    EXPECT_EQ(log.FileName(), Path("y.log"));
    EXPECT_TRUE(log.IsEnabled());
}

TEST_F(DDebugLogTest, EnvironmentSwitch) {
    struct Case {
        uint32_t flags;
        const char* value;
        bool enabled;
    };
    // Any non-empty value switches the log on, even "no"; an empty one counts as unset.
    // kEnableAtOnce needs no variable, and without kEnableByEnvironment the variable is not
    // considered.
    const Case cases[] = {
        {DDebugLog::kEnableByEnvironment, "1", true},
        {DDebugLog::kEnableByEnvironment, "no", true},
        {DDebugLog::kEnableByEnvironment, "", false},
        {DDebugLog::kEnableByEnvironment, nullptr, false},
        {DDebugLog::kEnableAtOnce | DDebugLog::kEnableByEnvironment, nullptr, true},
        {0, "1", false},
    };
    for (const Case& c : cases) {
        ScopedEnvironment variable("TOLVENIX_TEST_LOG", c.value);
        DDebugLog log("a.log", Folder().c_str(), c.flags, "TOLVENIX_TEST_LOG");
        EXPECT_EQ(log.IsEnabled(), c.enabled) << c.flags << " " << (c.value ? c.value : "unset");
        EXPECT_EQ(fs::exists(Path("a.log")), c.enabled);
        // The log still has the file open, which Linux permits. Left in place, the file would make
        // the existence check of a later case fail.
        fs::remove(Path("a.log"));
    }
}

TEST_F(DDebugLogTest, RegistrySwitch) {
    fs::create_directories(dir_ / "reg");
    // Set before the key is opened, so that the keys are kept in the test's folder.
    ScopedEnvironment hives("TOLVENIX_REGISTRY_DIR", (dir_ / "reg").c_str());
    const char* kKey = "Software\\Tolvenix Corp.\\LogTest";
    struct Case {
        std::optional<platform::RegistryValue> value;
        const char* environment;
        bool enabled;
    };
    // A DWORD other than zero switches the log on. A string does not, not even "1", and a missing
    // value leaves the log off.
    const Case cases[] = {
        {platform::RegistryValue::fromDword(1), nullptr, true},
        {platform::RegistryValue::fromDword(0xffffffffu), nullptr, true},
        {platform::RegistryValue::fromDword(0), nullptr, false},
        {platform::RegistryValue::fromString("1"), nullptr, false},
        {std::nullopt, nullptr, false},
    };
    for (const Case& c : cases) {
        platform::RegistryKey key;
        ASSERT_EQ(key.create(platform::RegistryRoot::kCurrentUser, kKey),
                  platform::RegistryStatus::kOk);
        // The result is ignored because in the first case there is no value to delete yet.
        key.deleteValue("Debug");
        if (c.value) {
            ASSERT_EQ(key.writeValue("Debug", *c.value), platform::RegistryStatus::kOk);
        }
        DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableByRegistry, kKey);
        EXPECT_EQ(log.IsEnabled(), c.enabled);
        fs::remove(Path("a.log"));
    }

    // Only the first switch given counts: an unset environment switch hides the registry.
    ScopedEnvironment variable("TOLVENIX_TEST_LOG", nullptr);
    DDebugLog log("a.log", Folder().c_str(),
                  DDebugLog::kEnableByEnvironment | DDebugLog::kEnableByRegistry, kKey);
    EXPECT_FALSE(log.IsEnabled());
}

TEST_F(DDebugLogTest, FileNameAndFolder) {
    fs::create_directories(dir_ / "logs");
    ScopedEnvironment folder("TOLVENIX_TEST_FOLDER", (dir_ / "logs").c_str());
    ScopedEnvironment unset("TOLVENIX_TEST_UNSET", nullptr);
    const std::string temp = (dir_ / "tmp").string();
    const std::string logs = (dir_ / "logs").string();
    const std::string logsWithSlash = logs + "/";
    struct Case {
        const char* fileName;
        const char* folder;
        std::string path;
    };
    // Null and empty arguments both select the defaults, debug.log in the temporary folder. The
    // closing percent sign may be missing, a variable that is not set leads back to the temporary
    // folder, and a trailing slash is not doubled.
    const Case cases[] = {
        {nullptr, nullptr, temp + "/debug.log"},
        {"", "", temp + "/debug.log"},
        {"Tolvenix_plexor.log", nullptr, temp + "/Tolvenix_plexor.log"},
        {"a.log", "%TOLVENIX_TEST_FOLDER%", (dir_ / "logs" / "a.log").string()},
        {"a.log", "%TOLVENIX_TEST_FOLDER", (dir_ / "logs" / "a.log").string()},
        {"a.log", "%TOLVENIX_TEST_UNSET%", temp + "/a.log"},
        {"a.log", logs.c_str(), logs + "/a.log"},
        {"a.log", logsWithSlash.c_str(), logs + "/a.log"},
    };
    for (const Case& c : cases) {
        DDebugLog log(c.fileName, c.folder, DDebugLog::kEnableAtOnce);
        EXPECT_EQ(log.FileName(), c.path) << (c.folder ? c.folder : "null");
        EXPECT_TRUE(fs::exists(c.path));
        fs::remove(c.path);
    }
}

TEST_F(DDebugLogTest, ReopenPerLineHandsEachLineOverAtOnce) {
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kReopenPerLine | DDebugLog::kEnableAtOnce);
    log.WriteLine("one");
    EXPECT_EQ(ReadFile(Path("a.log")), kMark + "one\r\n");
    // The file is opened afresh after every line, so a file removed in between comes back.
    fs::remove(Path("a.log"));
    // "two" goes into the removed file, which the log still has open, and is lost with it. The
    // reopening after that line creates the file anew, and "three" lands there. The new file has
    // no mark, since reopening a log does not start it over.
    log.WriteLine("two");
    log.WriteLine("three");
    EXPECT_TRUE(log.IsEnabled());
    EXPECT_EQ(ReadFile(Path("a.log")), "three\r\n");
}

TEST_F(DDebugLogTest, FirstLogConstructedIsCurrentUntilDestroyed) {
    LogLine("no log");  // harmless
    // Held by pointers so that the test picks the order of destruction: the log that is not
    // current goes first and must leave the current one in place.
    auto first =
        std::make_unique<DDebugLog>("first.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    auto second =
        std::make_unique<DDebugLog>("second.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    EXPECT_EQ(DDebugLog::Current(), first.get());
    LogLine("to current");
    second.reset();
    EXPECT_EQ(DDebugLog::Current(), first.get());
    EXPECT_EQ(ReadFile(Path("first.log")), kMark + "to current\r\n");
    // A log that is not current gets nothing from the free functions, so its file holds just the
    // mark.
    EXPECT_EQ(ReadFile(Path("second.log")), kMark);
    first.reset();
    EXPECT_EQ(DDebugLog::Current(), nullptr);
    LogLine("none");
}

TEST_F(DDebugLogTest, DebuggerCopy) {
    struct Case {
        DDebugLog::Policy policy;
        const char* copied;
    };
    // The notice about enabling ends in a bare line feed and has no prefix. Copied lines end in
    // CRLF as in the file, and the prefix stands before the indent.
    const Case cases[] = {
        {DDebugLog::Policy{}, "Tolvenix Engine: Logging enabled\n<S>\r\n\tline\r\n</S>\r\n"},
        {kEnginePolicy,
         "Tolvenix Engine: Logging enabled\n[tvxengine]<S>\r\n[tvxengine]\tline\r\n"
         "[tvxengine]</S>\r\n"},
    };
    for (const Case& c : cases) {
        // kCopyToDebugger alone does not switch the log on, so the capture can start first and
        // include the notice from Enable().
        DDebugLog log("d.log", Folder().c_str(), DDebugLog::kCopyToDebugger, nullptr, nullptr,
                      c.policy);
        std::string copied;
        {
            DebuggerCapture capture;
            log.Enable();
            LogEnterScope("S", nullptr);
            LogLine("line");
            LogLeaveScope("S", nullptr);
            copied = capture.Text();
        }
        EXPECT_EQ(copied, c.copied);
        // With lines going to the debugger, Enable() opens no file.
        EXPECT_TRUE(log.IsEnabled());
        EXPECT_FALSE(log.IsOpen());
        EXPECT_FALSE(fs::exists(Path("d.log")));
    }
}

TEST_F(DDebugLogTest, LinesOfTwoThreadsNeverMix) {
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    // Long enough, together with the padding below, that the two threads overlap and a line
    // written in parts would be torn.
    const int kLines = 1000;
    const std::string padding(120, '.');
    auto writer = [&](char name) {
        for (int i = 0; i < kLines; ++i) {
            const std::string line =
                std::string("thread ") + name + " " + std::to_string(i) + " " + padding;
            // Odd lines arrive whole and even ones are composed by LogText() from two texts. Both
            // give the same format, such as "thread A 4 ....", so the check below need not know
            // which way a line came.
            if (i % 2)
                log.WriteLine(line.c_str());
            else
                LogText(std::string("thread ").append(1, name).c_str(),
                        (std::to_string(i) + " " + padding).c_str());
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();

    std::string text = ReadFile(Path("a.log"));
    ASSERT_EQ(text.substr(0, kMark.size()), kMark);
    text.erase(0, kMark.size());
    // The next number expected from each thread. The threads may interleave freely, but the lines
    // of one must appear in order, without a gap or a repeat.
    int next[2] = {0, 0};
    size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        // Must be fatal: it guarantees that line[7], the character after "thread ", is A or B and
        // gives an index of 0 or 1 into `next`.
        ASSERT_TRUE(line.rfind("thread A ", 0) == 0 || line.rfind("thread B ", 0) == 0) << line;
        const int which = line[7] - 'A';
        EXPECT_EQ(line, std::string("thread ") + line[7] + " " + std::to_string(next[which]) + " " +
                            padding);
        ++next[which];
        ++lines;
        start = end + 2;
    }
    EXPECT_EQ(lines, 2 * kLines);
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

// Splits at CRLF. The CRLF at the end of the text adds no empty element: "a\r\n\r\n" gives "a" and
// "". A last piece without CRLF is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST_F(DDebugLogTest, BannerNamesProgramBuildAndSystem) {
    const std::string rule(61, '=');
    // The pattern leaves compiler, version and build time open so that the test passes on
    // different builds. The day may start with a blank, as __DATE__ writes days below 10.
    const std::regex build(
        "EXE Linux (32|64)-bit UTF-8 (GCC|Clang) [0-9]+\\.[0-9]+\\.[0-9]+ "
        "[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    const std::regex system("Linux version [^ ]+ \\([^ ]+\\)");

    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce, nullptr,
                  "Tolvenix Collection Browser");
    log.WriteBanner("plexor 6.0.0");
    // Skips the mark. substr() throws if the file is shorter than the mark, which ends the test
    // with an error.
    std::vector<std::string> lines = Lines(ReadFile(Path("a.log")).substr(kMark.size()));
    // Fatal, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "Tolvenix Collection Browser");
    EXPECT_EQ(lines[2], "plexor 6.0.0");
    EXPECT_TRUE(std::regex_match(lines[3], build)) << lines[3];
    EXPECT_EQ(lines[4], rule);
    EXPECT_TRUE(std::regex_match(lines[5], system)) << lines[5];
    EXPECT_EQ(lines[6], rule);

    // Without title and program line the title's line stays, empty.
    DDebugLog plain("b.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    plain.WriteBanner(nullptr);
    lines = Lines(ReadFile(Path("b.log")).substr(kMark.size()));
    // One line fewer than before: a null program line is left out, while the empty title keeps its
    // place. The build line moves from index 3 to 2.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(std::regex_match(lines[2], build)) << lines[2];
}

// A failed ASSERT leaves this helper but not the calling test, which goes on and fails on the
// times it compares.
void SetModificationTime(const fs::path& path, time_t seconds) {
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

TEST_F(DDebugLogTest, ListDirectoryWritesOneLinePerEntry) {
    // The expected times below are in UTC, so the time zone is fixed for this test.
    ScopedEnvironment zone("TZ", "UTC");
    const fs::path listed = dir_ / "listed";
    fs::create_directories(listed / "sub");
    std::ofstream(listed / "notes.txt") << "12345";
    std::ofstream(listed / "big.bin") << "";
    // The listing is expected to show the low 32 bits of the size: 4,294,967,303 bytes appear as
    // 7. Being sparse, the file takes almost no disk space.
    fs::resize_file(listed / "big.bin", (uint64_t{1} << 32) + 7);  // sparse

    // Comes before the times are set, because creating a.log changes the modification time of
    // dir_, which the listing shows as "..". Later lines only change the file and not the folder.
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    SetModificationTime(listed / "notes.txt", 1700000000);
    SetModificationTime(listed / "big.bin", 1300000000);
    SetModificationTime(listed / "sub", 1600000000);
    SetModificationTime(listed, 1500000000);
    SetModificationTime(dir_, 1400000000);

    const std::string rule(46, '-');
    LogDirectory(listed.c_str(), "*.*");
    // "*.*" also matches "sub", which has no dot, as well as "." and "..". "*.txt" applies to
    // folders too and leaves just notes.txt.
    log.ListDirectory(listed.c_str(), "*.txt");
    log.ListDirectory((dir_ / "missing").c_str(), "*.*");
    // Each listing has a rule, the folder's name, a rule, its entries and a closing rule. The
    // entries come sorted by name after the two dot folders. A missing folder gives the frame
    // without entries and no error text.
    const std::vector<std::string> expected = {
        rule,
        "Directory listing: " + listed.string(),
        rule,
        "     07/14/2017 02:40:00       <dir>  .",
        "     05/13/2014 16:53:20       <dir>  ..",
        "     03/13/2011 07:06:40           7  big.bin",
        "     11/14/2023 22:13:20           5  notes.txt",
        "     09/13/2020 12:26:40       <dir>  sub",
        rule,
        rule,
        "Directory listing: " + listed.string(),
        rule,
        "     11/14/2023 22:13:20           5  notes.txt",
        rule,
        rule,
        "Directory listing: " + (dir_ / "missing").string(),
        rule,
        rule,
    };
    EXPECT_EQ(Lines(ReadFile(Path("a.log")).substr(kMark.size())), expected);
}

TEST_F(DDebugLogTest, FileErrorsAreLoggedButNotTheLogsOwn) {
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    DFile full;
    // Linux lets /dev/full be opened but fails each write to it with ENOSPC, which is 28.
    // DFile::write() then returns 0 bytes, and the failure appears in the current log without a
    // call from the test.
    ASSERT_EQ(full.open("/dev/full", DFile::kWrite), 0);
    EXPECT_EQ(full.write("abc", 3), 0);
    const std::string text = ReadFile(Path("a.log"));
    EXPECT_NE(text.find("\r\nFile I/O error on file \"/dev/full\" os_write3 error: 28 {"),
              std::string::npos)
        << text;
}

TEST_F(DDebugLogTest, FailingWritesOfTheLogItselfAreDropped) {
    // The log's file may not grow past its 16 bytes (a file size limit, in a child process of
    // its own), so the line's write fails.
    const std::string folder = Folder();
    std::ofstream(Path("full.log"), std::ios::binary) << std::string(16, 'x');
    const testsupport::ChildOutcome child = testsupport::runInChild([&folder] {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {16, 16};
        if (::setenv("TOLVENIX_DEBUG_OUTPUT", "1", 1) != 0 ||
            ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("the child could not limit its file size");
        // With copying to the debugger, Enable() opens no file, so the log is opened explicitly.
        // Append mode keeps the 16 bytes and puts the new line right at the limit.
        DDebugLog log("full.log", folder.c_str(), DDebugLog::kAppend | DDebugLog::kCopyToDebugger);
        if (log.Open(nullptr, true) != 0)
            return "not opened: " + log.Problem();
        log.WriteLine("lost");
        return std::string(log.IsEnabled() ? "enabled" : "disabled");
    });
    ASSERT_TRUE(child.ran) << child.report << child.errors;
    // A failed write does not switch the log off.
    EXPECT_EQ(child.report, "enabled");
    // The line reached the debugger channel; the report of its failed write did not follow.
    EXPECT_EQ(child.errors, "lost\r\n");
    EXPECT_EQ(ReadFile(Path("full.log")), std::string(16, 'x'));
}

TEST_F(DDebugLogTest, ANewLogFileIsTheUsersAlone) {
    DDebugLog log("a.log", Folder().c_str(), DDebugLog::kEnableAtOnce);
    log.WriteLine("private");
    struct stat st;
    ASSERT_EQ(::lstat(Path("a.log").c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits too, so the mode must be exactly read and write
    // for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(log.Problem(), "");
}

// Others may put something under the log's name first where they can write: in a shared
// temporary folder ($TMPDIR=/tmp) or a shared folder the program names. A symbolic link is not
// followed, and another user's file or a hard link is not written. A log without numbered
// names is then not written and says why; one with them continues under a numbered name of its
// own beside the refused one.
TEST_F(DDebugLogTest, NamesPlantedInASharedFolderAreLeftAlone) {
    struct Plant {
        const char* name;
        // Puts something under `log`; returns the file whose content ("theirs") must stay.
        std::function<fs::path(const fs::path& log, const fs::path& victim)> plant;
        const char* why;
    };
    const Plant plants[] = {
        {"a link to a file",
         [](const fs::path& log, const fs::path& victim) {
             fs::create_symlink(victim, log);
             return victim;
         },
         "it is a symbolic link"},
        {"a link to a missing file",
         [](const fs::path& log, const fs::path& victim) {
             // The target does not exist, so following the link would create it. The loop below
             // checks that it was not made.
             fs::create_symlink(victim.parent_path() / "made-through-the-link", log);
             return victim;
         },
         "it is a symbolic link"},
        {"a hard link",
         [](const fs::path& log, const fs::path& victim) {
             fs::create_hard_link(victim, log);
             return victim;
         },
         "the file has other names (hard links)"},
        {"a FIFO",
         [](const fs::path& log, const fs::path& victim) {
             // Opening a FIFO for writing normally waits for a reader. There is none here, so the
             // log has to refuse it without blocking.
             EXPECT_EQ(::mkfifo(log.c_str(), 0666), 0);
             return victim;
         },
         "it is not a regular file"},
        {"a folder",
         [](const fs::path& log, const fs::path& victim) {
             fs::create_directory(log);
             return victim;
         },
         "it is not a regular file"},
        {"a file of another user",
         [](const fs::path& log, const fs::path&) {
             // Only root may give a file to another user. The check reports this reason instead of
             // leaving just a failed chown().
             EXPECT_EQ(::geteuid(), 0u)
                 << "making a file of another user needs the tests to run as root";
             std::ofstream(log, std::ios::binary) << "theirs";
             EXPECT_EQ(::chown(log.c_str(), 65534, 65534), 0);
             // Writable by everyone, so that the refusal can rest on the owner alone.
             EXPECT_EQ(::chmod(log.c_str(), 0666), 0);
             return log;
         },
         "the file belongs to another user"},
    };
    const fs::path shared = dir_ / "shared";
    const fs::path victim = dir_ / "victim.txt";
    // Each of the six plants runs with the folder taken from $TMPDIR or passed by name, and with
    // or without numbered names: 24 runs.
    for (const bool inTemporaryFolder : {true, false}) {
        for (const bool numbered : {false, true}) {
            for (const Plant& p : plants) {
                SCOPED_TRACE(std::string(p.name) + (inTemporaryFolder ? ", $TMPDIR" : ", named") +
                             (numbered ? ", numbered names" : ""));
                // Clears the previous run's plant and numbered log. The victim is written anew
                // below, so each run starts from the same state.
                fs::remove_all(shared);
                fs::create_directory(shared);
                fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
                std::ofstream(victim, std::ios::binary) << "theirs";
                const fs::path name = shared / "Tolvenix_plexor.log";
                // The file that must stay untouched: usually the victim, but the planted file
                // itself when it belongs to another user.
                const fs::path kept = p.plant(name, victim);
                ScopedEnvironment tmpdir("TMPDIR", shared.c_str());
                // Kept outside the block because the log is gone when the folder is examined.
                std::string written;
                {
                    DDebugLog log("Tolvenix_plexor.log",
                                  inTemporaryFolder ? nullptr : shared.c_str(),
                                  DDebugLog::kEnableAtOnce, nullptr, nullptr,
                                  numbered ? DDebugLog::Policy{} : kPlainPolicy);
                    log.WriteLine("line");
                    // A refused name leaves a log without numbered names off, while the other one
                    // is on under its new name and has no problem to report.
                    EXPECT_EQ(log.IsEnabled(), numbered);
                    if (numbered) {
                        written = log.FileName().toStdString();
                        EXPECT_EQ(log.Problem(), "");
                    } else {
                        EXPECT_EQ(log.Problem(), "The diagnostic log " + name.string() +
                                                     " is not written: " + p.why);
                    }
                }
                EXPECT_EQ(ReadFile(kept), "theirs");
                EXPECT_FALSE(fs::exists(dir_ / "made-through-the-link"));
                // Nothing but the plant and, with numbered names, the log of its own.
                std::vector<std::string> entries;
                // The iterator gives entries in no fixed order, so both lists are sorted before
                // they are compared.
                for (const fs::directory_entry& entry : fs::directory_iterator(shared))
                    entries.push_back(entry.path().string());
                std::sort(entries.begin(), entries.end());
                std::vector<std::string> expected = {name.string()};
                if (numbered) {
                    EXPECT_TRUE(std::regex_match(fs::path(written).filename().string(),
                                                 std::regex("Tolvenix_plexor[0-9]{1,8}\\.log")))
                        << written;
                    EXPECT_EQ(ReadFile(written), kMark + "line\r\n");
                    // The numbered file must be a regular one with mode 0600, although the folder
                    // is open to everyone. lstat() would show a link as a link.
                    struct stat st;
                    EXPECT_EQ(::lstat(written.c_str(), &st), 0);
                    EXPECT_TRUE(S_ISREG(st.st_mode) && (st.st_mode & 07777) == 0600) << st.st_mode;
                    expected.push_back(written);
                    std::sort(expected.begin(), expected.end());
                }
                EXPECT_EQ(entries, expected);
            }
        }
    }
}

// Without a private temporary folder a log meant for it is not written at all: not in the root
// folder, not in the working folder, not in the folder that was refused. The cases run in a
// child process with a /tmp of its own, where /tmp/tolvenix-<uid> can belong to another user.
TEST_F(DDebugLogTest, NoPrivateTemporaryFolderMeansNoLogAnywhere) {
    static constexpr const char* kName = "ddebuglog-test-no-folder.log";
    // Matches the name without its extension, so that a numbered variant would be found too. The
    // error code keeps the iterator from throwing: a folder that is missing or cannot be read
    // counts as having no logs.
    const auto strayLogs = [](const fs::path& folder) {
        std::vector<std::string> found;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().filename().string().rfind("ddebuglog-test-no-folder", 0) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    };
    ASSERT_EQ(strayLogs("/"), std::vector<std::string>{})
        << "a log of this test lies in / from before: remove it, so that this test can tell "
           "whether the log goes there";
    struct Case {
        const char* name;
        std::function<bool()> prepare;  // in the child, after it has a /tmp of its own
        const char* error;
    };
    // In the first case $TMPDIR is set but unusable, and the log must not fall back to another
    // place. In the second it is unset, which leads to the user's own folder under /tmp, and that
    // folder is not private.
    const Case cases[] = {
        {"$TMPDIR names a file",
         [] {
             std::ofstream("/tmp/not-a-folder") << "x";
             return ::setenv("TMPDIR", "/tmp/not-a-folder", 1) == 0;
         },
         "Not a directory"},
        {"/tmp/tolvenix-<uid> is not the user's alone",
         [] {
             // Root makes it another user's; anyone else makes it open to others.
             const std::string own = "/tmp/tolvenix-" + std::to_string(::getuid());
             // The folder is made as a private one first and then changed. Root would be the owner
             // whatever the mode, so for root the owner is changed instead.
             return ::unsetenv("TMPDIR") == 0 && ::mkdir(own.c_str(), 0700) == 0 &&
                    (::geteuid() == 0 ? ::chown(own.c_str(), 65534, 65534) == 0
                                      : ::chmod(own.c_str(), 0777) == 0);
         },
         "Operation not permitted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ChildOutcome child = testsupport::runInChild([&] {
            // The mount comes first, because the folders made after it must lie in the child's own
            // /tmp. The child then works in a folder there, so a log dropped into the working
            // folder can be told from one in /tmp itself.
            if (!testsupport::mountOwnTmp() || ::mkdir("/tmp/work", 0700) != 0 ||
                ::chdir("/tmp/work") != 0 || !c.prepare() ||
                ::setenv("TOLVENIX_DEBUG_OUTPUT", "1", 1) != 0)
                return "the child could not prepare its folders: " +
                       std::string(std::strerror(errno));
            DDebugLog log(kName, nullptr, DDebugLog::kEnableAtOnce);
            log.WriteLine("a line");
            // Read before Open() is called again, so that it shows what the constructor alone
            // achieved.
            const bool enabled = log.IsEnabled();
            const int opened = log.Open(nullptr, false);
            // The child sends its findings back as text, and the parent compares them in one
            // piece. A log found in one of the folders would add a "written=" line and break the
            // match.
            std::string report = "name=" + log.FileName().toStdString() +
                                 " enabled=" + std::to_string(enabled) +
                                 " open=" + std::to_string(opened) + "\n";
            report += "problem=" + log.Problem() + "\n";
            const std::string own = "/tmp/tolvenix-" + std::to_string(::getuid());
            // The root folder, the working folder, /tmp and the refused folder. In the first case
            // the last one does not exist and adds nothing.
            for (const fs::path folder : {"/", "/tmp/work", "/tmp", own.c_str()}) {
                for (const std::string& file : strayLogs(folder))
                    report += "written=" + file + "\n";
            }
            return report;
        });
        // A log an older version put into the root folder goes again.
        for (const std::string& stray : strayLogs("/"))
            fs::remove(stray);
        ASSERT_TRUE(child.ran) << child.report << child.errors;
        const std::string problem = std::string("The diagnostic log ") + kName +
                                    " is not written: there is no private temporary folder "
                                    "($TMPDIR, else /tmp/tolvenix-<uid> of this user alone): " +
                                    c.error;
        // The name is empty because without a folder there is no path to report. Open() fails
        // again with -1, and the problem text is the same after both attempts.
        EXPECT_EQ(child.report, "name= enabled=0 open=-1\nproblem=" + problem + "\n");
        // One line for switching the log on, one for the Open that failed.
        EXPECT_EQ(child.errors, problem + "\n" + problem + "\n");
    }
}

}  // namespace
