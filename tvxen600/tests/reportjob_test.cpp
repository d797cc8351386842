// Search reports from a real index of real files: context by words and by paragraphs, pages,
// markers, HTML and text output, limits, selections and documents that are gone.
#include "engine/reportjob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <tuple>

#include "engine/indexdatasource.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"
#include "tvxen600/index/hitcontext.h"
#include "tvxen600/support/utf8.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::PdfWriter;
using enginetest::TempFolder;

// "word01 word02 ... word30"
std::string numberedWords() {
    std::string text;
    // Numbers below 10 get a leading zero, and every tenth word ends its line. The three lines
    // have no blank line between them, so the text is a single paragraph.
    for (int i = 1; i <= 30; ++i) {
        text += (i < 10 ? "word0" : "word") + std::to_string(i) + (i % 10 == 0 ? "\n" : " ");
    }
    return text;
}

// The folder, server and index are built once for a whole suite and shared by its tests, so a test
// must leave the docs folder and the index as they were. ReportContextTest is a suite of its own
// and gets its own set through the inherited static functions.
class ReportJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write("docs/words.txt", numberedWords());
        // Page one has three paragraphs, the second and third parted by a line of blanks with CRLF
        // endings. The form feed starts page two, where paragraph numbers begin again at 1.
        folder->Write("docs/paragraphs.txt",
                      "first para alpha\nline two\n\nsecond para beta\r\n  \r\nthird para gamma"
                      "\fpage two first delta\n\npage two second epsilon\n");
        // Three pages, each a list of lines. The empty line on the first makes "lambda body" its
        // second paragraph.
        folder->Write(
            "docs/report.pdf",
            PdfWriter({{"kappa intro", "", "lambda body"}, {"mu next"}, {"nu end"}}).Write());
        // Both the name and the text hold characters that HTML output has to escape.
        folder->Write("docs/r&d <notes>.txt", "markup a < b & c > d sigma\n\nnext tau");
        folder->Write("docs/hyphen.txt", "a cross-grained ticket");
        folder->Write("docs/page.html",
                      "<html><head><title>Guide</title></head><body><p>first block</p>"
                      "<p>second block with omega<br>next line</p><div>third block</div>"
                      "</body></html>");
        // Counted as paragraphs, the title is 1, the heading 2, the header text 3, the navigation
        // 4, the main text 5 and the footer 6. The context cases rely on these numbers.
        folder->Write("docs/furnished.html",
                      "<html><head><title>Beacon year</title></head><body>\n"
                      "<header><h1>Beacon year</h1><p>Harrow coast</p></header>\n"
                      "<nav><a href=\"/\">Contents</a> <a href=\"/s\">Search</a></nav>\n"
                      "<main><p>The beacon keeper lit the lamp at dusk.</p></main>\n"
                      "<footer>Harrow coast archive beacon notes</footer></body></html>");
        // The heading repeats the title word for word, so "tide" occurs in both as well as in the
        // main text.
        folder->Write("docs/tides.html",
                      "<html><head><title>Tide tables</title></head><body><h1>Tide tables</h1>"
                      "<p>High water tide at noon.</p></body></html>");
        // Each accented letter takes two bytes, so some output limits fall in the middle of a
        // letter.
        folder->Write("docs/accents.txt",
                      "caf\xC3\xA9 \xC3\xA9t\xC3\xA9 upsilon d\xC3\xA9j\xC3\xA0");
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        // The server goes first, while the folder object that holds its index still exists.
        delete server;
        delete folder;
    }

    // A report job for `request` with plain markers, text output into a string.
    static std::unique_ptr<tvxengine::ReportJob> Job(const std::string& request) {
        // The results are local and are gone when the job is returned, so callers run a job that
        // has outlived the list it came from.
        auto found = enginetest::search(*server, folder->Path("index"), request);
        EXPECT_EQ(found.error, "");
        auto job = found.results->NewSearchReportJob();
        job->SetBeforeHit("<<");
        job->SetAfterHit(">>");
        // Expected texts start each block with this, for example "[2/1]" for the first paragraph
        // of page two.
        job->SetContextHeader("[%%Page%%/%%Paragraph%%]");
        job->SetOutputFormat(tvxengine::kReportOutputText);
        job->SetOutputToString(true);
        return job;
    }
    // A failed Execute is recorded with the job's errors, but the output is still returned, so the
    // caller's comparison shows what was written.
    static std::string Report(tvxengine::ReportJob& job) {
        EXPECT_TRUE(job.Execute()) << job.Errors().Text();
        return job.OutputString();
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* ReportJobTest::folder = nullptr;
tvxengine::Server* ReportJobTest::server = nullptr;

struct ContextCase {
    const char* name;
    const char* request;
    // Chooses which of the two context setters the test calls; amount is counted in that unit, on
    // each side of a hit.
    bool byParagraphs;
    int amount;
    const char* expected;
};

// gtest prints a failing parameter with this operator; without it the message would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ContextCase& c) {
    return out << c.name;
}

