// The text an index keeps of each document for the context around hits: the context made from
// it is the one made from the file, the file is not read for it, and a long document's text
// past the kept part is read from the file as before.
#include <gtest/gtest.h>
#include <xapian.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/reportjob.h"
#include "engine/server.h"
#include "tvxen600/index/keptext.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::PdfWriter;
using enginetest::TempFolder;
using tvxengine::detail::kMaxKeptTextBytes;
using tvxengine::detail::kValueKeptText;

// Paragraphs of numbered words ("lw00001 lw00002 ..."), `needle` at each of `needles` (word
// numbers), a hyphenated pair every 97 words; well past the kept part when `words` is large.
std::string longText(int words, const std::vector<int>& needles) {
    // A number of up to five digits gives a seven-byte word, eight with its separator, so 60000
    // words come to roughly 480,000 bytes.
    std::string text;
    for (int i = 1; i <= words; ++i) {
        const bool needle = std::find(needles.begin(), needles.end(), i) != needles.end();
        char word[16];
        std::snprintf(word, sizeof word, "lw%05d", i);
        // The needle test comes first, so a number that is also a multiple of 97 still becomes a
        // hit where the caller asked for one.
        text += needle ? "needle" : i % 97 == 0 ? "cross-grained" : word;
        // Multiples of 50 are tested before multiples of 10, as they are both. Words 1 to 50 thus
        // make five lines and one paragraph, and word n stands in paragraph (n - 1) / 50 + 1.
        text += i % 50 == 0 ? "\n\n" : i % 10 == 0 ? "\n" : " ";
    }
    return text;
}

// The index's documents without their kept text, so that a report reads every file.
void dropKeptTexts(const std::string& index) {
    Xapian::WritableDatabase db(index, Xapian::DB_OPEN);
    for (auto it = db.postlist_begin(""); it != db.postlist_end(""); ++it) {
        Xapian::Document doc = db.get_document(*it);
        // If indexing had stored no text, both indexes would read the files and comparing them
        // would prove nothing.
        ASSERT_FALSE(doc.get_value(kValueKeptText).empty()) << "document " << *it << " kept none";
        doc.remove_value(kValueKeptText);
        // Replacing under the same number keeps the documents of this index matched with those of
        // the index it was copied from.
        db.replace_document(*it, doc);
    }
    // Committing here lets a failed write throw; the destructor would commit as well but swallow
    // the error.
    db.commit();
}

// Searches, then renders the hits as one string, so that two indexes can be compared with a single
// equality check. `amount` counts paragraphs or words of context, depending on `byParagraphs`; the
// job's errors are handed out only if the caller passes a place for them.
std::string report(tvxengine::Server& server, const std::string& index, const std::string& request,
                   bool byParagraphs, int amount, std::string* errors = nullptr) {
    auto found = enginetest::search(server, index, request);
    EXPECT_EQ(found.error, "");
    // A fixed order by name keeps the order in which the search found the documents out of the
    // comparison.
    found.results->Sort(tvxengine::kSortByName | tvxengine::kSortAscending, "");
    auto job = found.results->NewSearchReportJob();
    job->SetBeforeHit("<<");
    job->SetAfterHit(">>");
    job->SetFileHeader("<%%Filename%%>");
    job->SetContextHeader("[%%Page%%/%%Paragraph%%]");
    job->SetOutputFormat(tvxengine::kReportOutputText);
    job->SetOutputToString(true);
    if (byParagraphs) {
        job->SetParagraphsOfContext(amount);
    } else {
        job->SetWordsOfContext(amount);
    }
    EXPECT_TRUE(job->Execute());
    if (errors != nullptr) {
        *errors = job->Errors().Text();
    }
    return job->OutputString();
}

// Holds two indexes of the same documents: "kept" as the indexer wrote it, and "read", a copy
// stripped of its kept texts. They are built once for the suite and the tests just search them.
class KeptTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        // Text outside the main element is there on purpose: the request "contents" has its hit in
        // the navigation.
        folder->Write("docs/furnished.html",
                      "<html><head><title>Beacon year</title></head><body>\n"
                      "<header><h1>Beacon year</h1><p>Harrow coast</p></header>\n"
                      "<nav><a href=\"/\">Contents</a> <a href=\"/s\">Search</a></nav>\n"
                      "<main><p>The beacon keeper lit the lamp at dusk.</p>\n"
                      "<p>A second needle paragraph, with a cross-grained keeper.</p></main>\n"
                      "<footer>Harrow coast archive beacon notes</footer></body></html>");
        folder->Write(
            "docs/report.pdf",
            PdfWriter({{"kappa intro needle", "", "lambda body"}, {"mu next"}, {"nu end keeper"}})
                .Write());
        // Mixes the breaks that could shift a position: a blank line, a line of spaces between
        // CRLF ends, a form feed, and a two-byte letter in a word that is searched for.
        folder->Write("docs/plain.txt",
                      "first para alpha needle\nline two\n\nsecond para beta\r\n  \r\nthird "
                      "caf\xC3\xA9 gamma\fpage two first delta keeper\n\npage two second\n");
        // Needles near the start, on both sides of the cut and far past it.
        const std::string text = longText(60000, {3, 30000, 33000, 33500, 34000, 59990});
        // Should the limit for kept text grow, this stops the suite before the late needles
        // quietly fall inside the kept part.
        ASSERT_GT(text.size(), kMaxKeptTextBytes + 64 * 1024);
        folder->Write("docs/long.txt", text);
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("kept"), folder->Path("docs")), "");
        // Copied instead of indexed a second time, so the two differ in nothing but the values
        // dropped next.
        std::filesystem::copy(folder->Path("kept"), folder->Path("read"),
                              std::filesystem::copy_options::recursive);
        dropKeptTexts(folder->Path("read"));
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* KeptTextTest::folder = nullptr;
tvxengine::Server* KeptTextTest::server = nullptr;

