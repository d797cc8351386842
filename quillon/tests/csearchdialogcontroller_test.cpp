// The search dialog's decisions on a real index of a few files.
#include "quillon/csearchdialogcontroller.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/searchjob.h"
#include "quillon/tests/testindex.h"
#include "samplekit/demosettings.h"
#include "testsupport/tempfolder.h"

namespace quillon {
namespace {

// The folder and its index are static: built once for the suite and shared, which works because
// these tests only search the index and never change it. The engine is a plain member, so each
// test gets its own.
class SearchDialogControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempFolder("quillon-search");
        // BuildIndex returns an error text, so the empty string means success. The word counts in
        // the three documents matter: later tests derive their expected numbers from them.
        ASSERT_EQ(
            quillontest::BuildIndex(*folder_, {{"one.txt", "fox fox fox foxes jumps over the dog"},
                                               {"two.txt", "a quick fox and a lazy dog"},
                                               {"three.txt", "cats and dogs, nothing else"}}),
            "");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string Index() { return (*folder_ / "index").string(); }

    // Polls until the search ended, as the dialog's timer does.
    CSearchDialogController::PollResult RunToEnd(CSearchDialogController& controller) {
        CSearchDialogController::PollResult result;
        // The cap of 400 polls turns a search that never ends into a failed check instead of a
        // hanging test run.
        for (int i = 0; i < 400 && !result.done; ++i)
            result = controller.Poll(50);
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns a result.
        EXPECT_TRUE(result.done);
        return result;
    }

    SearchDialogFields Fields(const std::string& request) {
        SearchDialogFields fields;
        fields.request = request;
        fields.indexesToSearch = Index();
        return fields;
    }