class ReportContextTest : public ReportJobTest,
                          public ::testing::WithParamInterface<ContextCase> {};

TEST_P(ReportContextTest, GivesTheBlocksAroundTheHits) {
    const ContextCase& c = GetParam();
    auto job = Job(c.request);
    if (c.byParagraphs) {
        job->SetParagraphsOfContext(c.amount);
    } else {
        job->SetWordsOfContext(c.amount);
    }
    EXPECT_EQ(Report(*job), c.expected);
}

// Blocks that overlap or touch become one: with two words around them, word10 and word15 give 8-12
// and 13-17, printed as a single block, while word05 and word25 with one word give two blocks with
// a header each. The header shows the page and paragraph of the block's first hit, not of its
// first word: "beta" with a paragraph on each side starts at paragraph 1 but is headed [1/2].
// Context stops at the ends of the document, and a page end comes out as an empty line.
const ContextCase kContextCases[] = {
    {"WordsInTheMiddle", "word15", false, 2, "[1/1]word13 word14 <<word15>> word16 word17\n"},
    {"WordsAtTheStart", "word01", false, 2, "[1/1]<<word01>> word02 word03\n"},
    {"WordsAtTheEnd", "word30", false, 2, "[1/1]word28 word29 <<word30>>\n"},
    {"NoWordsOfContext", "word15", false, 0, "[1/1]<<word15>>\n"},
    {"OverlappingWordsMerge", "word10 or word13", false, 2,
     "[1/1]word08 word09 <<word10>>\nword11 word12 <<word13>> word14 word15\n"},
    {"TouchingWordsMerge", "word10 or word15", false, 2,
     "[1/1]word08 word09 <<word10>>\nword11 word12 word13 word14 <<word15>> word16 word17\n"},
    {"DistantWordsApart", "word05 or word25", false, 1,
     "[1/1]word04 <<word05>> word06\n[1/1]word24 <<word25>> word26\n"},
    {"TheHitsParagraph", "beta", true, 0, "[1/2]second para <<beta>>\n"},
    {"ParagraphsAround", "beta", true, 1,
     "[1/2]first para alpha\nline two\n\nsecond para <<beta>>\r\n  \r\nthird para gamma\n"},
    {"FirstParagraphOfTheSecondPage", "delta", true, 0, "[2/1]page two first <<delta>>\n"},
    {"ParagraphsStopAtTheDocumentsEnds", "alpha or epsilon", true, 1,
     "[1/1]first para <<alpha>>\nline two\n\nsecond para beta\n"
     "[2/2]page two first delta\n\npage two second <<epsilon>>\n"},
    {"NeighbouringParagraphsAcrossAPageEnd", "gamma or delta", true, 0,
     "[1/3]third para <<gamma>>\n\npage two first <<delta>>\n"},
    {"HyphenatedParts", "cross or grained", false, 0, "[1/1]<<cross>>-<<grained>>\n"},
    {"AHyphenatedRequest", "cross-grained", false, 0, "[1/1]<<cross>>-<<grained>>\n"},
    {"AroundAHyphenatedPart", "grained", false, 1, "[1/1]cross-<<grained>> ticket\n"},
    {"HtmlBlocksAreParagraphs", "omega", true, 0, "[1/3]second block with <<omega>>\nnext line\n"},
    {"PdfPages", "nu", false, 1, "[3/1]next\n\n<<nu>> end\n"},
    {"PdfParagraphs", "lambda", true, 0, "[1/2]<<lambda>> body\n"},
    // An HTML page's title, header, navigation and footer are not shown around its hits.
    {"MainTextOnlyAroundAHit", "beacon", false, 3, "[1/5]The <<beacon>> keeper lit the\n"},
    {"MainTextParagraphsOnly", "keeper", true, 1,
     "[1/5]The beacon <<keeper>> lit the lamp at dusk.\n"},
    {"FurnitureWhenTheMainTextHasNoHit", "contents", false, 3, "[1/4]<<Contents>> Search\n"},
    {"EachHitInItsOwnFurniture", "archive or contents", false, 1,
     "[1/4]<<Contents>> Search\n[1/6]coast <<archive>> beacon\n"},
    {"ATitleRepeatedByTheFirstHeading", "tide", false, 2, "[1/3]High water <<tide>> at noon\n"},
};

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, ReportContextTest, ::testing::ValuesIn(kContextCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ReportJobTest, ThePagesFurnitureIsSearchedLikeTheRestOfIt) {
    for (const char* word : {"contents", "harrow", "archive", "year"}) {
        // The whole set is compared, so a second document found by the word would fail too.
        EXPECT_EQ(enginetest::search(*server, folder->Path("index"), word).names,
                  std::set<std::string>{"furnished.html"})
            << word;
    }
    // Beacon(1) year(2) Beacon(3) year(4) Harrow coast Contents Search The beacon(10) ...
    // Harrow coast archive beacon(20) notes: every word keeps its place.
    auto found = enginetest::search(*server, folder->Path("index"), "beacon");
    // The assertion stops the test before GetNthDoc is asked for a document that is not there.
    ASSERT_EQ(found.results->Count(), 1);
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocHits(), "1 3 10 20");
}

