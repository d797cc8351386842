// PDF documents: their pages, info fields and failures, read directly and through an index.
#include "tvxen600/documents/pdftext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "engine/server.h"
#include "tvxen600/documents/documentreader.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::PdfInfo;
using enginetest::PdfWriter;
using enginetest::TempFolder;
using tvxengine::detail::ParsedDocument;

// Returns the finished bytes of the file. Its words are numbered through all pages, from "alpha"
// as 1 to "three" as 8, and the hit numbers expected from the index depend on that.
std::string threePages() {
    return PdfWriter({{"alpha one", "second line"}, {"bravo two"}, {"charlie (three)"}})
        .Info({"Annual Report", "Jane Smith", "Finance", "money ledger"})
        .Write();
}

// The form feed stands between pages only; the last page ends with its newline.
TEST(PdfTextTest, PagesAreSeparatedByFormFeeds) {
    ParsedDocument doc;
    std::string why;
    ASSERT_TRUE(tvxengine::detail::readPdf(threePages(), doc, why)) << why;
    EXPECT_EQ(doc.type, tvxengine::detail::kTypePdf);
    EXPECT_EQ(doc.text, "alpha one\nsecond line\n\fbravo two\n\fcharlie (three)\n");
}

// "alpha one\nsecond line\n" is 22 bytes, then "\f" and "bravo two\n" 11 more.
TEST(PdfTextTest, PagesAndTextStopAtTheirLimits) {
    const struct {
        int pages;
        size_t textBytes;
        const char* text;
    } cases[] = {
        {1, tvxengine::detail::kMaxPdfTextBytes, "alpha one\nsecond line\n"},
        {2, tvxengine::detail::kMaxPdfTextBytes, "alpha one\nsecond line\n\fbravo two\n"},
        {0, tvxengine::detail::kMaxPdfTextBytes, ""},
        {3, 33, "alpha one\nsecond line\n\fbravo two\n"},
        {3, 32, "alpha one\nsecond line\n"},
        {3, 22, "alpha one\nsecond line\n"},
        {3, 21, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.textBytes) + " bytes");
        ParsedDocument doc;
        std::string why;
        // Reaching a limit is no failure, even when no text is left.
        ASSERT_TRUE(tvxengine::detail::readPdf(threePages(), doc, why, {c.pages, c.textBytes}));
        EXPECT_EQ(doc.text, c.text);
        // The title comes from the info fields, so the limits on pages and text do not touch it.
        EXPECT_EQ(doc.title, "Annual Report");
    }
}

// The title is given twice, as the document's title and as a field. The fields are compared as a
// list, so their order matters too.
TEST(PdfTextTest, InfoFieldsBecomeFieldsAndTheTitle) {
    ParsedDocument doc;
    std::string why;
    ASSERT_TRUE(tvxengine::detail::readPdf(threePages(), doc, why)) << why;
    EXPECT_EQ(doc.title, "Annual Report");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Title", "Annual Report"},
        {"Author", "Jane Smith"},
        {"Subject", "Finance"},
        {"Keywords", "money ledger"}};
    EXPECT_EQ(doc.fields, expected);
}

// The empty line leaves a vertical gap on the page, which must come out as a blank line in the
// text. Lines without a gap, as in the three-page file, are joined by a single newline.
TEST(PdfTextTest, AGapBetweenLinesEndsAParagraph) {
    ParsedDocument doc;
    std::string why;
    ASSERT_TRUE(tvxengine::detail::readPdf(
        PdfWriter({{"first paragraph", "", "second paragraph"}}).Write(), doc, why))
        << why;
    EXPECT_NE(doc.text.find("first paragraph\n\nsecond paragraph"), std::string::npos) << doc.text;
}

