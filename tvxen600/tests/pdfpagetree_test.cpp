// PDF files whose page tree lies about its page count or is broken: the pages they still hold
// are read and indexed, and the job says what was damaged.
#include "tvxen600/documents/pdfpagetree.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "tvxen600/documents/pdftext.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::PdfWriter;
using tvxengine::detail::ParsedDocument;
using tvxengine::detail::planPageTreeRepair;

// Each line ends in a newline and a form feed stands between two pages, with none after the last.
// The damaged files must give exactly this text, so a lost, doubled or reordered page shows up as
// a difference.
constexpr const char* kThreePagesText = "alpha one\nsecond line\n\fbravo two\n\fcharlie (three)\n";

// Returns the writer, not the bytes, so that a test can still damage the count, the kids or the
// resources before calling Write(). The pages become objects 4, 6 and 8 under the root, object 2;
// the kids and plans below rely on these numbers.
PdfWriter threePages() {
    return PdfWriter({{"alpha one", "second line"}, {"bravo two"}, {"charlie (three)"}})
        .Info({"Annual Report", "Jane Smith", "Finance", "money ledger"});
}

struct DamageCase {
    const char* name;
    PdfWriter pdf;
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedPageTreeTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPageTreeTest, EveryPageIsReadAndTheDamageNamed) {
    // Capturing starts before the read, so that anything the PDF library prints about the damage
    // is caught and fails the last check.
    testing::internal::CaptureStderr();
    ParsedDocument doc;
    std::string why;
    // Damage is not a failure: readPdf still returns true and puts its remark in doc.problem,
    // while `why` is for files it refuses.
    ASSERT_TRUE(tvxengine::detail::readPdf(GetParam().pdf.Write(), doc, why)) << why;
    EXPECT_EQ(doc.text, kThreePagesText);
    EXPECT_EQ(doc.title, "Annual Report");
    EXPECT_EQ(doc.problem, GetParam().problem);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The claimed number is repeated in the message, cut down when it has too many digits and left out
// when it is no number at all. Damaged kids are reported even where the claim of 3 is right. With
// object 99 in place of a page, object 8 hangs on no kids list, yet its text is still expected.
// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPageTreeTest,
    ::testing::Values(
        DamageCase{"CountOfAMillion", threePages().Count("1000000"),
                   "the PDF's page tree is damaged (it claims 1000000 pages); 3 pages read"},
        DamageCase{"LargestCount", threePages().Count("2147483647"),
                   "the PDF's page tree is damaged (it claims 2147483647 pages); 3 pages read"},
        DamageCase{"CountBeyondAnyNumber", threePages().Count("99999999999999999999999"),
                   "the PDF's page tree is damaged (it claims 999999999999999999 pages); 3 "
                   "pages read"},
        DamageCase{"NegativeCount", threePages().Count("-1"),
                   "the PDF's page tree is damaged (it claims -1 pages); 3 pages read"},
        DamageCase{"CountOfNone", threePages().Count("0"),
                   "the PDF's page tree is damaged (it claims 0 pages); 3 pages read"},
        DamageCase{"CountThatIsNoNumber", threePages().Count("(many)"),
                   "the PDF's page tree is damaged; 3 pages read"},
        DamageCase{"KidsThatAreNoArray", threePages().Kids("/Kids 4 0 R"),
                   "the PDF's page tree is damaged (it claims 3 pages); 3 pages read"},
        DamageCase{"NoKids", threePages().Kids(""),
                   "the PDF's page tree is damaged (it claims 3 pages); 3 pages read"},
        DamageCase{"AKidThatIsMissing", threePages().Kids("/Kids [99 0 R 4 0 R 6 0 R]"),
                   "the PDF's page tree is damaged (it claims 3 pages); 3 pages read"},
        // The pages take their fonts from the root: the mended tree keeps them.
        DamageCase{"LyingCountAboveInheritedFonts",
                   threePages().Count("1000000").ResourcesInTheRoot(),
                   "the PDF's page tree is damaged (it claims 1000000 pages); 3 pages read"},
        DamageCase{"NoKidsAboveInheritedFonts", threePages().Kids("").ResourcesInTheRoot(),
                   "the PDF's page tree is damaged (it claims 3 pages); 3 pages read"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The counterpart of the damaged cases: the same three pages with an honest tree must leave the
// problem empty, or sound files would be reported by index jobs.
TEST(PageTreeTest, ASoundFileHasNoProblem) {
    ParsedDocument doc;
    std::string why;
    ASSERT_TRUE(tvxengine::detail::readPdf(threePages().Write(), doc, why)) << why;
    EXPECT_EQ(doc.text, kThreePagesText);
    EXPECT_EQ(doc.problem, "");
}

// What counts is the difference between claim and content. Claiming 0 pages and holding none is
// sound, while CountOfNone above claims 0 over three pages and is damaged. Reading succeeds in
// both cases here, even with no page to give.
TEST(PageTreeTest, AFileWithoutPagesNamesTheDamageWhenItClaimsSome) {
    const struct {
        const char* count;
        const char* problem;
    } cases[] = {
        {"0", ""},
        {"2", "the PDF's page tree is damaged (it claims 2 pages); 0 pages read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        ParsedDocument doc;
        std::string why;
        ASSERT_TRUE(tvxengine::detail::readPdf(PdfWriter({}).Count(c.count).Write(), doc, why))
            << why;
        EXPECT_EQ(doc.problem, c.problem);
    }
}

// The plan itself, on what a hostile file may hold.
TEST(PageTreeTest, ThePlanCountsPagesAndRefusesWhatItCannotMendSafely) {
    const std::string lying = threePages().Count("-1").Write();
    // The plan works on the raw bytes and offers two mends: a new root above the old one with the
    // right count, and a flat list that names the page objects directly.
    auto repair = planPageTreeRepair(lying);
    EXPECT_TRUE(repair.countKnown);
    // The claim is kept as written, even when negative, because the message quotes it.
    EXPECT_EQ(repair.claimedPages, -1);
    EXPECT_EQ(repair.pageObjects, 3);
    // The old root, object 2, becomes the single kid of the new one, so what pages inherit from it
    // still reaches them.
    EXPECT_NE(repair.aboveOldRoot.find("/Kids [2 0 R] /Count 3"), std::string::npos)
        << repair.aboveOldRoot;
    // The flat list bypasses the old root's kids, which helps where those are missing or wrong.
    EXPECT_NE(repair.everyPage.find("/Kids [4 0 R 6 0 R 8 0 R ]"), std::string::npos)
        << repair.everyPage;

    // An encrypted file is counted but not mended: its trailer would have to be carried over.
    repair = planPageTreeRepair(threePages().Count("-1").Locked().Write());
    // Counting needs no password, since the page objects of a locked file can still be seen in its
    // structure.
    EXPECT_EQ(repair.pageObjects, 3);
    EXPECT_EQ(repair.aboveOldRoot, "");
    EXPECT_EQ(repair.everyPage, "");

    // Object numbers past the format's bound are not made.
    repair = planPageTreeRepair(lying + "trailer << /Size 8388607 >>");
    // The appended trailer claims so many objects that a new one would need a number past the
    // bound.
    EXPECT_EQ(repair.everyPage, "");

    // A page inside a stream's bytes is no page; a later definition of a number wins.
    repair = planPageTreeRepair(lying + "12 0 obj << /Length 40 >>\nstream\n13 0 obj << /Type " +
                                "/Page >> endobj\nendstream\nendobj\n8 0 obj\n(gone)\nendobj\n");
    // Three pages less object 8, which is now a plain string, makes 2. Counting object 13 from
    // inside the stream would give 3.
    EXPECT_EQ(repair.pageObjects, 2);

    // Dictionaries that never end, or that nest without end, are given up without holding the
    // scan: each is read once, up to its bound.
    const std::string open = "%PDF-1.4\n" + std::string(200000, '<') + " 1 0 obj << /Type /Page " +
                             std::string(100000, '[') + "\n";
    repair = planPageTreeRepair(open);
    // The 200000 "<" open 100000 nested dictionaries, and the page after them never closes its
    // own, so it is not counted as a page.
    EXPECT_EQ(repair.pageObjects, 0);
    EXPECT_FALSE(repair.countKnown);
}

TEST(PageTreeTest, AnIndexJobIndexesTheReadablePagesAndNamesTheDamage) {
    enginetest::TempFolder folder;
    // Write returns the full path of the file, which the job's message must quote.
    const std::string damaged = folder.Write("docs/damaged.pdf", threePages().Count("-1").Write());
    folder.Write("docs/sound.pdf", PdfWriter({{"delta"}}).Write());
    tvxengine::Server server;
    const std::string index = folder.Path("index");
    // The message lacks the "Not indexed" that a refused file gets, because this file does go into
    // the index. The sound file adds nothing to the text.
    EXPECT_EQ(enginetest::buildIndex(server, index, folder.Path("docs")),
              "index job failed: " + damaged +
                  ": the PDF's page tree is damaged (it claims -1 pages); 3 pages read\n");
    // "charlie" stands on the third page, so finding it shows that the damaged file was indexed to
    // its end.
    EXPECT_EQ(enginetest::search(server, index, "charlie").names,
              std::set<std::string>{"damaged.pdf"});
    EXPECT_EQ(enginetest::search(server, index, "delta").names, std::set<std::string>{"sound.pdf"});
}

}  // namespace
