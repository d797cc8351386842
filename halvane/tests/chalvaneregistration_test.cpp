/*
 * Checks how command line switches map to actions, and what registering and unregistering leave in
 * the registry. The registration tests run the real code against a registry kept in a temporary
 * folder, then read the keys back through readValue().
 */
#include "halvane/chalvaneregistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "halvane/chalvanecommandline.h"
#include "platform/registry.h"
#include "testsupport/tempfolder.h"

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;

TEST(CHalvaneCommandLineTest, Switches) {
    using Action = CHalvaneCommandLine::Action;
    // Case is ignored and either "/" or "-" may lead, but a word without a lead or with extra
    // letters, such as "/RegServerX", counts as no switch.
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
    } cases[] = {
        {{}, Action::kShowDialog},
        {{"/RegServer"}, Action::kRegister},
        {{"-regserver"}, Action::kRegister},
        {{"/Register"}, Action::kRegister},
        {{"/UNREGSERVER"}, Action::kUnregister},
        {{"-Unregister"}, Action::kUnregister},
        {{"/Embedding"}, Action::kEmbedding},
        {{"-automation"}, Action::kEmbedding},
        {{"RegServer", "file.txt", "/", "/RegServerX"}, Action::kShowDialog},
        {{"/RegServer", "/UnregServer"}, Action::kUnregister},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHalvaneCommandLine::parse(c.arguments), c.action)
            << (c.arguments.empty() ? "" : c.arguments[0]);
    // This form receives the program name as its first element, as main() does.
    const char* argv[] = {"halvane", "/unregserver"};
    EXPECT_EQ(CHalvaneCommandLine::parse(2, argv), Action::kUnregister);
}

class CHalvaneRegistrationTest : public ::testing::Test {
protected:
    // Must be set before the first registry call of a test, or the keys would go to the registry
    // of whoever runs it. Joining "" gives the path a trailing separator.
    void SetUp() override { setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "").string().c_str(), 1); }
    void TearDown() override { unsetenv("TOLVENIX_REGISTRY_DIR"); }

    // Gives "<missing>" both when the key cannot be opened and when it lacks the value, so the
    // tests can compare with one text in either case.
    static std::string readValue(const std::string& key, const std::string& name) {
        RegistryKey registryKey;
        RegistryValue value;
        if (registryKey.open(RegistryRoot::kClassesRoot, key) != RegistryStatus::kOk ||
            registryKey.readValue(name, value) != RegistryStatus::kOk)
            return "<missing>";
        return value.data;
    }

    testsupport::TempFolder folder_;
};

TEST_F(CHalvaneRegistrationTest, RegistersAndUnregistersTheApplicationIdentifier) {
    // Another program's entry under AppID stays.
    RegistryKey other;
    ASSERT_EQ(other.create(RegistryRoot::kClassesRoot, "AppID\\other.EXE"), RegistryStatus::kOk);
    ASSERT_EQ(other.writeValue("AppID", RegistryValue::fromString("{other}")), RegistryStatus::kOk);

    std::string error;
    ASSERT_EQ(CHalvaneRegistration::registerServer(error), 0) << error;
    EXPECT_EQ(readValue("AppID\\{02F1DD0B-FBB8-44BA-ABE0-B04D78679B93}", ""), "halvane");
    EXPECT_EQ(readValue("AppID\\halvane.EXE", "AppID"), "{02F1DD0B-FBB8-44BA-ABE0-B04D78679B93}");
    // Registering twice changes nothing.
    ASSERT_EQ(CHalvaneRegistration::registerServer(error), 0) << error;

    ASSERT_EQ(CHalvaneRegistration::unregisterServer(error), 0) << error;
    EXPECT_EQ(readValue("AppID\\{02F1DD0B-FBB8-44BA-ABE0-B04D78679B93}", ""), "<missing>");
    EXPECT_EQ(readValue("AppID\\halvane.EXE", "AppID"), "<missing>");
    EXPECT_EQ(readValue("AppID\\other.EXE", "AppID"), "{other}");
    // Unregistering what is already gone also succeeds.
    ASSERT_EQ(CHalvaneRegistration::unregisterServer(error), 0) << error;
}

TEST_F(CHalvaneRegistrationTest, ReportsAHiveItCannotWrite) {
    const std::string hive = platform::registryHivePath(RegistryRoot::kClassesRoot);
    // The unnamed stream closes at the end of this statement, so the bad content is on disk before
    // the registration reads it.
    std::ofstream(hive) << "not a hive\n";
    std::string error;
    EXPECT_EQ(CHalvaneRegistration::registerServer(error), -1);
    // The error must name the hive file, so that the user can tell which one is at fault.
    EXPECT_NE(error.find("classes.reg"), std::string::npos) << error;
    EXPECT_EQ(CHalvaneRegistration::unregisterServer(error), -1);
    EXPECT_NE(error.find("classes.reg"), std::string::npos) << error;
}

}  // namespace
