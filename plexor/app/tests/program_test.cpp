// The plexor program as a user starts it, laid into a collection's data folder: an outside
// link handed to the user's browser ends the program with its last window, a crash writes
// the error report and shows the message, the register switches write the classes hive, and
// a stop signal ends the cgi-bin programs still running.
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <fstream>
#include <thread>

#include "platform/registry.h"
#include "plexor/app/tests/plexorapptest.h"
#include "plexor/cplxappidregistration.h"

namespace {

using namespace plexorapptest;

class ProgramTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        fs::copy_file(PLEXOR_PROGRAM, DataFolder() / "plexor");
        // Records what the program hands to the user's browser, one line per call.
        WriteText(base_ / "opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" +
                                        (base_ / "opened.txt").string() + "\"\n");
        fs::permissions(base_ / "opener", fs::perms::owner_all, fs::perm_options::add);
    }

    // Starts the program in the data folder with `arguments`.
    void Start(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVENIX_REGISTRY_DIR", QString::fromStdString(RegistryFolder()));
        environment.insert("TMPDIR", QString::fromStdString(TempFolder()));
        environment.insert("TOLVENIX_SHELL_OPEN", QString::fromStdString(base_ / "opener"));
        environment.insert(extra);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(DataFolder() / "plexor"), arguments);
        EXPECT_TRUE(process_.waitForStarted(kTimeoutMs));
    }

    // Runs the program in the data folder with `arguments` and waits for it to end.
    QProcess& Run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        Start(arguments, extra);
        EXPECT_TRUE(process_.waitForFinished(kTimeoutMs));
        return process_;
    }

    std::vector<std::string> OpenedInBrowser() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadText(base_ / "opened.txt"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    QProcess process_;
};

// With WebLinksInBrowser on, a link out of the collection goes to the user's browser and its
// window closes; it was the only one, so the program ends.
TEST_F(ProgramTest, OutsideLinkGoesToTheBrowserAndEndsTheProgram) {
    WritePage("plexor.ini", "[Options]\nWebLinksInBrowser=1\n");
    WritePage("index.html",
              "<html><body onload=\"location.href='http://outside.example/page?x=1'\">"
              "Leaving</body></html>");
    QProcess& process = Run({});
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(OpenedInBrowser(), std::vector<std::string>{"http://outside.example/page?x=1"});
}

// A fault in the running program appends the report to "Tolvenix_error.txt", shows the
// message box (recorded instead of waiting for a click) and opens the report.
TEST_F(ProgramTest, CrashWritesTheReportAndShowsTheMessage) {
    WritePage("index.html", "<html><body>Home</body></html>");
    const fs::path record = base_ / "message.txt";
    QProcessEnvironment crash;
    crash.insert("TOLVENIX_TEST_CRASH", QString::fromStdString(record));
    QProcess& process = Run({}, crash);
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);

    const fs::path report = TempFolder() / "Tolvenix_error.txt";
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("Tolvenix Error Log"), std::string::npos);
    EXPECT_NE(text.find("ACCESS_VIOLATION"), std::string::npos) << text;
    EXPECT_NE(text.find("Call stack:"), std::string::npos);
    EXPECT_NE(text.find("/plexor"), std::string::npos) << "the faulting module";

    // The message box and the opener run in a detached process; the opener may still be
    // starting when the program is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !OpenedInBrowser().empty(); }, kTimeoutMs));
    EXPECT_EQ(OpenedInBrowser(), std::vector<std::string>{report.string()});
    const std::string message = ReadText(record);
    EXPECT_EQ(message.substr(0, message.find('\n')), "Tolvenix");
    EXPECT_NE(message.find("\n" + std::to_string(static_cast<int>(QMessageBox::Warning)) + "\n"),
              std::string::npos);
    EXPECT_NE(message.find("An error has occurred and Tolvenix will exit."), std::string::npos);
    EXPECT_NE(message.find(report.string()), std::string::npos);
}

// /Register writes the application-identifier entry, /Unregister removes it; neither opens
// a window, and neither do /Embedding and /Automation. Switch names are case-blind and take
// "-" as well as "/".
TEST_F(ProgramTest, FrameworkSwitchesEndWithoutAWindow) {
    const std::string identifierKey = std::string("AppID\\") + cplxappid::kAppId;
    const auto entry = [&](const std::string& key, const std::string& name) {
        platform::RegistryKey registryKey;
        platform::RegistryValue value;
        if (registryKey.open(platform::RegistryRoot::kClassesRoot, key) !=
                platform::RegistryStatus::kOk ||
            registryKey.readValue(name, value) != platform::RegistryStatus::kOk)
            return std::string("(none)");
        return value.data;
    };

    EXPECT_EQ(Run({"/RegServer"}).exitCode(), 0);
    EXPECT_EQ(entry(identifierKey, ""), "plexor");
    EXPECT_EQ(entry("AppID\\plexor.EXE", "AppID"), cplxappid::kAppId);
    EXPECT_TRUE(OpenedInBrowser().empty());

    EXPECT_EQ(Run({"-unregister"}).exitCode(), 0);
    EXPECT_EQ(entry(identifierKey, ""), "(none)");
    EXPECT_EQ(entry("AppID\\plexor.EXE", "AppID"), "(none)");

    // Nothing can be embedded or automated: such a start ends at once.
    EXPECT_EQ(Run({"/Embedding"}).exitCode(), 0);
    EXPECT_EQ(Run({"/Automation"}).exitCode(), 0);

    // A classes hive that cannot be written is reported, not passed over.
    fs::remove_all(RegistryFolder());
    WriteText(RegistryFolder(), "not a folder");
    EXPECT_NE(Run({"/Register"}).exitCode(), 0);
}

// True while `pid` names a process that has not ended (a zombie counts as ended).
bool IsRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A stop signal to the program while its page waits for a cgi-bin program ends that program
// and what it started, although they run in a process group of their own.
TEST_F(ProgramTest, StopSignalsEndRunningPrograms) {
    const fs::path pids = base_ / "slow.pids";
    WriteProgram("slow", "#!/bin/sh\nsleep 300 &\necho \"$$ $!\" > '" + pids.string() +
                             ".tmp'\nmv '" + pids.string() + ".tmp' '" + pids.string() +
                             "'\nwait\n");
    WritePage("index.html", "<html><body>Home<img src=\"/cgi-bin/slow\"></body></html>");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(pids);
        Start({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(pids); }, kTimeoutMs))
            << "the page did not start the program";
        pid_t program = 0;
        pid_t child = 0;
        std::ifstream(pids) >> program >> child;
        ASSERT_TRUE(IsRunning(program));
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        EXPECT_TRUE(process_.waitForFinished(kTimeoutMs));
        EXPECT_EQ(process_.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !IsRunning(program) && !IsRunning(child); }, 5000))
            << "the cgi-bin program outlived plexor";
        ::kill(-program, SIGKILL);  // nothing is left behind when the test fails
    }
}

}  // namespace

int main(int argc, char** argv) {
    return plexorapptest::RunWindowTests(argc, argv);
}
