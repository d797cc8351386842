// The halvane program's switches, run as a real process. They need no display.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/dprocessrunner.h"
#include "halvane/chalvaneregistration.h"
#include "platform/registry.h"
#include "testsupport/tempfolder.h"

using namespace common;

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;

class HalvaneProgramTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "").string().c_str(), 1); }
    void TearDown() override { unsetenv("TOLVENIX_REGISTRY_DIR"); }

    // Runs halvane with `arguments`; returns its exit code and sets `output`.
    static int run(const std::string& arguments, std::string* output = nullptr) {
        DProcessRunner runner(HALVANE_PROGRAM, arguments);
        DString collected;
        if (runner.run(true, "", collected) != 0)
            return -1000;
        if (output != nullptr)
            *output = collected.c_str();
        return runner.exitCode();
    }

    static bool registered() {
        RegistryKey key;
        return key.open(RegistryRoot::kClassesRoot, "AppID\\halvane.EXE") == RegistryStatus::kOk;
    }

    testsupport::TempFolder folder_;
};

TEST_F(HalvaneProgramTest, RegisterAndUnregisterSwitches) {
    EXPECT_EQ(run("/RegServer"), 0);
    EXPECT_TRUE(registered());
    EXPECT_EQ(run("-unregserver"), 0);
    EXPECT_FALSE(registered());
    EXPECT_EQ(run("/Register"), 0);
    EXPECT_TRUE(registered());
    EXPECT_EQ(run("/Unregister"), 0);
    EXPECT_FALSE(registered());
}

TEST_F(HalvaneProgramTest, EmbeddingShowsNothing) {
    // A dialog would wait for the user; a prompt end shows that none was opened.
    EXPECT_EQ(run("/Embedding"), 0);
    EXPECT_EQ(run("-Automation"), 0);
    EXPECT_FALSE(registered());
}

TEST_F(HalvaneProgramTest, RegistrationFailureIsReported) {
    std::ofstream(platform::registryHivePath(RegistryRoot::kClassesRoot)) << "damaged\n";
    std::string output;
    EXPECT_EQ(run("/RegServer", &output), 1);
    EXPECT_NE(output.find("halvane: "), std::string::npos) << output;
    EXPECT_NE(output.find("classes.reg"), std::string::npos) << output;
}

}  // namespace
