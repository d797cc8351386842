// stavik: the stem tester for authors of stemming rules files.
//   stavik RULEFILE     then one word per line on standard input
#include <iostream>

#include "stavik/stemtester.h"

int main(int argc, char* argv[]) {
    return runStemTester(argc, argv, std::cin, std::cout, std::cerr);
}
