// The file information window's and the report dialog's decisions on a real index.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/searchjob.h"
#include "engine/server.h"
#include "quillon/cfileinfocontroller.h"
#include "quillon/creportcontroller.h"
#include "quillon/cresultscontroller.h"
#include "quillon/tests/testindex.h"
#include "samplekit/privatetempfolder.h"
#include "testsupport/tempfolder.h"
#include "tvxen600/tests/pdffixture.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// "zero fox two" starts at byte 0: fox is bytes 5 to 8 of the file; the second fox of "b.txt"
// lies after a UTF-8 character of two bytes.
constexpr const char* kFirst = "zero fox two\n\nthree four fox five\n";
// The two-byte character makes byte and character positions differ: "fox" starts at byte 6 but is
// only the fifth character counted from 0. Offsets counted in characters would fail on this file.
constexpr const char* kSecond = "caf\xc3\xa9 fox";

// The index is built once and shared, while the search for "fox" is run anew for each test. Tests
// address documents by their place in the sorted results: 0 is a.txt, 1 b.txt, 2 c.pdf and 3
// d.TIF. A new document in the index can shift these numbers.
class FileInfoAndReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempFolder("quillon-fileinfo");
        // Two pages with the word only on the second, so that opening at the page of the first hit
        // can be told from opening at the start.
        const std::string pdf = enginetest::PdfWriter({{"nothing here"}, {"a fox on two"}}).Write();
        ASSERT_EQ(quillontest::BuildIndex(*folder_, {{"a.txt", kFirst},
                                                     {"b.txt", kSecond},
                                                     {"c.pdf", pdf.c_str()},
                                                     {"d.TIF", "scanned fox"}}),
                  "");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        // The folder must exist before TMPDIR names it. Temporary files made by the tests then
        // land inside temp_, where their paths can be checked.
        fs::create_directories(temp_ / "t");
        ::setenv("TMPDIR", (temp_ / "t").c_str(), 1);
        auto job = engine_.NewSearchJob();
        job->SetRequest("fox");
        job->SetIndexesToSearch((*folder_ / "index").string());
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
        // The job ends with this function; the shared pointer keeps the results for the test.
        results_ = job->Results();
        // Without a fixed order the result numbers used in the tests would mean nothing.
        results_->Sort(tvxengine::kSortByName + tvxengine::kSortAscending, "");
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    static testsupport::TempFolder* folder_;
    testsupport::TempFolder temp_{"quillon-fileinfo-temp"};
    tvxengine::Server engine_;
    std::shared_ptr<tvxengine::SearchResults> results_;
};

testsupport::TempFolder* FileInfoAndReportTest::folder_ = nullptr;

TEST_F(FileInfoAndReportTest, FieldsNameTheDocumentItsDetailsHitsAndVirtualPath) {
    CFileInfoController info(engine_, results_, 0);
    const FileInfoFields fields = info.Fields();
    EXPECT_EQ(fields.docName, (*folder_ / "docs" / "a.txt").string());
    // Hits are word positions counted from 1 across paragraphs: zero 1, fox 2, two 3, three 4,
    // four 5, fox 6.
    EXPECT_EQ(fields.hits, "2 6");
    EXPECT_NE(fields.docFields.find("_shortName=a.txt"), std::string::npos) << fields.docFields;
    EXPECT_NE(fields.docFields.find("\nVirtual path = file://"), std::string::npos)
        << fields.docFields;
}

TEST_F(FileInfoAndReportTest, HitByteOffsetsMatchTheFilesBytes) {
    for (int index : {0, 1}) {
        CFileInfoController info(engine_, results_, index);
        const std::string offsets = info.HitByteOffsets();
        const std::string bytes = testsupport::readFile(info.Fields().docName);
        size_t line = 0;
        int hits = 0;
        // Each entry is a line of offset, space and length. The last one ends in a line end too,
        // which the step to end + 1 relies on.
        while (line < offsets.size()) {
            const size_t end = offsets.find('\n', line);
            const std::string entry = offsets.substr(line, end - line);
            // stoul stops at the space, so the whole entry yields the offset; the length is read
            // from behind the space. For a.txt the entries point to bytes 5 and 25.
            const size_t offset = std::stoul(entry);
            const size_t length = std::stoul(entry.substr(entry.find(' ') + 1));
            EXPECT_EQ(bytes.substr(offset, length), "fox") << entry;
            ++hits;
            line = end + 1;
        }
        EXPECT_EQ(hits, index == 0 ? 2 : 1) << offsets;
    }
}

TEST_F(FileInfoAndReportTest, FileTextMarksTheGivenHitsAndReportsErrorsFirst) {
    CFileInfoController info(engine_, results_, 0);
    const FileInfoFields fields = info.Fields();
    const std::string text = info.FileText(fields.docName, fields.hits);
    // The text begins with a line end because errors, if there are some, come before it. rfind
    // with position 0 tests for a prefix.
    EXPECT_EQ(text.rfind("\nzero <<fox>> two", 0), 0u) << text;
    EXPECT_NE(text.find("four <<fox>> five"), std::string::npos) << text;
    const std::string missing = info.FileText((*folder_ / "gone.txt").string(), "1");
    EXPECT_NE(missing.find('\n'), 0u) << missing;  // an error before the line end
}

