// The highlight data of found PDF documents: the viewer's URL fragment and each page's hits.
#include <gtest/gtest.h>

#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::PdfWriter;
using enginetest::TempFolder;

// Builds one index for the whole suite, which the tests only search. Pages one and three of the
// PDF hold "gamma" and page two does not, so a page without hits must be left out. The title
// shares "gamma" with the pages, but its word "title" stands on no page.
class PdfHighlightTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write(
            "docs/guide.pdf",
            PdfWriter({{"alpha gamma one"}, {"omitted"}, {"caf\xC3\xA9 d\xC3\xA9lta gamma"}})
                .Info({"gamma title", "", "", ""})
                .Write());
        folder->Write("docs/notes.txt", "gamma in a text file");
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        // The server goes before the folder that holds its index.
        delete server;
        delete folder;
    }
    // The highlight data of the item named `name` among what `request` finds.
    static std::string DataOf(const std::string& request, const std::string& name) {
        auto found = enginetest::search(*server, folder->Path("index"), request);
        for (int i = 0; i < found.results->Count(); ++i) {
            // Selects item i; the calls after it read whatever item is selected.
            found.results->GetNthDoc(i);
            if (found.results->DocDetailItem("_shortName") == name) {
                return found.results->PdfHighlightData();
            }
        }
        // An empty string is also a valid answer, for notes.txt, so a missing document must fail
        // here or it would pass as one without highlight data.
        ADD_FAILURE() << request << " did not find " << name;
        return "";
    }
    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* PdfHighlightTest::folder = nullptr;
tvxengine::Server* PdfHighlightTest::server = nullptr;

// "alpha " puts gamma at 6, and "café délta " puts the later one at 11. The fragment opens the
// first page with a hit, so a request for "délta" alone starts at page 3. A word found only in the
// title falls back to page 1 and names no search words.
TEST_F(PdfHighlightTest, GivesTheFirstPageAndTheWordsThenEachPagesHits) {
    // Characters, not bytes: "café " is five. The title's hit has no page.
    EXPECT_EQ(DataOf("gamma or d\xC3\xA9lta", "guide.pdf"),
              "#page=1&search=gamma%20d%C3%A9lta\n"
              "page 1: gamma@6\n"
              "page 3: d\xC3\xA9lta@5 gamma@11");
    EXPECT_EQ(DataOf("d\xC3\xA9lta", "guide.pdf"),
              "#page=3&search=d%C3%A9lta\npage 3: d\xC3\xA9lta@5");
    EXPECT_EQ(DataOf("title", "guide.pdf"), "#page=1");
}

TEST_F(PdfHighlightTest, IsEmptyForOtherDocumentsAndWithoutASelection) {
    EXPECT_EQ(DataOf("gamma", "notes.txt"), "");
    auto found = enginetest::search(*server, folder->Path("index"), "gamma");
    EXPECT_EQ(found.results->PdfHighlightData(), "");  // search() leaves the last one selected
    // No item has the number -1, so this leaves nothing selected.
    found.results->GetNthDoc(-1);
    EXPECT_EQ(found.results->PdfHighlightData(), "");
}

}  // namespace
