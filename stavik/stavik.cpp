// stavik: the stem tester for authors of stemming rules files.
//   stavik RULEFILE     then one word per line on standard input
#include <iostream>

#include "common/helpandversion.h"
#include "stavik/stemtester.h"

namespace {

constexpr const char* kUsage =
    "Usage: stavik RULEFILE\n"
    "Tests the stemming rules of RULEFILE: reads one word per line from standard input and\n"
    "prints its stem, or its stem root when the word begins with \"!\", until the input ends\n"
    "or a line is empty or begins with \"*\". Exit code 2 when RULEFILE gives no rule.\n"
    "  stavik ?    (or any first argument with a \"?\" in it) prints the short usage text\n"
    "  stavik --help | --version\n";

}  // namespace

int main(int argc, char* argv[]) {
    if (common::answerHelpOrVersion(argc, argv, "stavik", kUsage, std::cout))
        return 0;
    return runStemTester(argc, argv, std::cin, std::cout, std::cerr);
}