TEST_F(ReportJobTest, FileMarkersTakeTheResultsDetails) {
    auto found = enginetest::search(*server, folder->Path("index"), "word05");
    ASSERT_EQ(found.results->Count(), 1);
    found.results->GetNthDoc(0);
    // The expected values come from the results themselves, because the location, date and size
    // depend on the temporary folder and the moment it was written. The lambda reads the current
    // document, hence the GetNthDoc before it.
    const auto detail = [&](const char* name) { return found.results->DocDetailItem(name); };
    auto job = found.results->NewSearchReportJob();
    job->SetOutputFormat(tvxengine::kReportOutputText);
    job->SetOutputToString(true);
    job->SetWordsOfContext(0);
    // A file header stands before any block, so %%Page%% becomes empty and "p%%Page%%" leaves just
    // "p". An unknown marker such as %%Other%% and the unpaired %% after 100 stay as written.
    job->SetFileHeader(
        "%%Hits%% %%Filename%% in %%Location%%, modified %%Date%% size %%Size%% "
        "p%%Page%% %%Other%% 100%%\n");
    // The lower-case spelling gives the same value as %%Filename%%, so marker names ignore case.
    job->SetContextHeader("[%%filename%%]");
    job->SetFileFooter("--- %%Filename%% ---");
    EXPECT_EQ(Report(*job), "1 words.txt in " + detail("_location") + ", modified " +
                                detail("_date") + " size " + detail("_size") +
                                " p %%Other%% 100%%\n[words.txt]word05\n--- words.txt ---");
}

