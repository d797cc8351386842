#include "morwen/morwensettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "samplekit/demosettings.h"
#include "testsupport/tempfolder.h"

namespace morwen {
namespace {

// The settings hive in a test folder for the test's length.
class MorwenSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("TOLVENIX_REGISTRY_DIR", hive_.string().c_str(), 1); }
    void TearDown() override { ::unsetenv("TOLVENIX_REGISTRY_DIR"); }
    static std::string Saved(const char* key) {
        return samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", key,
                                                   "<absent>");
    }
    testsupport::TempFolder hive_{"morwen-hive"};
};

TEST_F(MorwenSettingsTest, AbsentValuesReadEmptyAndUnchecked) {
    const IndexSettings index = IndexSettings::Load();
    EXPECT_EQ(index.indexPath + index.dirToIndex + index.includeFilters + index.excludeFilters, "");
    EXPECT_FALSE(index.createIndex);
    const SearchSettings search = SearchSettings::Load();
    EXPECT_EQ(search.indexesToSearch + search.request, "");
}

TEST_F(MorwenSettingsTest, IndexFieldsSurviveAndTheIndexBecomesTheOneToSearch) {
    IndexSettings index{"/data/idx", "/data/docs", "*.txt *.htm", "*.exe", true};
    index.Save();
    const IndexSettings back = IndexSettings::Load();
    EXPECT_EQ(back.indexPath, "/data/idx");
    EXPECT_EQ(back.dirToIndex, "/data/docs");
    EXPECT_EQ(back.includeFilters, "*.txt *.htm");
    EXPECT_EQ(back.excludeFilters, "*.exe");
    EXPECT_TRUE(back.createIndex);
    EXPECT_EQ(Saved("CreateIndex"), "1");
    EXPECT_EQ(SearchSettings::Load().indexesToSearch, "/data/idx");

    index.createIndex = false;
    index.Save();
    EXPECT_FALSE(IndexSettings::Load().createIndex);
}

TEST_F(MorwenSettingsTest, SearchFieldsSurvive) {
    SearchSettings{"\"/a b/idx\" \"/c\"", "fox and dog"}.Save();
    const SearchSettings back = SearchSettings::Load();
    EXPECT_EQ(back.indexesToSearch, "\"/a b/idx\" \"/c\"");
    EXPECT_EQ(back.request, "fox and dog");
    EXPECT_EQ(Saved("IndexPath"), "<absent>") << "the search dialog keeps to its own keys";
}

}  // namespace
}  // namespace morwen
