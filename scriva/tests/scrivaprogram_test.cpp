// The main routine with a recording engine: which engine calls a command line leads to, in
// which order and with which records, the progress lines, the callbacks, and refused names.
#include "scriva/scrivaprogram.h"

#include <sstream>

#include "scriva/batchrunner.h"
#include "scriva/commandline.h"
#include "scrivatestsupport.h"

namespace scrivatest {
namespace {

// Runs whole command lines through ScrivaProgram with RecordingEngine in place of a real engine.
// Run builds a TolvenixApp and the program, then returns the printed text, and the tests compare
// that text with the calls, records and buffers the engine kept. One engine_ serves all runs
// within a test, and Run clears just its call list, so other recorded fields keep their values
// until a later run overwrites them. Hooks set on the engine before a run fire the callbacks from
// inside Initialize and RunBatchScript. The last test goes without the fixture and calls
// BatchRunner's static callbacks directly.
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;

class ScrivaProgramTest : public ScrivaTest {
protected:
    void SetUp() override {
        ScrivaTest::SetUp();
        fs::create_directories(Path("install/bin"));
    }
    // Runs the main routine; the engine's calls are those after the version query.
    std::string Run(const std::vector<std::string>& arguments) {
        // Making the application already asks the engine for its version, recorded as 221, so the
        // call list is cleared after this line and before the program runs. A new application per
        // run also lets a changed registry setting take effect.
        TolvenixApp app(engine_, Path("install/bin"));
        engine_.calls.clear();
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        // The result is 0 for usage text, a failed start and a refused name alike, so the tests
        // tell these apart by the printed text. Refusals go to the normal output too, as the error
        // stream must stay empty.
        EXPECT_EQ(ScrivaProgram(app, engine_, in, out, err).Run(arguments), 0);
        EXPECT_EQ(err.str(), "");
        return out.str();
    }
    RecordingEngine engine_;
};

struct OrderCase {
    std::vector<std::string> arguments;
    std::vector<int> calls;
};

TEST_F(ScrivaProgramTest, EngineCallsInOrder) {
    const std::vector<int> none;
    // The numbers are the ordinals RecordingEngine pushes: 203 starts the log, 218 writes to it,
    // 212 and 214 get and set the options, 208 initializes, 213 runs the script and 210 shuts
    // down. A plain script name gives 218, 212, 214, 208, 213, 210; /t drops the first three, and
    // /l puts 203 in front. Switches work in either case and on either side of the name. A missing
    // or blank name, or an unknown switch even beside a good name, leads to no call.
    const OrderCase cases[] = {
        {{}, none},
        {{"/s"}, none},
        {{" \t"}, none},
        {{"/x"}, none},
        {{"run.txt", "/x"}, none},
        {{"run.txt"}, {218, 212, 214, 208, 213, 210}},
        {{"/t", "run.txt"}, {208, 213, 210}},
        {{"run.txt", "/L"}, {203, 218, 212, 214, 208, 213, 210}},
        {{"run.txt", "/l", "/t"}, {203, 208, 213, 210}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const std::string out = Run(c.arguments);
        EXPECT_EQ(engine_.calls, c.calls);
        if (c.calls.empty()) {
            // Comparing the whole output shows that nothing is printed besides the usage text.
            EXPECT_EQ(out, CommandLine::kUsageText);
        }
    }
}

TEST_F(ScrivaProgramTest, ProgressLinesAndCallbacks) {
    engine_.duringInitialize = [](const tvxInitInfo& info) {
        info.messageCallback(info.userData, "engine ready");
    };
    engine_.duringScript = [](const tvxInitInfo& info) {
        // A status text is printed when its number is above 0: 2 lets "Creating index" through,
        // while 0 and -1 drop their texts.
        info.statusCallback(info.userData, 2, "Creating index");
        info.statusCallback(info.userData, 0, "no number");
        info.statusCallback(info.userData, -1, "negative");
        info.errorCallback(info.userData, "Line 3: unknown command \"x\"");
        info.messageCallback(info.userData, "Found 2 documents");
    };
    const std::string out = Run({"/s", "run.txt", "/h", "/srv/home", "/p", Path("priv")});
    // The full text fixes the order as well: "engine ready" is sent from inside Initialize, so it
    // stands after the settings line and before the script's lines. Without /l the log file name
    // stays empty.
    EXPECT_EQ(out,
              "Tolvenix Batch Script Utility\n"
              "-----------------------------\n"
              "Home directory = /srv/home\n"
              "Private directory = " +
                  Path("priv") +
                  "\n"
                  "Log file: \n"
                  "Using Tolvenix Desktop registry option settings\n"
                  "engine ready\n"
                  "Creating index\n"
                  "Error reported through tvxInitInfo callback: Line 3: unknown command \"x\"\n"
                  "Found 2 documents\n");
    // The log text is handed over once although no /l started a log, and its lines end in CR LF,
    // unlike the printed ones.
    ASSERT_EQ(engine_.logTexts.size(), 1u);
    EXPECT_EQ(engine_.logTexts[0],
              "\r\n============== scriva ====================\r\n"
              "Setting up Tolvenix Desktop Registry settings\r\n"
              "=============================================\r\n");
}

TEST_F(ScrivaProgramTest, InitRecordAndScriptBuffer) {
    Run({"/h", "/srv/home", "/p", "/srv/priv", "/t", "/s", "run.txt"});
    // This is the copy RecordingEngine took inside Initialize, so it can still be read after Run
    // has destroyed the program and its runner.
    const tvxInitInfo& info = engine_.initInfo;
    EXPECT_EQ(info.size, 1092u);
    EXPECT_STREQ(info.homeDir, "/srv/home");
    EXPECT_STREQ(info.privateDir, "/srv/priv");
    // Copies, as the record is packed and its pointers may not be bound to references.
    const tvxTextCallback errorCallback = info.errorCallback;
    const tvxTextCallback messageCallback = info.messageCallback;
    const tvxNumberTextCallback statusCallback = info.statusCallback;
    const void* userData = info.userData;
    EXPECT_EQ(errorCallback, &BatchRunner::ErrorCallback);
    EXPECT_EQ(messageCallback, &BatchRunner::MessageCallback);
    EXPECT_EQ(statusCallback, &BatchRunner::StatusCallback);
    EXPECT_NE(userData, nullptr);
    EXPECT_EQ(info.reservedWord, 0u);
    // The recorder starts this field at -1, so 0 proves that the program set the status before the
    // call.
    EXPECT_EQ(engine_.initStatusIn, 0);
    // The bytes not named stay 0.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
    // Offset 1091 is the last byte of the 1092-byte record, so the check reaches its very end.
    for (size_t offset : {4u, 5u, 6u, 7u, 1064u, 1065u, 1066u, 1067u, 1076u, 1091u}) {
        EXPECT_EQ(bytes[offset], 0) << offset;
    }
    // The recorder copies 256 bytes, whatever the name's length, so the name is cut at the first
    // NUL before comparing.
    EXPECT_EQ(engine_.scriptBuffer.substr(0, engine_.scriptBufferNulAt), "run.txt");
    EXPECT_EQ(engine_.scriptStatusIn, 1) << "/t";

    // The second run overwrites the 1 left by the first, showing that the incoming script status
    // follows /t.
    Run({"run.txt"});
    EXPECT_EQ(engine_.scriptStatusIn, 0);
}

TEST_F(ScrivaProgramTest, FailedStartIsReportedAndTheScriptStillRuns) {
    engine_.initStatus = 2;
    engine_.initErrorCode = 2;
    const std::string out = Run({"/t", "/h", "/srv/home", "run.txt"});
    // A failed Initialize stops neither the script call nor the shutdown.
    EXPECT_EQ(engine_.calls, (std::vector<int>{208, 213, 210}));
    EXPECT_NE(out.find("Using default option settings\n"
                       "Tolvenix Engine did not initialize\n"
                       "Error code = 2\n"),
              std::string::npos)
        << out;

    // Only the low 16 bits of the status count.
    engine_.initStatus = 0x10000;
    // 0x10000 has 0 in its low 16 bits and so counts as success. The error code is still 2 from
    // above, which shows that the code alone does not bring the failure line.
    EXPECT_EQ(Run({"/t", "run.txt"}).find("did not initialize"), std::string::npos);
}

TEST_F(ScrivaProgramTest, FoldersFromTheProgramAndTheRegistry) {
    // Without /h the program folder; /l puts the engine's log there.
    std::string out = Run({"run.txt", "/l", "/t"});
    EXPECT_NE(out.find("Home directory = " + Path("install/bin") + "\n"), std::string::npos);
    EXPECT_NE(out.find("Private directory = \n"), std::string::npos);
    EXPECT_EQ(engine_.logPath, Path("install/bin") + "/tolvenix.log");
    EXPECT_NE(out.find("Log file: " + Path("install/bin") + "/tolvenix.log\n"), std::string::npos);

    // The registry's private folder counts even with /t; /p wins over it; /h stays as typed.
    SetText(kUser, "PrivateDir", Path("registry-private"));
    out = Run({"run.txt", "/t", "/h", "rel/home/"});
    EXPECT_STREQ(engine_.initInfo.privateDir, Path("registry-private").c_str());
    EXPECT_STREQ(engine_.initInfo.homeDir, "rel/home/");
    Run({"run.txt", "/p", "/srv/given"});
    EXPECT_STREQ(engine_.initInfo.privateDir, "/srv/given");

    // A registry folder that cannot be used leaves the private folder empty.
    SetText(kUser, "PrivateDir", Path("missing/parent"));
    out = Run({"run.txt", "/t"});
    EXPECT_STREQ(engine_.initInfo.privateDir, "");
    EXPECT_NE(out.find("Private directory = \n"), std::string::npos);
}

TEST_F(ScrivaProgramTest, NamesTooLongForTheEngineAreRefused) {
    // 251 + 4 = 255 bytes, which with the closing NUL exactly fill the 256-byte script buffer.
    const std::string name255 = std::string(251, 's') + ".txt";
    Run({name255, "/t"});
    EXPECT_EQ(engine_.scriptBuffer.substr(0, engine_.scriptBufferNulAt), name255);

    const std::string name256 = std::string(252, 's') + ".txt";
    EXPECT_EQ(Run({name256}),
              "The script name is too long (256 bytes, at most 255): " + name256 + "\n");
    // The refusal comes before the first engine call, so there is no log text and nothing to shut
    // down.
    EXPECT_TRUE(engine_.calls.empty());

    // The slash and 510 letters make 511 bytes, the longest folder accepted; one more letter below
    // gives 512 and is refused.
    const std::string folder511 = "/" + std::string(510, 'h');
    Run({"run.txt", "/t", "/h", folder511, "/p", folder511});
    EXPECT_EQ(std::string(engine_.initInfo.homeDir), folder511);
    EXPECT_EQ(std::string(engine_.initInfo.privateDir), folder511);

    const std::string folder512 = folder511 + "h";
    EXPECT_EQ(Run({"run.txt", "/h", folder512}),
              "The home directory is too long (512 bytes, at most 511): " + folder512 + "\n");
    EXPECT_TRUE(engine_.calls.empty());
    EXPECT_EQ(Run({"run.txt", "/p", folder512}),
              "The private directory is too long (512 bytes, at most 511): " + folder512 + "\n");
    EXPECT_TRUE(engine_.calls.empty());
}

TEST(BatchRunnerCallbacks, WriteOnlyForARunnerWithItsMarker) {
    RecordingEngine engine;
    std::istringstream in;
    std::ostringstream out;
    {
        BatchRunner runner(engine, in, out);
        BatchRunner::MessageCallback(nullptr, "no runner");
        BatchRunner::ErrorCallback(nullptr, "no runner");
        BatchRunner::StatusCallback(nullptr, 1, "no runner");
        // Readable memory that is not a runner: the first word is set and the other 63 are 0. The
        // callbacks must print nothing for it, just as for null.
        uint32_t stranger[64] = {0x12345678};
        BatchRunner::MessageCallback(stranger, "not a runner");
        BatchRunner::ErrorCallback(stranger, "not a runner");
        BatchRunner::StatusCallback(stranger, 1, "not a runner");
        EXPECT_EQ(out.str(), "");
        BatchRunner::MessageCallback(&runner, "m");
        BatchRunner::ErrorCallback(&runner, "e");
        BatchRunner::StatusCallback(&runner, 1, "s");
        BatchRunner::StatusCallback(&runner, 0, "zero");
        BatchRunner::StatusCallback(&runner, -5, "negative");
        // The texts sent with 0 and -5 are missing here, the same rule as in a full run.
        EXPECT_EQ(out.str(), "m\nError reported through tvxInitInfo callback: e\ns\n");
        EXPECT_EQ(runner.InitInfo()->size, 1092u);
        // The init record can be had until ShutDown; afterwards InitInfo gives null, so callers
        // must check for it.
        runner.ShutDown();
        EXPECT_EQ(runner.InitInfo(), nullptr);
    }
}

}  // namespace
}  // namespace scrivatest