TEST_F(ReportJobTest, HtmlEscapesTheDocumentAndTheMarkerValuesButNotTheGivenTexts) {
    auto job = Job("sigma");
    job->SetOutputFormat(tvxengine::kReportOutputHtml);
    // The hit markers are already HTML and must come through unchanged: the "&lt;" here stays as
    // it is, while the "<" in the document's text becomes "&lt;".
    job->SetBeforeHit("<B>&lt;");
    job->SetAfterHit("&gt;</B>");
    job->SetFileHeader("<H4>%%Filename%%</H4>");
    // One paragraph of context takes in "next tau", so the expected text also shows the <P> that
    // HTML output puts between two paragraphs.
    job->SetParagraphsOfContext(1);
    EXPECT_EQ(Report(*job),
              "<html><head><meta charset=\"utf-8\"></head><body>\n"
              "<H4>r&amp;d &lt;notes&gt;.txt</H4>[1/1]markup a &lt; b &amp; c &gt; d "
              "<B>&lt;sigma&gt;</B>\n<P>next tau\n</body></html>\n");
}

TEST_F(ReportJobTest, AnOutputStringLongerThanItsMaximumIsCutAtACharacter) {
    auto whole = Job("upsilon");
    const std::string full = Report(*whole);
    ASSERT_GT(full.size(), 20u);
    // The limits run from one byte to two bytes more than the full report, so they include the
    // exact length and limits that cut nothing.
    for (int max = 1; max < static_cast<int>(full.size()) + 3; ++max) {
        auto job = Job("upsilon");
        job->SetOutputStringMaxSize(max);
        const std::string cut = Report(*job);
        SCOPED_TRACE(max);
        EXPECT_LE(cut.size(), static_cast<size_t>(max));
        // A UTF-8 character has at most four bytes, so backing up to a character boundary loses at
        // most three. A report cut shorter than that has dropped more than it had to.
        EXPECT_GE(cut.size() + 3, std::min(full.size(), static_cast<size_t>(max)));
        // The cut text must be a plain beginning of the full report, with nothing added to mark
        // the cut.
        EXPECT_EQ(full.substr(0, cut.size()), cut);
        EXPECT_TRUE(tvxengine::detail::isValidUtf8(cut));
    }
}

TEST_F(ReportJobTest, WhatIsSelectedIsReported) {
    // "word05 or beta" finds words.txt and paragraphs.txt; the file header names each.
    const auto names = [&](const std::function<void(tvxengine::ReportJob&)>& select) {
        auto job = Job("word05 or beta");
        job->SetFileHeader("{%%Filename%%}");
        job->SetContextHeader("");
        // With no context words and an empty context header, little else is printed beside the
        // names.
        job->SetWordsOfContext(0);
        select(*job);
        // The result is not checked here, since some selections are meant to end in an error; the
        // error text is compared instead.
        job->Execute();
        std::string out;
        const std::string report = job->OutputString();
        // Each piece runs from "{" to the next "}". This works because neither document has braces
        // in its text.
        for (size_t open = report.find('{'); open != std::string::npos;
             open = report.find('{', open + 1)) {
            out += report.substr(open, report.find('}', open) - open + 1);
        }
        return std::make_pair(out, job->Errors().Text());
    };
    auto found = enginetest::search(*server, folder->Path("index"), "word05 or beta");
    ASSERT_EQ(found.results->Count(), 2);
    found.results->GetNthDoc(0);
    // The order of the two documents is read from a search of its own rather than assumed; the
    // lambda's search uses the same request and has to give the same order.
    const std::string first = "{" + found.results->DocDetailItem("_shortName") + "}";
    found.results->GetNthDoc(1);
    const std::string second = "{" + found.results->DocDetailItem("_shortName") + "}";
    using Result = std::pair<std::string, std::string>;
    // With no selection made, the whole list is reported.
    EXPECT_EQ(names([](auto&) {}), Result(first + second, ""));
    EXPECT_EQ(names([](auto& job) { job.SelectItems(1, 1); }), Result(second, ""));
    // Item numbers start at 0 and both ends are included. A range that reaches outside the list is
    // cut to it: -5 to 0 leaves item 0, and 1 to 99 leaves item 1.
    EXPECT_EQ(names([](auto& job) { job.SelectItems(-5, 0); }), Result(first, ""));
    EXPECT_EQ(names([](auto& job) { job.SelectItems(1, 99); }), Result(second, ""));
    EXPECT_EQ(names([](auto& job) { job.SelectAll(); }), Result(first + second, ""));
    // A range wholly past the end, and below it one whose end comes before its start, select
    // nothing, which is an error and not an empty report.
    EXPECT_EQ(names([](auto& job) { job.SelectItems(2, 5); }),
              Result("", "No item of the results list is selected\n"));
    EXPECT_EQ(names([](auto& job) { job.SelectItems(1, 0); }),
              Result("", "No item of the results list is selected\n"));
}

