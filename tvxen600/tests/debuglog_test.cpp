// The engine's debug log where others may have put something first: a shared folder with a link,
// a hard link, a FIFO, a folder or another user's file under the log's name, and a temporary
// folder that is not the user's. The log is then not written, nothing else is touched, and the
// engine says why where its errors go (the message handler and InitResults).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/server.h"
#include "engine/servermessagehandler.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

namespace fs = std::filesystem;
using enginetest::TempFolder;

class RecordingMessages : public tvxengine::ServerMessageHandler {
public:
    void ReceiveErrorMessage(const std::string& message) override { errors.push_back(message); }
    std::vector<std::string> errors;
};

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            hadOld_ = true;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (hadOld_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// What an engine did with the log `name`: the name it reports, its init results and the errors
// its message handler received.
struct LogOutcome {
    std::string name;
    std::string results;
    std::vector<std::string> errors;
};

LogOutcome startLog(const std::string& name) {
    tvxengine::Server server;
    RecordingMessages messages;
    server.SetMessageHandler(&messages);
    server.SetDebugLogging(name, 1);
    server.Initialize();
    server.Shutdown();
    return LogOutcome{server.DebugLogName(), server.InitResults().Text(), messages.errors};
}

// A file that must stay as it was: its content, or absent when `content` is empty.
struct Untouched {
    std::string path;
    std::string content;
};

struct Planted {
    const char* name;
    // Puts something under `log` (inside the shared folder) and returns what must stay as it
    // was; `folder` is a private folder of the test for files the plant needs.
    std::function<Untouched(const std::string& log, const TempFolder& folder)> plant;
    const char* why;
};

void PrintTo(const Planted& planted, std::ostream* out) {
    *out << planted.name;
}

const fs::perms kReadWriteForAll = fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write |
                                   fs::perms::others_read | fs::perms::others_write;

class PlantedTest : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedTest, IsNotWrittenAndTheEngineSaysWhy) {
    TempFolder folder;
    const std::string shared = folder.Path("shared");
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
    const std::string log = shared + "/debuglog.txt";
    const Untouched untouched = GetParam().plant(log, folder);

    const LogOutcome outcome = startLog(log);

    if (untouched.content.empty()) {
        EXPECT_FALSE(fs::exists(untouched.path)) << untouched.path << " was made";
    } else {
        EXPECT_EQ(testsupport::readFile(untouched.path), untouched.content) << untouched.path;
    }
    EXPECT_EQ(outcome.name, "");
    const std::string problem =
        "The debug log " + log + " is not written: " + std::string(GetParam().why);
    EXPECT_EQ(outcome.errors, std::vector<std::string>{problem});
    EXPECT_NE(outcome.results.find(problem + "\n"), std::string::npos) << outcome.results;
}

