// The settings store and the saved main window placement, on a registry hive in a temporary
// folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/registry.h"
#include "quillon/mainplacement.h"
#include "samplekit/demosettings.h"
#include "testsupport/tempfolder.h"

namespace quillon {
namespace {

// Points the registry at a folder of its own for each test, so a test starts without a hive and
// the user's real settings stay untouched. The folder is a member, so it exists before SetUp names
// it and outlasts TearDown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("TOLVENIX_REGISTRY_DIR", folder_.string().c_str(), 1); }
    void TearDown() override { ::unsetenv("TOLVENIX_REGISTRY_DIR"); }

    // The hive file as raw text, for checking how a value is stored and not just that it reads
    // back.
    std::string UserHive() const { return folder_.read("user.reg"); }

    testsupport::TempFolder folder_{"quillon-settings"};
};

TEST_F(SettingsTest, ValuesLieUnderTheSampleProgramsKeyAsText) {
    ASSERT_TRUE(
        samplekit::DemoSettings::SaveSetting("TolvenixEngineDemo6", "Settings", "Request", "fox"));
    // The closing bracket shows that "Settings" is the last part of the key's path.
    EXPECT_NE(UserHive().find("Software\\VB and VBA Program Settings\\TolvenixEngineDemo6\\"
                              "Settings]"),
              std::string::npos)
        << UserHive();
    EXPECT_NE(UserHive().find("\"Request\"=\"fox\""), std::string::npos) << UserHive();
    EXPECT_EQ(
        samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", "Request", "none"),
        "fox");
}

TEST_F(SettingsTest, MissingHiveKeyOrValueGivesTheDefault) {
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("quillon", "Settings", "MainLeft", "1000"),
              "1000");
    // Creates the hive and the section, so the next two reads meet a missing value and a missing
    // key, no longer a missing hive.
    ASSERT_TRUE(samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainTop", "5"));
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("quillon", "Settings", "MainLeft", "d"), "d");
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("quillon", "Other", "MainTop", "d"), "d");
}

TEST_F(SettingsTest, NumberValueReadsAsItsDecimalText) {
    platform::RegistryKey key;
    // Goes past SaveSetting, which writes string values only, to store a number under the same
    // key.
    ASSERT_EQ(key.create(platform::RegistryRoot::kCurrentUser,
                         samplekit::DemoSettings::SectionKey("quillon", "Settings")),
              platform::RegistryStatus::kOk);
    ASSERT_EQ(key.writeValue("MainWidth", platform::RegistryValue::fromDword(7200)),
              platform::RegistryStatus::kOk);
    EXPECT_EQ(MainPlacement::Read().width, 7200.0f);
}

TEST_F(SettingsTest, PlacementDefaultsOnFirstStart) {
    EXPECT_EQ(MainPlacement::Read(), (MainPlacement{1000, 1000, 6500, 6500}));
}

TEST_F(SettingsTest, PlacementRoundTripsAndUnreadableKeysFallBack) {
    // All four numbers differ from the defaults, so a read that fell back could not pass. 30.5 is
    // exact in binary.
    const MainPlacement saved{1500, 30.5f, 9870, 8010};
    ASSERT_TRUE(saved.Write());
    EXPECT_NE(UserHive().find("\"MainTop\"=\"30.5\""), std::string::npos) << UserHive();
    EXPECT_EQ(MainPlacement::Read(), saved);

    // The leading 12 must not be taken: a text that is not wholly a number gives the default.
    ASSERT_TRUE(samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainLeft", "12px"));
    EXPECT_EQ(MainPlacement::Read().left, 1000.0f);
}

TEST(SingleTextTest, ShortestTextThatReadsBack) {
    EXPECT_EQ(SingleText(1000), "1000");
    EXPECT_EQ(SingleText(1234.5f), "1234.5");
    EXPECT_EQ(SingleText(-15), "-15");
    // 0.1f has no exact decimal form of few digits, so the check is that the text leads back to
    // the same float.
    EXPECT_EQ(ParseSingle(SingleText(0.1f), 0), 0.1f);
}

// The fallback -1 differs from each number expected here, so a refusal cannot look like a result.
TEST(ParseSingleTest, WholeTextMustBeANumber) {
    EXPECT_EQ(ParseSingle("1000", -1), 1000.0f);
    EXPECT_EQ(ParseSingle(" 15.5 ", -1), 15.5f);
    EXPECT_EQ(ParseSingle("+3", -1), 3.0f);
    EXPECT_EQ(ParseSingle("", -1), -1.0f);
    EXPECT_EQ(ParseSingle("12px", -1), -1.0f);
    EXPECT_EQ(ParseSingle("inf", -1), -1.0f);
}

TEST(TwipsTest, FifteenTwipsPerPixelAtNinetySixDotsPerInch) {
    EXPECT_EQ(TwipsToPixels(1500, 96), 100);
    // An inch has 1440 twips, so 6500 * 96 / 1440 = 433.33, which becomes 433.
    EXPECT_EQ(TwipsToPixels(6500, 96), 433);
    EXPECT_EQ(TwipsToPixels(1440, 144), 144);
    EXPECT_DOUBLE_EQ(PixelsToTwips(100, 96), 1500);
    EXPECT_DOUBLE_EQ(PixelsToTwips(144, 144), 1440);
}

}  // namespace
}  // namespace quillon
