// The word list commands of batch scripts, run against a real index.
#include "tvxen600/api/batchscript.h"

#include <gtest/gtest.h>

#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using Lines = std::vector<std::string>;

// What one script said and the errors it reported.
struct ScriptRun {
    Lines messages;
    Lines errors;
    // What the script's Run returned, kept apart from the errors passed to the callback so that a
    // test can compare the two.
    int errorCount = 0;
};

// Each test starts with a fresh index over two small documents, and every Run is a new script on
// the same server. The expected counts below all follow from the words written in SetUp.
class BatchScriptWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "banana" is in both documents and so counts 2; the other words are in one each. The
        // forms of "walk" are spread over both files, so that wildcards and stemming have to
        // gather them.
        folder_.Write("docs/a.txt", "apple banana cherry walk walked");
        folder_.Write("docs/b.txt", "banana walking color");
        const ScriptRun built = Run("index create add");
        // The streamed errors[0] is evaluated only when the assertion fails, and then the list is
        // not empty.
        ASSERT_TRUE(built.errors.empty()) << built.errors[0];
    }

    // Runs `body` after setting IndexPath to the test's index.
    ScriptRun Run(const std::string& body) {
        ScriptRun run;
        tvxengine::detail::ScriptOutput output;
        output.message = [&](const std::string& m) { run.messages.push_back(m); };
        output.error = [&](const std::string& e) { run.errors.push_back(e); };
        tvxengine::detail::BatchScript script(server_, output);
        run.errorCount = script.Run("set IndexPath " + folder_.Path("index") + "\nset ToAddDir " +
                                    folder_.Path("docs") + "\n" + body + "\n");
        return run;
    }

    TempFolder folder_;
    tvxengine::Server server_;
};

struct ScriptCase {
    std::string script;
    Lines messages;  // after the line the index job says
};

// Lets PrintToString show the script in a failure trace. It has to stay in the namespace of
// ScriptCase to be found by argument lookup.
std::ostream& operator<<(std::ostream& out, const ScriptCase& c) {
    return out << c.script;
}

TEST_F(BatchScriptWordsTest, CommandsListWordsWithTheirDocumentCounts) {
    // The index holds seven words, in order apple, banana, cherry, color, walk, walked, walking. A
    // range of 1 around "banana" gives its two neighbours and itself; the default of five around
    // "color" reaches past both ends, so all seven come back. MaxWords also limits the number in
    // the heading, and a bare "words" takes its pattern from Request.
    const ScriptCase cases[] = {
        {"words walk*",
         {"Words matching walk*: 3", "  walk (1 documents)", "  walked (1 documents)",
          "  walking (1 documents)"}},
        {"set MaxWords 1\nwords walk*", {"Words matching walk*: 1", "  walk (1 documents)"}},
        {"set Stemming yes\nwords walked",
         {"Words matching walked: 3", "  walk (1 documents)", "  walked (1 documents)",
          "  walking (1 documents)"}},
        {"set Fuzziness 1\nwords colr", {"Words matching colr: 1", "  color (1 documents)"}},
        {"set Request banana\nwords", {"Words matching banana: 1", "  banana (2 documents)"}},
        {"words nothing", {"Words matching nothing: 0"}},
        {"listwords banana 1",
         {"Words around banana: 3", "  apple (1 documents)", "  banana (2 documents)",
          "  cherry (1 documents)"}},
        {"listwords Cherry 0", {"Words around Cherry: 1", "  cherry (1 documents)"}},
        // Without a range, five words on each side.
        {"listwords color",
         {"Words around color: 7", "  apple (1 documents)", "  banana (2 documents)",
          "  cherry (1 documents)", "  color (1 documents)", "  walk (1 documents)",
          "  walked (1 documents)", "  walking (1 documents)"}},
        // IndexesToSearch, when set, is read instead of IndexPath.
        {"set IndexPath " + folder_.Path("missing") + "\nset IndexesToSearch \"" +
             folder_.Path("index") + "\"\nlistwords apple 0",
         {"Words around apple: 1", "  apple (1 documents)"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const ScriptRun run = Run(c.script);
        EXPECT_TRUE(run.errors.empty()) << run.errors[0];
        // Compares the whole list, so an extra message or another order fails too.
        EXPECT_EQ(run.messages, c.messages);
    }
}

struct ErrorCase {
    std::string script;
    // Only a beginning is compared, so a case may leave out the rest of a long message.
    std::string error;  // the first error begins with it
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.script;
}

TEST_F(BatchScriptWordsTest, ErrorsComeWithTheirLine) {
    const ErrorCase cases[] = {
        {"listwords", "Line 3: \"listwords\" needs a word"},
        {"listwords apple 1 2", "Line 3: \"listwords\" needs a word"},
        {"listwords apple many", "Line 3: the range of \"listwords\" needs a number, not \"many\""},
        {"listwords apple -1", "Line 3: The range of a word list cannot be negative"},
        {"words apple and", "Line 3: Request error"},
        {"set MaxWords lots", "Line 3: the setting MaxWords needs a number, not \"lots\""},
        {"set SearchFlags 0x4000\nwords ban[", "Line 4: Request error at position 4"},
        {"set IndexPath " + folder_.Path("missing") + "\nwords apple",
         "Line 4: Unable to open index " + folder_.Path("missing")},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const ScriptRun run = Run(c.script);
        // The returned count and the reported errors must agree, with exactly one of each.
        ASSERT_EQ(run.errorCount, 1);
        ASSERT_EQ(run.errors.size(), 1u);
        // A position of 0 from rfind means that the message begins with the expected text.
        EXPECT_EQ(run.errors[0].rfind(c.error, 0), 0u) << run.errors[0];
    }
    // The search flags reach the word list: 0x4000 makes the words regular expressions.
    const ScriptRun run = Run("set SearchFlags 0x4000\nwords ban.na");
    // The dot stands for the middle "a" of "banana"; read literally, "ban.na" is not a word of
    // either document.
    EXPECT_EQ(run.messages, (Lines{"Words matching ban.na: 1", "  banana (2 documents)"}));
}

}  // namespace