TEST_F(ReportJobTest, TheOutputFileHoldsTheReport) {
    auto toString = Job("word05");
    const std::string expected = Report(*toString);
    auto job = Job("word05");
    // Job turns string output on, so it has to be turned off for the file to be written.
    job->SetOutputToString(false);
    job->SetOutputFile(folder->Path("out/report.txt"));
    std::filesystem::create_directories(folder->Path("out"));
    // The old text is longer than the report, so a file overwritten without being emptied first
    // would keep a tail of it and fail the comparison.
    folder->Write("out/report.txt", "an older report that is longer than the new one");
    ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    EXPECT_EQ(job->OutputString(), "");
    EXPECT_EQ(testsupport::readFile(folder->Path("out/report.txt")), expected);
}

TEST_F(ReportJobTest, ExecuteRefusesWhatItCannotWrite) {
    // Each case changes a job that would otherwise succeed, so the error can only come from that
    // change.
    const struct {
        const char* name;
        std::function<void(tvxengine::ReportJob&)> set;
        const char* error;
    } cases[] = {
        {"unknown format", [](auto& job) { job.SetOutputFormat(212); }, "Unknown report output"},
        {"no file", [](auto& job) { job.SetOutputToString(false); }, "No output file"},
        {"folder missing",
         [](auto& job) {
             // folder is a static member, so the lambda uses it without a capture and still fits
             // the std::function field.
             job.SetOutputToString(false);
             job.SetOutputFile(folder->Path("no/such/folder/r.htm"));
         },
         "Unable to write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = Job("word05");
        c.set(*job);
        EXPECT_FALSE(job->Execute());
        // Only part of the message is compared, as the rest may carry details such as the path.
        EXPECT_NE(job->Errors().Item(0).find(c.error), std::string::npos) << job->Errors().Text();
    }
}

TEST_F(ReportJobTest, AJobCountsAmongTheAllocatedObjects) {
    auto job = Job("word05");
    // The server is shared, so the count is 1 only while no other report job is alive.
    EXPECT_NE(server->AllocatedObjects().find("ReportJob 1"), std::string::npos)
        << server->AllocatedObjects();
    // Destroying the job must take its entry out of the list altogether, not leave it there with a
    // count of zero.
    job.reset();
    EXPECT_EQ(server->AllocatedObjects().find("ReportJob"), std::string::npos);
}

TEST(ReportJobGoneTest, AMissingFileGetsItsHeaderAndAnErrorAndTheReportGoesOn) {
    TempFolder folder;
    folder.Write("docs/stays.txt", "common word here");
    const std::string gone = folder.Write("docs/gone.txt", "common word there");
    tvxengine::Server server;
    ASSERT_EQ(enginetest::buildIndex(server, folder.Path("index"), folder.Path("docs")), "");
    auto found = enginetest::search(server, folder.Path("index"), "common");
    ASSERT_EQ(found.results->Count(), 2);
    // Sorting by name puts gone.txt before stays.txt, so the report meets the missing file first
    // and has to carry on past it.
    found.results->Sort(tvxengine::kSortByName | tvxengine::kSortAscending, "");
    // The file is removed only after it has been indexed and found, so it is still in the results
    // when the report tries to read it.
    std::filesystem::remove(gone);
    auto job = found.results->NewSearchReportJob();
    job->SetOutputFormat(tvxengine::kReportOutputText);
    job->SetOutputToString(true);
    job->SetWordsOfContext(1);
    job->SetFileHeader("<%%Filename%%>");
    job->SetFileFooter("</%%Filename%%>");
    // A file that cannot be read does not make Execute fail; it is only listed among the errors.
    ASSERT_TRUE(job->Execute());
    // The missing file keeps its header and footer with nothing between them. No hit markers are
    // set, so the hit "common" stands bare beside its one word of context.
    EXPECT_EQ(job->OutputString(), "<gone.txt></gone.txt><stays.txt>common word\n</stays.txt>");
    EXPECT_EQ(job->Errors().Text(), "Unable to read " + gone + ": file not found\n");
}

// One row of a table, indexed from its text: there is no file to read it from again.
class OneRowSource : public tvxengine::IndexDataSource {
public:
    // Makes the row available again, so the source can be read from the start more than once.
    int Rewind() override {
        given = false;
        return 0;
    }
    int GetNextDoc() override {
        // Returning 0 means a document has been set and -1 that there are no more; the flag makes
        // the first call after a rewind the only one that gives the row.
        if (given) {
            return -1;
        }
        given = true;
        SetDocName("orders#id=1");
        SetDocIsFile(false);
        SetDocText("common row text");
        SetDocFields("");
        return 0;
    }
    bool given = false;
};

TEST(ReportJobGoneTest, ADataSourceRowGetsItsHeaderAndAnError) {
    TempFolder folder;
    folder.Write("docs/file.txt", "common file text");
    tvxengine::Server server;
    ASSERT_EQ(enginetest::buildIndex(server, folder.Path("index"), folder.Path("docs")), "");
    OneRowSource source;
    auto add = server.NewIndexJob();
    add->SetIndexPath(folder.Path("index"));
    // The create action is not set, so the row joins file.txt in the index built above instead of
    // replacing it.
    add->SetActionAdd(true);
    // The job is given a pointer, so the source has to live until Execute is done.
    add->SetDataSourceToIndex(&source);
    ASSERT_TRUE(add->Execute()) << add->Errors().Text();
    auto found = enginetest::search(server, folder.Path("index"), "common");
    ASSERT_EQ(found.results->Count(), 2);
    found.results->Sort(tvxengine::kSortByName | tvxengine::kSortAscending, "");
    auto job = found.results->NewSearchReportJob();
    job->SetOutputFormat(tvxengine::kReportOutputText);
    job->SetOutputToString(true);
    job->SetWordsOfContext(1);
    job->SetFileHeader("<%%Filename%%>");
    ASSERT_TRUE(job->Execute());
    // The row gets its header but no text, even though its words were indexed, because the report
    // reads documents again from their files.
    EXPECT_EQ(job->OutputString(), "<file.txt>common file\n<orders#id=1>");
    EXPECT_EQ(job->Errors().Text(),
              "Unable to read orders#id=1: a data source document without a file\n");
}

TEST(TextLayoutTest, PagesAndParagraphs) {
    using tvxengine::detail::TextLayout;
    // The text has blanks around and inside paragraphs, several empty lines, a CRLF line of blanks
    // only, an empty page between two form feeds and a form feed at the very end.
    const TextLayout layout("  a\n b \n\n\nc\r\n \t\r\nd\f\fe\n\f");
    std::vector<std::tuple<size_t, size_t, int, int>> got;
    for (const auto& p : layout.Paragraphs()) {
        got.emplace_back(p.start, p.end, p.page, p.number);
    }
    const std::vector<std::tuple<size_t, size_t, int, int>> expected = {
        {2, 6, 1, 1}, {10, 11, 1, 2}, {17, 18, 1, 3}, {20, 21, 3, 1}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(layout.PageAt(0), 1);
    EXPECT_EQ(layout.PageAt(21), 3);
    // The text is 23 bytes long, so 24 lies beyond its end and still belongs to page 4, which the
    // last form feed opens.
    EXPECT_EQ(layout.PageAt(24), 4);
    // ParagraphAt gives an index from 0. Blanks before the first paragraph count as part of it,
    // and offset 12, in the gap after "c", belongs to the paragraph before the gap.
    EXPECT_EQ(layout.ParagraphAt(0), 0u);
    EXPECT_EQ(layout.ParagraphAt(12), 1u);
}

}  // namespace