// Each file poppler cannot read is refused with a reason, and poppler's complaints about it
// stay off stderr.
TEST(PdfTextTest, UnreadableFilesAreRefusedWithAReasonAndNothingOnStderr) {
    const std::string whole = threePages();
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"locked", PdfWriter({{"secret words"}}).Locked().Write(), "encrypted"},
        {"header only", "%PDF-1.4\n", "not a readable PDF"},
        {"garbage after the header", "%PDF-1.7\n" + std::string(5000, '\x9c'), "not a readable"},
        {"not a PDF at all", "plain words in a file", "not a readable PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew for each case, so that output on stderr is charged to the file that caused
        // it.
        testing::internal::CaptureStderr();
        ParsedDocument doc;
        std::string why;
        EXPECT_FALSE(tvxengine::detail::readPdf(c.bytes, doc, why));
        // Only a part of the reason is compared, so its wording may grow around these words.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(doc.text.empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Both outcomes are allowed, since a cut file may or may not be repairable; a refusal without a
// reason is not.
TEST(PdfTextTest, ATruncatedFileGivesWhatItStillHoldsOrAReason) {
    const std::string whole = threePages();
    testing::internal::CaptureStderr();
    // Starts with an empty file and goes on in steps of 37 bytes, so the cuts fall inside objects,
    // streams and the closing tables alike. The complete file is not among them.
    for (size_t cut = 0; cut < whole.size(); cut += 37) {
        ParsedDocument doc;
        std::string why;
        if (!tvxengine::detail::readPdf(std::string_view(whole).substr(0, cut), doc, why)) {
            EXPECT_FALSE(why.empty()) << "cut at " << cut;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The extension is matched in any case, and "report.bin" is recognised by its bytes alone. A
// locked file makes parseDocument fail as it does readPdf.
TEST(PdfTextTest, TheDocumentReaderKnowsPdfByExtensionOrContent) {
    const std::string pdf = threePages();
    const struct {
        const char* name;
        bool pdf;
    } cases[] = {{"report.pdf", true}, {"REPORT.PDF", true}, {"report.bin", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedDocument doc;
        ASSERT_TRUE(tvxengine::detail::parseDocument(pdf, c.name, 1, "", doc));
        EXPECT_EQ(doc.type, tvxengine::detail::kTypePdf);
        EXPECT_EQ(doc.title, "Annual Report");
    }
    ParsedDocument doc;
    EXPECT_FALSE(
        tvxengine::detail::parseDocument(PdfWriter({{"x"}}).Locked().Write(), "a.pdf", 1, "", doc));
}

// One index serves all the tests. It holds a readable PDF, a locked one and a text file that
// shares the word "bravo" with the PDF.
class PdfIndexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write("docs/report.pdf", threePages());
        folder->Write("docs/locked.pdf", PdfWriter({{"secret words"}}).Locked().Write());
        folder->Write("docs/notes.txt", "bravo notes");
        server = new tvxengine::Server;
        // The locked file makes the job report an error, so the text is kept for a test to compare
        // instead of being required to be empty here.
        errors = enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs"));
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }
    static enginetest::Found Search(const std::string& request) {
        return enginetest::search(*server, folder->Path("index"), request);
    }
    static TempFolder* folder;
    static tvxengine::Server* server;
    static std::string errors;
};

TempFolder* PdfIndexTest::folder = nullptr;
tvxengine::Server* PdfIndexTest::server = nullptr;
std::string PdfIndexTest::errors;

TEST_F(PdfIndexTest, ALockedPdfIsNotIndexedAndTheJobSaysWhy) {
    EXPECT_EQ(errors, "index job failed: Not indexed " + folder->Path("docs/locked.pdf") +
                          ": encrypted: a password is needed\n");
}

// "ledger" stands only in the keywords field, and "charlie" only on the last page. "secret" is in
// the locked file, which must not leak into the index.
TEST_F(PdfIndexTest, WordsOfEveryPageAndOfTheInfoAreFound) {
    using Names = std::set<std::string>;
    EXPECT_EQ(Search("alpha").names, Names{"report.pdf"});
    EXPECT_EQ(Search("charlie").names, Names{"report.pdf"});
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Search("bravo").names, (Names{"report.pdf", "notes.txt"}));
    EXPECT_EQ(Search("ledger").names, Names{"report.pdf"});
    EXPECT_EQ(Search("secret").names, Names{});
}

TEST_F(PdfIndexTest, AFoundPdfSaysItsTypeAndTitle) {
    auto found = Search("alpha");
    ASSERT_EQ(found.results->Count(), 1);
    // An item must be selected before its details can be read.
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocDetailItem("_type"), "PDF");
    EXPECT_EQ(found.results->DocDetailItem("_title"), "Annual Report");
}

// Words are numbered on across pages: a page end separates words but is no gap.
TEST_F(PdfIndexTest, PageEndsSeparateWordsAndKeepTheirNumbering) {
    const struct {
        const char* request;
        const char* hits;
    } cases[] = {
        {"alpha", "1"},        {"bravo", "5"},    {"charlie", "7"},
        {"line bravo", "4 5"}, {"linebravo", ""}, {"two charlie", "6 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto found = Search(c.request);
        // Stays empty when the PDF is not found, which is what "linebravo" expects.
        std::string hits;
        for (int i = 0; found.results->GetNthDoc(i); ++i) {
            // "bravo" also finds notes.txt, whose hits are not wanted here.
            if (found.results->DocDetailItem("_shortName") == "report.pdf") {
                hits = found.results->DocHits();
            }
        }
        EXPECT_EQ(hits, c.hits);
    }
}

}  // namespace