TEST_F(FileInfoAndReportTest, PdfShowsAtItsFirstHitsPageAndImagesAsThemselves) {
    CResultsController controller(engine_, results_);
    const ShownDocument pdf = controller.Open(2);
    ASSERT_TRUE(pdf.error.empty()) << pdf.error;
    EXPECT_EQ(pdf.file, (*folder_ / "docs" / "c.pdf").string());
    // The PDF is shown from its own file, with the page and the search word in the fragment, and
    // reports a hit total of 0 although it was found by a hit.
    EXPECT_EQ(pdf.fragment, "#page=2&search=fox");
    EXPECT_EQ(pdf.hitTotal, 0);
    EXPECT_EQ(pdf.title, pdf.file + "  0 hits");
    EXPECT_TRUE(controller.ConvertedFolder().empty());  // nothing converted

    // The file holds plain text, so only its name marks it as an image, here with the extension in
    // capitals. Unlike the PDF it keeps its hit count but gets no fragment.
    const ShownDocument image = controller.Open(3);
    EXPECT_EQ(image.file, (*folder_ / "docs" / "d.TIF").string());
    EXPECT_EQ(image.hitTotal, 1);
    EXPECT_EQ(image.fragment, "");
    EXPECT_TRUE(controller.ConvertedFolder().empty());

    const FileInfoFields fields = CFileInfoController(engine_, results_, 2).Fields();
    const size_t data = fields.docFields.find("\n#page=2&search=fox");
    ASSERT_NE(data, std::string::npos) << fields.docFields;
    EXPECT_LT(data, fields.docFields.find("\nVirtual path = ")) << fields.docFields;
}

TEST(ContextAmountTest, NearestWholeNumberHalvesToEven) {
    EXPECT_EQ(ContextAmount(""), 0);
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Text after the number is
    // ignored, and an empty field counts as 0.
    EXPECT_EQ(ContextAmount("2.5"), 2);
    EXPECT_EQ(ContextAmount("3.5"), 4);
    EXPECT_EQ(ContextAmount("7 words"), 7);
    EXPECT_EQ(ContextAmount("2.6"), 3);
}

TEST_F(FileInfoAndReportTest, HtmlPreviewIsOfTheSelectedDocumentWithItsContext) {
    CReportController report(results_, 1);
    ReportFields fields;
    fields.amountOfContext = "1";
    const std::string html = report.PreviewHtml(fields);
    // The number before the name is the document's hit count, not its place in the list: b.txt has
    // one hit, and a.txt, though listed first, appears as "2 a.txt" in the tests below.
    EXPECT_NE(html.find("<H4>1 b.txt in "), std::string::npos) << html;
    // The marks around a hit are escaped, so the page shows them as characters inside the bold
    // text.
    EXPECT_NE(html.find("<B>&lt;fox&gt;</B>"), std::string::npos) << html;
    EXPECT_EQ(html.find("a.txt"), std::string::npos) << html;
    EXPECT_NE(html.find("<CENTER>--- b.txt ---</CENTER>"), std::string::npos) << html;
}

TEST_F(FileInfoAndReportTest, TextPreviewTakesAFreshJobAndAllFilesWhenAsked) {
    CReportController report(results_, 1);
    ReportFields fields;
    fields.amountOfContext = "0";
    fields.words = false;  // paragraphs: the hits' own paragraphs
    // The controller was made for b.txt, yet a.txt is expected in the text, unlike in the HTML
    // preview above.
    std::string text = report.PreviewText(fields);
    // The fresh job has no selection of the dialog's: every listed document.
    EXPECT_NE(text.find("2 a.txt in "), std::string::npos) << text;
    EXPECT_NE(text.find("[Page 1 Paragraph 1\nzero <<fox>> two"), std::string::npos) << text;
    EXPECT_EQ(text.find("<B>"), std::string::npos) << text;
    fields.allFiles = true;
    text = report.PreviewText(fields);
    EXPECT_NE(text.find("1 b.txt in "), std::string::npos) << text;
}

TEST_F(FileInfoAndReportTest, MadeReportIsAnHtmlFileInAPrivateFolderThatGoesWithIt) {
    std::string file;
    std::string folderPath;
    {
        samplekit::PrivateTempFolder folder("quillon-report-");
        CReportController report(results_, 0);
        file = report.MakeReport(ReportFields{}, folder);
        folderPath = folder.Path();
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.rfind((temp_ / "t").string() + "/quillon-report-", 0), 0u) << file;
        const std::string html = testsupport::readFile(file);
        EXPECT_NE(html.find("<H4>2 a.txt in "), std::string::npos) << html;
        EXPECT_NE(html.find("[Page 1 Paragraph 1]"), std::string::npos) << html;
        // Each call gives a new name, so a further report in the same folder does not overwrite
        // this one.
        EXPECT_NE(folder.NewFileName(), file);
    }
    EXPECT_FALSE(fs::exists(folderPath));
}

}  // namespace
}  // namespace quillon
