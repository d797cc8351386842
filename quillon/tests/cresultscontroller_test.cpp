// The results window's decisions on a real index: rows, sorting, and the conversion of a found
// document with its hits marked.
#include "quillon/cresultscontroller.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/searchjob.h"
#include "quillon/tests/testindex.h"
#include "testsupport/tempfolder.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// One index serves the whole suite, while each test gets its own engine and temporary folder. The
// documents hold "fox" three times (b.txt), once (a.txt) and twice (sub/c.html); the expected
// totals, sort orders and hit steps below all follow from these counts and from c.html lying in a
// subfolder.
class ResultsControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempFolder("quillon-results");
        // BuildIndex returns a text that is empty on success, so a failure shows its reason in the
        // test output.
        ASSERT_EQ(
            quillontest::BuildIndex(
                *folder_, {{"b.txt", "fox fox fox and more"},
                           {"a.txt", "one fox here"},
                           {"sub/c.html",
                            "<html><body><p>fox <b>and</b> fox</p><script>alert(1)</script></body>"
                            "</html>"}}),
            "");
    }
    // The folder goes only after the last test, because each search reads the index inside it.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Makes a folder of the test's own the temporary folder, so that a test can check where
    // converted files go. The variable belongs to the whole process, so TearDown removes it again;
    // a value set from outside is not restored.
    void SetUp() override {
        fs::create_directories(temp_ / "t");
        ::setenv("TMPDIR", (temp_ / "t").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    // Uses EXPECT_TRUE because an ASSERT cannot stand in a function that returns a value. After a
    // failed search the test therefore goes on with whatever results the job has.
    std::shared_ptr<tvxengine::SearchResults> Search(const std::string& request) {
        auto job = engine_.NewSearchJob();
        job->SetRequest(request);
        job->SetIndexesToSearch((*folder_ / "index").string());
        EXPECT_TRUE(job->Execute()) << job->Errors().Text();
        return job->Results();
    }

    static std::vector<std::string> Names(const CResultsController& controller) {
        std::vector<std::string> names;
        for (const ResultRow& row : controller.Rows())
            names.push_back(row.name);
        return names;
    }

    static testsupport::TempFolder* folder_;
    // Declared before the engine, so it is destroyed after it.
    testsupport::TempFolder temp_{"quillon-results-temp"};
    tvxengine::Server engine_;
};

testsupport::TempFolder* ResultsControllerTest::folder_ = nullptr;

TEST_F(ResultsControllerTest, RowsHoldNameHitsLocationDateAndTheirPlace) {
    CResultsController controller(engine_, Search("fox"));
    // 6 is the sum of 3, 1 and 2 hits.
    EXPECT_EQ(controller.ListTitle(), "\"fox\" --  6 hits in  3 files");
    ASSERT_EQ(controller.Rows().size(), 3u);
    for (size_t i = 0; i < controller.Rows().size(); ++i) {
        const ResultRow& row = controller.Rows()[i];
        // Before any sort, a row's tag is its position in the list. The order of the files is not
        // assumed here, so b.txt is looked up by name.
        EXPECT_EQ(row.tag, static_cast<int>(i));
        // The count is padded with blanks on the left to six characters: 3 becomes five blanks and
        // the digit.
        EXPECT_EQ(row.hits.size(), 6u) << row.hits;
        EXPECT_EQ(row.date.size(), 19u) << row.date;
        EXPECT_FALSE(row.location.empty());
        if (row.name == "b.txt") {
            EXPECT_EQ(row.hits, "     3");
        }
    }
}

TEST_F(ResultsControllerTest, SameColumnSortsTheOtherWayAnotherColumnItsFirstWay) {
    CResultsController controller(engine_, Search("fox"));
    controller.SortByColumn(kNameColumn);
    EXPECT_TRUE(controller.SortAscending());
    EXPECT_EQ(Names(controller), (std::vector<std::string>{"a.txt", "b.txt", "c.html"}));
    controller.SortByColumn(kNameColumn);
    EXPECT_FALSE(controller.SortAscending());
    EXPECT_EQ(Names(controller), (std::vector<std::string>{"c.html", "b.txt", "a.txt"}));
    controller.SortByColumn(kHitsColumn);
    // Hits start with the largest number, unlike names and locations, which start ascending: b.txt
    // with 3 is first and a.txt with 1 last. The second call turns this round.
    EXPECT_FALSE(controller.SortAscending());
    EXPECT_EQ(Names(controller).front(), "b.txt");
    EXPECT_EQ(Names(controller).back(), "a.txt");
    controller.SortByColumn(kHitsColumn);
    EXPECT_EQ(Names(controller).front(), "a.txt");
    controller.SortByColumn(kLocationColumn);
    EXPECT_TRUE(controller.SortAscending());
    EXPECT_EQ(Names(controller).back(), "c.html");  // in the subfolder
    controller.SortByColumn(kDateColumn);
    EXPECT_FALSE(controller.SortAscending());
    EXPECT_EQ(controller.SortColumn(), kDateColumn);
}

// Each column has its own key (name 4, date 8, hits 16, location 1024), ascending adds 2, and
// 0x10000 is set in both directions. Name ascending is 4 + 2 + 65536 = 65542.
TEST(SortFlagsTest, KeyPlusDirectionPlusTheAlwaysBit) {
    EXPECT_EQ(CResultsController::SortFlags(kNameColumn, true), 4 + 2 + 0x10000);
    EXPECT_EQ(CResultsController::SortFlags(kHitsColumn, false), 16 + 0x10000);
    EXPECT_EQ(CResultsController::SortFlags(kLocationColumn, true), 1024 + 2 + 0x10000);
    EXPECT_EQ(CResultsController::SortFlags(kDateColumn, false), 8 + 0x10000);
}

TEST_F(ResultsControllerTest, FoundDocumentIsConvertedWithLinkedHitsIntoAPrivateFolder) {
    // Held by pointer so that the test can destroy the controller midway and see its folder go.
    auto controller = std::make_unique<CResultsController>(engine_, Search("fox"));
    controller->SortByColumn(kHitsColumn);  // b.txt first
    const ShownDocument shown = controller->Open(0);
    ASSERT_TRUE(shown.error.empty()) << shown.error;
    EXPECT_EQ(shown.hitTotal, 3);
    EXPECT_EQ(controller->Hits().HitTotal(), 3);
    EXPECT_EQ(fs::path(shown.originalFile).filename(), "b.txt");
    EXPECT_EQ(shown.title, shown.originalFile + "  3 hits");
    const std::string folder = controller->ConvertedFolder();
    // rfind with position 0 matches only at the start, so this checks that the folder lies under
    // the TMPDIR set in SetUp.
    EXPECT_EQ(folder.rfind((temp_ / "t").string() + "/", 0), 0u) << folder;
    // Read, write and search for the owner, and nothing for group or others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::string html = testsupport::readFile(shown.file);
    // The first hit has no hit before it, so its back link leads to the top, "hit0". The forward
    // link of the third and last hit leads there as well.
    EXPECT_NE(html.find("<A NAME=hit1></A><A HREF=\"javascript:gotoHit('hit0')\">&lt;&lt;</A>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<A NAME=hit3></A><A HREF=\"javascript:gotoHit('hit0')\">&gt;&gt;</A>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("hit_last"), std::string::npos);
    EXPECT_NE(html.find("Click here for first hit"), std::string::npos);
    EXPECT_NE(html.find("Converted by the Tolvenix Engine"), std::string::npos);

    // Each conversion gets a file of its own; all go with the window.
    const ShownDocument second = controller->Open(1);
    // A second conversion must not overwrite the first, which may still be on show.
    EXPECT_NE(second.file, shown.file);
    EXPECT_TRUE(fs::exists(shown.file));
    controller.reset();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ResultsControllerTest, HtmlDocumentLosesItsOwnScripts) {
    CResultsController controller(engine_, Search("fox"));
    controller.SortByColumn(kLocationColumn);  // c.html last
    const ShownDocument shown = controller.Open(2);
    const std::string html = testsupport::readFile(shown.file);
    // The document's own script must be gone while the page still has the gotoHit function its hit
    // links call. Checking both keeps a page stripped of every script from passing.
    EXPECT_EQ(html.find("alert(1)"), std::string::npos) << html;
    EXPECT_NE(html.find("function gotoHit"), std::string::npos) << html;
}

TEST_F(ResultsControllerTest, HitStepsRunOnAcrossTheListedDocuments) {
    CResultsController controller(engine_, Search("fox"));
    controller.SortByColumn(kNameColumn);  // a.txt 1 hit, b.txt 3, c.html 2
    EXPECT_EQ(controller.ShownTag(), -1);
    controller.Open(0);
    // An openTag of -1 means that the step stays in the shown document. Opening put the current
    // hit at 0, the top, so this step reaches hit 1 of 1, whose anchor is "hit_last".
    EXPECT_EQ(controller.NextHit().openTag, -1);  // within a.txt, to its only hit
    EXPECT_EQ(controller.Hits().Anchor(), "hit_last");
    // From the last hit the step leads to the next row. NextHit only names that row; the document
    // changes when OpenForHitMove is called with the move.
    CResultsController::HitMove move = controller.NextHit();
    ASSERT_EQ(move.openTag, 1);
    EXPECT_FALSE(move.toLastHit);
    controller.OpenForHitMove(move);
    EXPECT_EQ(controller.ShownTag(), 1);
    EXPECT_EQ(controller.Hits().HitTotal(), 3);
    // Coming from the row before, the document opens at its first hit, not at its top as after a
    // plain Open.
    EXPECT_EQ(controller.Hits().Anchor(), "hit1");
    // Going back from hit 1 first reaches the top of the same document. Only the step after that
    // asks for the row before, this time to arrive at its last hit.
    EXPECT_EQ(controller.PreviousHit().openTag, -1);
    EXPECT_EQ(controller.Hits().Anchor(), "hit0");
    move = controller.PreviousHit();
    ASSERT_EQ(move.openTag, 0);
    EXPECT_TRUE(move.toLastHit);
    controller.OpenForHitMove(move);
    EXPECT_EQ(controller.Hits().Anchor(), "hit_last");

    // At the ends of the list the steps wrap within the document.
    controller.Open(0);
    // The top of the first row: no row comes before it, so the step back goes to the document's
    // own last hit.
    controller.Hits().SetCurrentHit(0);
    EXPECT_EQ(controller.PreviousHit().openTag, -1);
    EXPECT_EQ(controller.Hits().Anchor(), "hit_last");
    controller.Open(2);
    // The last hit of the last row, c.html, which has two; the next step returns to its top.
    controller.Hits().SetCurrentHit(2);
    EXPECT_EQ(controller.NextHit().openTag, -1);
    EXPECT_EQ(controller.Hits().Anchor(), "hit0");

    // After a sort the shown document has no row to step on from.
    controller.SortByColumn(kNameColumn);
    // The second sort by name reverses the list, so c.html is now first with two rows after it.
    // The -1 below thus comes from the sort, not from the end of the list.
    controller.Hits().SetCurrentHit(2);
    EXPECT_EQ(controller.NextHit().openTag, -1);
}

TEST_F(ResultsControllerTest, TitleIsTheDocumentWhileItsConvertedFileIsShown) {
    CResultsController controller(engine_, Search("fox"));
    const ShownDocument shown = controller.Open(0);
    EXPECT_EQ(controller.TitleForLocation(shown.file), shown.originalFile);
    // A local page address with a hit anchor also gets the document's name, though its path is not
    // that of the converted file. A web address, as in the next check, is its own title.
    EXPECT_EQ(controller.TitleForLocation("file:///elsewhere/page.html#HIT2"), shown.originalFile);
    EXPECT_EQ(controller.TitleForLocation("https://example.org/"), "https://example.org/");
}

TEST_F(ResultsControllerTest, RowOutsideTheResultsIsAnError) {
    CResultsController controller(engine_, Search("fox"));
    // The search finds three files, so the valid rows are 0 to 2. A refused row gives an error
    // text and no folder for converted files.
    EXPECT_FALSE(controller.Open(7).error.empty());
    EXPECT_TRUE(controller.ConvertedFolder().empty());
}

}  // namespace
}  // namespace quillon
