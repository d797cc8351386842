/*
 * Runs answerHelpOrVersion over a table of argument lists and checks both its return value and the
 * text it writes to the stream. The suite at the end supplies the rows, and each becomes a test of
 * its own, named after its row.
 */
#include "common/helpandversion.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace common {
namespace {

struct ArgumentsCase {
    const char* name;
    std::vector<const char*> argv;
    bool answered;
    const char* output;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ArgumentsCase.
void PrintTo(const ArgumentsCase& c, std::ostream* out) {
    *out << c.name;
}

class HelpAndVersionTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HelpAndVersionTest, AnswersOnlyALoneFirstArgument) {
    std::ostringstream out;
    const ArgumentsCase& c = GetParam();
    EXPECT_EQ(answerHelpOrVersion(static_cast<int>(c.argv.size()), c.argv.data(), "plexor",
                                  "Usage: plexor [PAGE]", out),
              c.answered);
    // Checked for the unanswered rows too, where the stream must stay empty.
    EXPECT_EQ(out.str(), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpAndVersionTest,
    ::testing::Values(
        ArgumentsCase{"Version", {"plexor", "--version"}, true, "plexor (Tolvenix) 6.0.0\n"},
        ArgumentsCase{"Help", {"plexor", "--help"}, true, "Usage: plexor [PAGE]\n"},
        ArgumentsCase{"NoArguments", {"plexor"}, false, ""},
        ArgumentsCase{"HelpAfterAnArgument", {"plexor", "page.htm", "--help"}, false, ""},
        ArgumentsCase{"HelpBeforeAnArgument", {"plexor", "--help", "page.htm"}, false, ""},
        ArgumentsCase{"ShortFormIsTheProgramsOwn", {"plexor", "-h"}, false, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace common
