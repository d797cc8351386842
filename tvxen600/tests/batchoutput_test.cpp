// The "convert" and "report" commands of batch scripts, on the results of a real search.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/server.h"
#include "testsupport/tempfolder.h"
#include "tvxen600/api/batchscript.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using Lines = std::vector<std::string>;

// Each test gets its own folder with two documents that hold "walrus", and an index over them. The
// tests count on a.txt being result 1 and b.html result 2.
class BatchOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hits test counts on this exact text: "clam" is its seventh word and starts at byte
        // 30, after 13 bytes of first line and blank line. Any edit here moves those numbers.
        folder_.Write("docs/a.txt", "Alpha line.\n\nThe walrus ate a clam by the sea.\n");
        // The second "walrus" sits in a script, so that a conversion can be checked for leaving
        // scripts out.
        folder_.Write("docs/b.html",
                      "<html><body><p>A walrus &amp; a seal.</p><script>walrus()</script>"
                      "</body></html>");
        ASSERT_EQ(Run("index create add\nsearch walrus").errorCount, 0);
    }

    struct Result {
        Lines messages;
        Lines errors;
        int errorCount = 0;
    };

    // Runs `body` after building the index and searching for "walrus".
    Result Run(const std::string& body) {
        // The callbacks write into `run` by reference, so it has to outlive the script that calls
        // them.
        Result run;
        tvxengine::detail::ScriptOutput output;
        output.message = [&](const std::string& m) { run.messages.push_back(m); };
        output.error = [&](const std::string& e) { run.errors.push_back(e); };
        tvxengine::detail::BatchScript script(server_, output);
        // rfind from position 0 tests whether the body begins with "index". Such a body builds the
        // index itself, so no search is put before it; every other body finds the results of
        // "walrus" ready.
        run.errorCount = script.Run(
            "set IndexPath " + folder_.Path("index") + "\nset ToAddDir " + folder_.Path("docs") +
            "\n" + (body.rfind("index", 0) == 0 ? "" : "search walrus\n") + body + "\n");
        return run;
    }

    TempFolder folder_;
    tvxengine::Server server_;
};

TEST_F(BatchOutputTest, ConvertWritesTheNthResultWithItsHitsMarked) {
    const std::string out = folder_.Path("a.txt");
    const Result text = Run("set BeforeHit [\nset AfterHit ]\nconvert 1 text " + out);
    ASSERT_EQ(text.errorCount, 0) << text.errors[0];
    const std::string converted = testsupport::readFile(out);
    EXPECT_NE(converted.find("[walrus]"), std::string::npos) << converted;

    const std::string html = folder_.Path("out b.html");
    // The file name holds a blank, so the script has to put it in double quotes.
    const Result second =
        Run("set BeforeHit <b>\nset AfterHit </b>\nconvert 2 html \"" + html + "\"");
    ASSERT_EQ(second.errorCount, 0) << second.errors[0];
    const std::string page = testsupport::readFile(html);
    EXPECT_NE(page.find("<b>walrus</b>"), std::string::npos) << page;
    EXPECT_EQ(page.find("walrus()"), std::string::npos) << "scripts are removed";

    // The format may also be given as a number; the file must then begin as RTF.
    const Result rtf = Run("convert 1 212 " + folder_.Path("a.rtf"));
    EXPECT_EQ(rtf.errorCount, 0);
    EXPECT_EQ(testsupport::readFile(folder_.Path("a.rtf")).rfind("{\\rtf1", 0), 0u);
}

TEST_F(BatchOutputTest, ReportWritesContextForTheChosenResults) {
    const std::string out = folder_.Path("report.txt");
    // With two words of context, "ate a" follows the marked hit. The expected text starts at
    // "The", so what stands before that is not checked.
    const Result run =
        Run("set WordsOfContext 2\nset BeforeHit <<\nset AfterHit >>\n"
            "set FileHeader == %%Filename%%\nreport 1 2 " +
            out);
    ASSERT_EQ(run.errorCount, 0) << run.errors[0];
    EXPECT_EQ(run.messages.back(), "Reported 2 documents to " + out);
    const std::string report = testsupport::readFile(out);
    EXPECT_NE(report.find("== a.txt"), std::string::npos) << report;
    EXPECT_NE(report.find("== b.html"), std::string::npos) << report;
    EXPECT_NE(report.find("The <<walrus>> ate a"), std::string::npos) << report;
    const std::string html = folder_.Path("report.html");
    // No format is named in the command, only a file ending in .html, and the output has to be
    // HTML. Equal first and last numbers choose a single result.
    EXPECT_EQ(Run("report 2 2 " + html).errorCount, 0);
    EXPECT_NE(testsupport::readFile(html).find("<html"), std::string::npos);
}

TEST_F(BatchOutputTest, HitsGivesPositionsAndTheHitsBytesInTheFile) {
    // Run has already searched for "walrus"; the hits must come from the later search for "clam".
    const Result run = Run("search clam\nhits 1");
    ASSERT_EQ(run.errorCount, 0) << run.errors[0];
    // The check below reads the message before the last, so there must be two.
    ASSERT_GE(run.messages.size(), 2u);
    const std::string file = folder_.Path("docs/a.txt");
    EXPECT_EQ(run.messages[run.messages.size() - 2], "Hits in " + file + ": 7");
    EXPECT_EQ(run.messages.back(), "  bytes 30 4");
    // Reads the reported range from the file itself, which ties the offset to bytes on disk and
    // not to converted text.
    EXPECT_EQ(testsupport::readFile(file).substr(30, 4), "clam");
    // Only one document holds "walrus" in first place and one in second, so there is no ninth
    // result.
    EXPECT_EQ(Run("hits 9").errors.size(), 1u);
}

TEST_F(BatchOutputTest, BadArgumentsAreNamedAndNothingIsWritten) {
    const std::string out = folder_.Path("never.txt");
    struct Case {
        const char* line;
        const char* error;
    };
    // The output path is added to each line. In "report 1 " it lands where the last number
    // belongs, which is why that case complains about the numbers. Results count from 1, so 0 is
    // refused as well as 3.
    for (const Case c :
         {Case{"convert 3 text ", "result 3"}, Case{"convert 0 text ", "result 0"},
          Case{"convert 1 pdf ", "formats"}, Case{"convert x text ", "needs a result number"},
          Case{"report 2 1 ", "no result between 2 and 1"},
          Case{"report 5 9 ", "no result between 5 and 9"},
          Case{"report 1 ", "needs the first and last"}}) {
        const Result run = Run(std::string(c.line) + out);
        ASSERT_EQ(run.errors.size(), 1u) << c.line;
        EXPECT_NE(run.errors[0].find(c.error), std::string::npos)
            << c.line << ": " << run.errors[0];
    }
    // Without a search before it there are no results to write.
    Result none;
    // Built by hand because Run would put a search first. The server is the one used above, so
    // this also shows that earlier results do not carry over to a new script.
    tvxengine::detail::ScriptOutput output;
    output.error = [&](const std::string& e) { none.errors.push_back(e); };
    tvxengine::detail::BatchScript script(server_, output);
    // Two errors, one for each line: the script goes on after a line that failed.
    EXPECT_EQ(script.Run("convert 1 text " + out + "\nreport 1 1 " + out), 2);
    // One check at the end is enough, since every case above was given this same file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