    static testsupport::TempFolder* folder_;
    tvxengine::Server engine_;
};

testsupport::TempFolder* SearchDialogControllerTest::folder_ = nullptr;

TEST_F(SearchDialogControllerTest, WordListShowsTheWordsAroundTheTypedWordWithCounts) {
    CSearchDialogController controller(engine_);
    ASSERT_TRUE(controller.OpenWordListIndex(Index()));
    const std::string list = controller.WordListText(Fields("fox"));
    // The number counts documents, not occurrences: "fox" stands three times in one.txt and once
    // in two.txt, and the list says 2. It is right-aligned in eight columns, with two spaces
    // before the word, so the searched strings depend on exact spacing.
    EXPECT_NE(list.find("       2  fox\n"), std::string::npos) << list;
    EXPECT_NE(list.find("       1  foxes\n"), std::string::npos) << list;
    EXPECT_NE(list.find("  dogs\n"), std::string::npos) << list;
    // The list follows the word: another word, another neighbourhood.
    const std::string other = controller.WordListText(Fields("quick"));
    EXPECT_NE(other, list);
    EXPECT_NE(other.find("       1  quick\n"), std::string::npos) << other;
}

TEST_F(SearchDialogControllerTest, MatchingWordListAppendsAStarWhenNoOptionIsChecked) {
    CSearchDialogController controller(engine_);
    ASSERT_TRUE(controller.OpenWordListIndex(Index()));
    SearchDialogFields fields = Fields("fo");
    fields.showMatches = true;
    // With matching on and no option checked, "fo" is looked up as "fo*". The whole text is
    // compared, so words outside the pattern, such as "dog", must not appear.
    EXPECT_EQ(controller.WordListText(fields), "       2  fox\n       1  foxes\n");
    fields.stemming = true;  // flags not 0: the request is taken as it is, with no "*"
    const std::string stemmed = controller.WordListText(fields);
    EXPECT_EQ(stemmed.find("fox"), std::string::npos) << stemmed;
    fields.request = "dog";
    // With stemming still checked, a whole word is found without a "*". The count is 2, from
    // one.txt and two.txt; "dogs" in three.txt is a word of its own in the list.
    EXPECT_NE(controller.WordListText(fields).find("       2  dog\n"), std::string::npos);
}

TEST_F(SearchDialogControllerTest, IndexThatCannotBeOpenedSaysSo) {
    CSearchDialogController controller(engine_);
    EXPECT_FALSE(controller.OpenWordListIndex((*folder_ / "missing").string()));
    EXPECT_EQ(controller.WordListText(Fields("fox")), "Unable to access index");
    // A failed open is not final: the same controller accepts a good index afterwards, and the
    // error text no longer takes the place of the list.
    EXPECT_TRUE(controller.OpenWordListIndex(Index()));
    EXPECT_NE(controller.WordListText(Fields("fox")), "Unable to access index");
}

TEST_F(SearchDialogControllerTest, ReleasingTheWordListTwiceIsHarmless) {
    CSearchDialogController controller(engine_);
    ASSERT_TRUE(controller.OpenWordListIndex(Index()));
    controller.ReleaseWordList();
    controller.ReleaseWordList();
    // A released list gives an empty text, not the "Unable to access index" of a failed open.
    // Release is also final: the next line shows that the controller refuses to open even a good
    // index after it.
    EXPECT_EQ(controller.WordListText(Fields("fox")), "");
    EXPECT_FALSE(controller.OpenWordListIndex(Index()));
}

TEST(SearchDialogFlagsTest, EachOptionAddsItsBit) {
    SearchDialogFields fields;
    EXPECT_EQ(CSearchDialogController::MatchFlags(fields), 0);
    // The eight word-list options are set together. Their values are distinct bits, so the sum
    // expected below equals their combination: 247 for the small ones plus 0x4000.
    fields.fuzzySearch = fields.phonic = fields.stemming = fields.synonyms = true;
    fields.userSynonyms = fields.wordNetSynonyms = fields.wordNetRelated = true;
    fields.regularExpression = true;
    fields.naturalLanguage = true;  // not a word-list option
    EXPECT_EQ(CSearchDialogController::MatchFlags(fields), 1 + 2 + 4 + 16 + 32 + 64 + 128 + 0x4000);
}

TEST(SearchDialogJobTest, FieldsBecomeJobSettings) {
    tvxengine::Server engine;
    SearchDialogFields fields;
    fields.request = "fox";
    fields.indexesToSearch = "/a;/b";
    fields.fuzziness = 3;  // not used while Fuzzy Search is unchecked
    fields.stemming = fields.naturalLanguage = fields.wordNetRelated = true;
    // The number fields hold free text. The leading number is cut to a whole one and the rest
    // ignored, so "12.9 files" gives 12, while an empty field gives 0.
    fields.maxFilesToRetrieve = "12.9 files";
    fields.autoStopLimit = "";
    auto job = engine.NewSearchJob();
    CSearchDialogController::ApplyToJob(fields, *job);
    EXPECT_EQ(job->Request(), "fox");
    EXPECT_EQ(job->IndexesToSearch(), "/a;/b");
    EXPECT_EQ(job->Fuzziness(), 0);
    EXPECT_TRUE(job->Stemming());
    EXPECT_TRUE(job->NaturalLanguage());
    EXPECT_TRUE(job->WordNetRelated());
    EXPECT_FALSE(job->Phonic());
    EXPECT_FALSE(job->Synonyms());
    EXPECT_EQ(job->MaxFilesToRetrieve(), 12);
    EXPECT_EQ(job->AutoStopLimit(), 0);
    EXPECT_TRUE(job->ResultsInMemory());
    // 0x1000 goes with optimizeSearch, which is on by default: the second job below, made with it
    // off, keeps only 0x8000.
    EXPECT_EQ(job->SearchFlags(), 0x1000 + 0x8000);

    fields.fuzzySearch = true;
    fields.optimizeSearch = false;
    // A new job, so that nothing set by the first call can hide a setting that the second call
    // fails to make.
    auto second = engine.NewSearchJob();
    CSearchDialogController::ApplyToJob(fields, *second);
    EXPECT_EQ(second->Fuzziness(), 3);
    EXPECT_EQ(second->SearchFlags(), 0x8000);
}

TEST_F(SearchDialogControllerTest, SearchRunsOnTheEngineThreadAndHandsOverItsResults) {
    CSearchDialogController controller(engine_);
    EXPECT_EQ(controller.StartSearch(Fields("fox")), "Starting Search");
    EXPECT_TRUE(controller.Searching());
    EXPECT_FALSE(controller.CanClose());
    // A refused start returns an empty status and leaves the running search alone: the request
    // handed over at the end is still "fox".
    EXPECT_EQ(controller.StartSearch(Fields("dog")), "");  // one search at a time
    const auto result = RunToEnd(controller);
    // Four hits are three "fox" in one.txt and one in two.txt. "foxes" is not a hit, as stemming
    // is off.
    EXPECT_EQ(result.status, "Search complete.   2 files with  4 hits");
    EXPECT_TRUE(controller.CanClose());
    ASSERT_TRUE(controller.Found());
    std::string request;
    const auto results = controller.TakeResults(request);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(request, "fox");
    EXPECT_EQ(results->Count(), 2);
    // The results are handed over once; a second call finds nothing left and returns null.
    EXPECT_EQ(controller.TakeResults(request), nullptr);
}

TEST_F(SearchDialogControllerTest, SearchWithoutHitsKeepsTheDialogOpen) {
    CSearchDialogController controller(engine_);
    controller.StartSearch(Fields("zebra"));
    // No hits is still a normal completion with its usual text. Only Found() tells the caller that
    // there is nothing to take.
    EXPECT_EQ(RunToEnd(controller).status, "Search complete.   0 files with  0 hits");
    EXPECT_FALSE(controller.Found());
    std::string request;
    EXPECT_EQ(controller.TakeResults(request), nullptr);
}

TEST_F(SearchDialogControllerTest, EngineErrorsReplaceTheCompletionText) {
    CSearchDialogController controller(engine_);
    SearchDialogFields fields = Fields("fox");
    fields.indexesToSearch = (*folder_ / "missing").string();
    controller.StartSearch(fields);
    const auto result = RunToEnd(controller);
    // The wording of the error is the engine's, so the test asks only that some text is there and
    // that it does not claim completion.
    EXPECT_EQ(result.status.find("Search complete."), std::string::npos) << result.status;
    EXPECT_FALSE(result.status.empty());
}

TEST_F(SearchDialogControllerTest, StopRequestEndsTheSearch) {
    CSearchDialogController controller(engine_);
    controller.StartSearch(Fields("fox"));
    controller.RequestStop();
    // The status is not checked, because so small a search may finish before the request is seen.
    // What must hold either way is that polling reaches the end.
    RunToEnd(controller);
    EXPECT_FALSE(controller.Searching());
}

TEST_F(SearchDialogControllerTest, SavedFieldsRoundTripThroughTheSettingsStore) {
    // The settings store is pointed at a new, empty folder before the first read, which is why the
    // request starts out empty below.
    testsupport::TempFolder registry("quillon-registry");
    ::setenv("TOLVENIX_REGISTRY_DIR", registry.string().c_str(), 1);
    EXPECT_EQ(CSearchDialogController::ReadSavedFields().request, "");
    SearchDialogFields fields = Fields("fox and dog");
    CSearchDialogController::SaveFields(fields);
    const SearchDialogFields saved = CSearchDialogController::ReadSavedFields();
    EXPECT_EQ(saved.request, "fox and dog");
    EXPECT_EQ(saved.indexesToSearch, Index());
    // Read past the controller, to pin the application, section and key names under which the
    // request is stored.
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", "Request", ""),
              "fox and dog");
    ::unsetenv("TOLVENIX_REGISTRY_DIR");
}

}  // namespace
}  // namespace quillon
