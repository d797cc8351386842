// Initialising the engine, its messages, options and objects.
#include "engine/server.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/indexjob.h"
#include "engine/options.h"
#include "engine/servermessagehandler.h"
#include "engine/wordlistbuilder.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::Server;

// Collects the engine's callbacks in one string, a line for each, with a prefix for the kind. A
// test can then check that a kind of message was sent, or that none of that kind came, by
// searching for "E:", "I:" or "Q:".
class Messages : public tvxengine::ServerMessageHandler {
public:
    void ReceiveErrorMessage(const std::string& m) override { log += "E:" + m + "\n"; }
    void ReceiveInfoMessage(const std::string& m) override { log += "I:" + m + "\n"; }
    bool ReceiveQuestion(const std::string& m) override {
        log += "Q:" + m + "\n";
        // The answer is the same for any question, so a run of the engine does not depend on its
        // wording.
        return true;
    }
    std::string log;
};

TEST(ServerTest, InitializeCreatesThePrivateFolderAndSendsTestMessages) {
    TempFolder folder;
    Server server;
    Messages messages;
    EXPECT_EQ(server.StatusText(), "Not initialized");
    server.SetHomeDir(folder.Path());
    // Neither "private" nor "private/user" is made by the test, so Initialize() has to create both
    // levels.
    server.SetPrivateDir(folder.Path("private/user"));
    // The handler and the test switches are set before Initialize(), because the messages are
    // expected in the log as soon as it returns.
    server.SetMessageHandler(&messages);
    server.SetSendTestError(true);
    server.SetSendTestQuestion(true);
    EXPECT_EQ(server.Initialize(), tvxengine::kInitOk);
    EXPECT_TRUE(server.Initialized());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("private/user")));
    EXPECT_EQ(server.StatusText(), "Initialized");
    EXPECT_NE(messages.log.find("E:This is a test error"), std::string::npos);
    EXPECT_NE(messages.log.find("Q:This is a test question"), std::string::npos);
    // No test information message was asked for, so an "I:" line here would mean that messages
    // reach the wrong callback.
    EXPECT_EQ(messages.log.find("I:"), std::string::npos);
    EXPECT_NE(server.InitResults().Text().find("Home folder: " + folder.Path()), std::string::npos);
    server.Shutdown();
    EXPECT_FALSE(server.Initialized());
    EXPECT_EQ(server.StatusText(), "Shut down");
}

TEST(ServerTest, InitializeFailsForAMissingHomeFolderOrUnusablePrivateFolder) {
    TempFolder folder;
    Server missingHome;
    Messages messages;
    missingHome.SetMessageHandler(&messages);
    // The path is never created. The message must contain its last part, so that a user can tell
    // which folder is meant.
    missingHome.SetHomeDir(folder.Path("nowhere"));
    EXPECT_EQ(missingHome.Initialize(), tvxengine::kInitHomeDirMissing);
    EXPECT_FALSE(missingHome.Initialized());
    EXPECT_NE(missingHome.InitMessage().find("nowhere"), std::string::npos);
    EXPECT_NE(messages.log.find("E:"), std::string::npos);

    Server badPrivate;
    // "file" is a regular file, so no folder "file/sub" can be created below it. No home folder is
    // set here, which leaves the private folder as the cause of the failure.
    folder.Write("file", "not a folder");
    badPrivate.SetPrivateDir(folder.Path("file/sub"));
    EXPECT_EQ(badPrivate.Initialize(), tvxengine::kInitPrivateDirUnusable);
}

TEST(ServerTest, TheWritableFolderProbeLeavesAFileOfItsNameAlone) {
    TempFolder folder;
    // The probe takes its name from rand(); plant a user's file under the next name it draws.
    std::srand(7);
    const std::string planted = folder.Path("private/TolvenixTemp" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder.Path("private"));
    testsupport::writeFile(planted, "user data");
    // Seeding again with 7 makes rand() repeat the number used in the planted name. A call of
    // rand() between this line and the probe would end the collision, and the test would pass
    // without testing anything.
    std::srand(7);
    Server server;
    server.SetHomeDir(folder.Path());
    server.SetPrivateDir(folder.Path("private"));
    EXPECT_EQ(server.Initialize(), tvxengine::kInitOk);
    EXPECT_EQ(testsupport::readFile(planted), "user data");
    server.Shutdown();
}

TEST(ServerTest, OptionsSaveAndConfigurationFilesFromThePrivateFolder) {
    TempFolder folder;
    folder.Write("home/noise.dat", "alpha\n");
    // The two noise lists differ so that the word count shows which one was read. Of "the alpha
    // and omega" the private list leaves alpha and omega, 2 words; the list in the home folder
    // would leave the, and and omega, 3 words.
    folder.Write("private/noise.dat", "the\nand\n");
    folder.Write("docs/a.txt", "the alpha and omega");
    Server server;
    auto options = server.NewOptions();
    options->SetOptionsHomeDir(folder.Path("home"));
    options->SetOptionsPrivateDir(folder.Path("private"));
    options->SetNoiseWordList("noise.dat");
    options->SetHyphens(tvxengine::kHyphensIgnore);
    // Save() hands the options to the server: its home folder and the next options object show
    // them, even before Initialize().
    options->Save();
    EXPECT_EQ(server.HomeDir(), folder.Path("home"));
    EXPECT_EQ(server.NewOptions()->Hyphens(), tvxengine::kHyphensIgnore);
    server.Initialize();
    EXPECT_NE(server.InitResults().Text().find(folder.Path("private/noise.dat")),
              std::string::npos);

    auto job = server.NewIndexJob();
    job->SetIndexPath(folder.Path("index"));
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(folder.Path("docs"));
    job->Execute();
    EXPECT_EQ(job->WordsInIndex(), 2) << "noise words are not indexed";
    EXPECT_EQ(enginetest::search(server, folder.Path("index"), "alpha omega").names.size(), 1u);
}

TEST(ServerTest, AllocatedObjectsListsTheLiveObjects) {
    Server server;
    auto job = server.NewIndexJob();
    auto options = server.NewOptions();
    auto words = server.NewWordListBuilder();
    // One line for each type, name and count, in alphabetical order, with the server itself
    // included. A type whose last object is released loses its line instead of showing 0.
    EXPECT_EQ(server.AllocatedObjects(), "IndexJob 1\nOptions 1\nServer 1\nWordListBuilder 1\n");
    job.reset();
    words.reset();
    EXPECT_EQ(server.AllocatedObjects(), "Options 1\nServer 1\n");
}

TEST(ServerTest, DebugLogAndVirtualPaths) {
    TempFolder folder;
    Server server;
    server.SetDebugLogging(folder.Path("debug.log"), 2);
    EXPECT_EQ(server.DebugLogName(), folder.Path("debug.log"));
    server.Initialize();
    EXPECT_NE(folder.read("debug.log").find("Initialize: Tolvenix Engine initialized"),
              std::string::npos);
    // With a base folder the result is the path below it, blank unchanged. With an empty base it
    // is a file URL, in which the blank becomes %20 and "#" becomes %23.
    EXPECT_EQ(server.VirtualPathOf("/data/site/a b.htm", 1, 1, "/data"), "site/a b.htm");
    EXPECT_EQ(server.VirtualPathOf("/data/a b#.htm", 1, 1, ""), "file:///data/a%20b%23.htm");
    EXPECT_EQ(server.MajorVersion(), 6);
}

}  // namespace