INSTANTIATE_TEST_SUITE_P(
    UnderTheLogsName, PlantedTest,
    ::testing::Values(Planted{"LinkToAFile",
                              [](const std::string& log, const TempFolder& folder) {
                                  const std::string target = folder.Write("victim.txt", "victim\n");
                                  fs::create_symlink(target, log);
                                  return Untouched{target, "victim\n"};
                              },
                              "it is a symbolic link"},
                      Planted{"LinkToAMissingFile",
                              [](const std::string& log, const TempFolder& folder) {
                                  const std::string target =
                                      folder.Path("made-through-the-link.txt");
                                  fs::create_symlink(target, log);
                                  return Untouched{target, ""};
                              },
                              "it is a symbolic link"},
                      Planted{"HardLinkToAFile",
                              [](const std::string& log, const TempFolder& folder) {
                                  const std::string target = folder.Write("victim.txt", "victim\n");
                                  fs::create_hard_link(target, log);
                                  return Untouched{target, "victim\n"};
                              },
                              "the file has other names (hard links)"},
                      Planted{"Fifo",
                              [](const std::string& log, const TempFolder&) {
                                  EXPECT_EQ(mkfifo(log.c_str(), 0666), 0);
                                  return Untouched{log + ".other", ""};
                              },
                              "it is not a regular file"},
                      Planted{"Folder",
                              [](const std::string& log, const TempFolder&) {
                                  fs::create_directory(log);
                                  return Untouched{log + "/debuglog.txt", ""};
                              },
                              "it is not a regular file"},
                      Planted{
                          "FileOfAnotherUser",
                          [](const std::string& log, const TempFolder&) {
                              EXPECT_EQ(geteuid(), 0u)
                                  << "making a file of another user needs the tests to run as root";
                              testsupport::writeFile(log, "theirs\n");
                              EXPECT_EQ(chown(log.c_str(), 65534, 65534), 0);
                              fs::permissions(log, kReadWriteForAll);
                              return Untouched{log, "theirs\n"};
                          },
                          "the file belongs to another user"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DebugLogTest, AnOwnLogIsMadePrivateAndAddedTo) {
    TempFolder folder;
    const std::string fresh = folder.Path("fresh.txt");
    const std::string kept = folder.Write("kept.txt", "earlier line\n");
    for (const std::string& log : {fresh, kept}) {
        tvxengine::Server server;
        server.SetDebugLogging(log, 1);
        EXPECT_EQ(server.DebugLogName(), log);
        server.Initialize();
    }
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string text = testsupport::readFile(kept);
    EXPECT_EQ(text.rfind("earlier line\n", 0), 0u) << text;
    EXPECT_NE(text.find(" Debug logging started, flags 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Initialize: Tolvenix Engine initialized\n"), std::string::npos) << text;
}

// A log in the private folder is named before Initialize makes that folder: it waits for it.
// A log whose folder never comes is reported by Initialize.
TEST(DebugLogTest, ALogWaitsForTheFolderInitializeMakes) {
    TempFolder folder;
    const std::string privateDir = folder.Path("private");
    for (const std::string& log :
         {privateDir + "/debuglog.txt", folder.Path("none/debuglog.txt")}) {
        tvxengine::Server server;
        RecordingMessages messages;
        server.SetMessageHandler(&messages);
        server.SetPrivateDir(privateDir);
        server.SetDebugLogging(log, 1);
        EXPECT_EQ(server.DebugLogName(), log);
        EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
        server.Initialize();
        if (log.find("/none/") == std::string::npos) {
            EXPECT_TRUE(messages.errors.empty()) << messages.errors.front();
            EXPECT_NE(testsupport::readFile(log).find(" Initialize: Tolvenix Engine initialized\n"),
                      std::string::npos);
        } else {
            const std::string problem =
                "The debug log " + log + " is not written: No such file or directory";
            EXPECT_EQ(messages.errors, std::vector<std::string>{problem});
            EXPECT_NE(server.InitResults().Text().find(problem + "\n"), std::string::npos)
                << server.InitResults().Text();
        }
    }
}

TEST(DebugLogTest, ANameWithoutAFolderLiesInTheTemporaryFolder) {
    TempFolder folder;
    const std::string temp = folder.Path("temp");
    fs::create_directory(temp);
    ScopedEnvironment tmpdir("TMPDIR", temp.c_str());
    const LogOutcome outcome = startLog("debuglog.txt");
    EXPECT_EQ(outcome.name, temp + "/debuglog.txt");
    EXPECT_TRUE(outcome.errors.empty()) << outcome.errors.front();
    EXPECT_NE(testsupport::readFile(temp + "/debuglog.txt").find(" Initialize: "),
              std::string::npos);
}

// Where a log named without a folder would lie when the temporary folder cannot be used, as
// a child process reports it: whether the log went anywhere (the root folder, the working
// folder, the refused folder) and what the engine said. `prepare` sets the child up (its
// temporary folder, a working folder of its own) and says whether it could.
struct Fallback {
    bool ran = false;
    std::string report;
};

Fallback startLogInChild(const std::function<bool()>& prepare) {
    int out[2];
    if (pipe(out) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        std::string report;
        if (!prepare()) {
            report = "the child could not prepare its temporary folder: " +
                     std::string(std::strerror(errno));
        } else {
            const LogOutcome outcome = startLog("debuglog.txt");
            report = "name=" + outcome.name + "\n";
            for (const std::string& error : outcome.errors) {
                report += "error=" + error + "\n";
            }
            for (const char* place : {"/debuglog.txt", "debuglog.txt"}) {
                if (fs::exists(place)) {
                    report += std::string("written=") + place + "\n";
                }
            }
            const std::string own = "/tmp/tolvenix-" + std::to_string(getuid()) + "/debuglog.txt";
            if (fs::exists(own)) {
                report += "written=" + own + "\n";
            }
        }
        (void)!write(out[1], report.data(), report.size());
        _exit(0);
    }
    close(out[1]);
    Fallback fallback;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        fallback.report.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    fallback.ran = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
    return fallback;
}

bool writeProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return done;
}

// Gives the calling process a /tmp of its own (an empty tmpfs in a mount namespace of its
// own), so that /tmp/tolvenix-<uid> can be made as the case needs without touching the real
// one. A user who is not root gets the namespace inside a user namespace of their own.
bool ownTmp() {
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else {
        const std::string uid = std::to_string(getuid());
        const std::string gid = std::to_string(getgid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !writeProcFile("/proc/self/gid_map", gid + " " + gid + " 1")) {
            return false;
        }
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
}

TEST(DebugLogTest, NoUsableTemporaryFolderMeansNoLogAnywhere) {
    ASSERT_FALSE(fs::exists("/debuglog.txt"))
        << "/debuglog.txt is there from before (an older engine put it there): remove it, so "
           "that this test can tell whether the engine writes there";
    const std::string problem =
        "The debug log debuglog.txt is not written: there is no private temporary folder "
        "($TMPDIR, else /tmp/tolvenix-<uid> of this user alone): ";
    {
        // In a /tmp of the child's own: other programs may have a log in the real
        // /tmp/tolvenix-<uid>, which would read as one written here.
        SCOPED_TRACE("TMPDIR names a file");
        const Fallback fallback = startLogInChild([] {
            if (!ownTmp()) {
                return false;
            }
            std::error_code error;
            fs::create_directory("/tmp/work", error);
            std::ofstream("/tmp/not-a-folder") << "x";
            return !error && fs::is_regular_file("/tmp/not-a-folder") &&
                   setenv("TMPDIR", "/tmp/not-a-folder", 1) == 0 && chdir("/tmp/work") == 0;
        });
        ASSERT_TRUE(fallback.ran) << fallback.report;
        EXPECT_EQ(fallback.report, "name=\nerror=" + problem + "Not a directory\n");
    }
    {
        // Root makes it another user's; anyone else makes it open to others.
        SCOPED_TRACE("/tmp/tolvenix-<uid> is not the user's alone");
        const Fallback fallback = startLogInChild([] {
            if (!ownTmp() || unsetenv("TMPDIR") != 0) {
                return false;
            }
            const std::string own = "/tmp/tolvenix-" + std::to_string(getuid());
            if (mkdir("/tmp/work", 0700) != 0 || chdir("/tmp/work") != 0 ||
                mkdir(own.c_str(), 0700) != 0) {
                return false;
            }
            return geteuid() == 0 ? chown(own.c_str(), 65534, 65534) == 0
                                  : chmod(own.c_str(), 0777) == 0;
        });
        ASSERT_TRUE(fallback.ran) << fallback.report;
        EXPECT_EQ(fallback.report, "name=\nerror=" + problem + "Operation not permitted\n");
    }
}

}  // namespace