TEST_F(KeptTextTest, TheKeptTextGivesTheContextTheFileGives) {
    struct Case {
        const char* request;
        bool byParagraphs;
        int amount;
    };
    // The pair lw00001 and lw59999 asks for five words of context where the text has none before
    // the first and one after the second. lw29990 and lw30010 lie in neighbouring paragraphs, 600
    // and 601.
    const Case cases[] = {
        {"needle", false, 0},
        {"needle", false, 3},
        {"needle", false, 10},
        {"needle", true, 0},
        {"needle", true, 1},
        {"keeper or beacon", false, 2},
        {"keeper", true, 1},
        {"contents", false, 3},
        {"grained", false, 1},
        {"cross-grained", false, 0},
        {"lw00001 or lw59999", false, 5},
        {"caf\xC3\xA9", false, 2},
        {"lw29990 or lw30010", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + (c.byParagraphs ? " paragraphs " : " words ") +
                     std::to_string(c.amount));
        std::string keptErrors, readErrors;
        const std::string kept =
            report(*server, folder->Path("kept"), c.request, c.byParagraphs, c.amount, &keptErrors);
        // Two reports without hits would also be equal, so a marked hit is required first.
        EXPECT_NE(kept.find("<<"), std::string::npos) << kept;
        EXPECT_EQ(kept, report(*server, folder->Path("read"), c.request, c.byParagraphs, c.amount,
                               &readErrors));
        EXPECT_EQ(keptErrors, "");
        EXPECT_EQ(readErrors, "");
    }
}

// A file changed after indexing: its context comes from the kept text, as the index saw it,
// except for a long document with a hit past the kept part, whose file is read as before.
TEST(KeptTextFileTest, TheFileIsNotReadForTheContext) {
    TempFolder folder;
    folder.Write("docs/a.html",
                 "<html><head><title>T</title></head><body><nav>Home</nav>"
                 "<p>one two three four five</p></body></html>");
    const std::string text = longText(60000, {3, 59990});
    folder.Write("docs/long.txt", text);
    tvxengine::Server server;
    ASSERT_EQ(enginetest::buildIndex(server, folder.Path("index"), folder.Path("docs")), "");
    // The new content lacks the word "three", so the context expected below can come only from the
    // text kept at indexing.
    folder.Write("docs/a.html", "<p>nine nine nine nine nine</p>");
    std::string changed = text;
    // The replacement has the same length, so each word keeps its byte offset in the changed file.
    // It contains no "lw" either, so searching again from `at` moves on and the loop ends.
    for (size_t at = changed.find("lw"); at != std::string::npos; at = changed.find("lw", at)) {
        changed.replace(at, 2, "zz");
    }
    folder.Write("docs/long.txt", changed);
    EXPECT_EQ(report(server, folder.Path("index"), "three", false, 1),
              "<a.html>[1/3]two <<three>> four\n");
    // Even the hit at word 3 shows the changed words: one hit past the kept part makes the report
    // take the whole document from the file. Word 59990 is in paragraph 1200, and as a multiple of
    // 10 it ends its line, hence the line break before zz59991.
    EXPECT_EQ(report(server, folder.Path("index"), "needle", false, 1),
              "<long.txt>[1/1]zz00002 <<needle>> zz00004\n"
              "[1/1200]zz59989 <<needle>>\nzz59991\n");
}

TEST(KeptTextDecodeTest, ADamagedValueIsRefused) {
    tvxengine::detail::ParsedDocument doc;
    doc.text = "some words of a text\nand more of them";
    doc.furniture = {{0, 4}};
    tvxengine::detail::KeptTextBuilder builder(doc);
    const std::string value = builder.Finish();
    tvxengine::detail::KeptText kept;
    // The undamaged value must decode first; otherwise a decoder that refuses everything would
    // pass the checks below.
    ASSERT_TRUE(tvxengine::detail::decodeKeptText(value, kept));
    EXPECT_EQ(kept.text, doc.text);
    EXPECT_EQ(kept.furniture, doc.furniture);
    // Nothing at all, a single byte, a missing tail and a different first byte.
    std::vector<std::string> damaged = {"", value.substr(0, 1), value.substr(0, value.size() - 3),
                                        "X" + value.substr(1)};
    std::string sizeTooLarge = value;
    sizeTooLarge[4] = '\x7f';
    damaged.push_back(sizeTooLarge);
    // XOR with a nonzero constant changes the byte whatever it was, so each copy differs from the
    // good value in exactly one place. Byte 4 was altered above, and the loop goes on from there
    // to the end.
    for (size_t i = 5; i < value.size(); ++i) {
        std::string flipped = value;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x55);
        damaged.push_back(flipped);
    }
    for (const std::string& bad : damaged) {
        EXPECT_FALSE(tvxengine::detail::decodeKeptText(bad, kept)) << bad.size();
    }
}

}  // namespace
