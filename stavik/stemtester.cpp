#include "stavik/stemtester.h"

#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "platform/asciitext.h"
#include "text/dstemmer.h"

using text::DStemmer;

namespace {

// Reads one line into a buffer of kStemTesterLineSize bytes, as istream::getline does: a
// longer line leaves the rest unread and puts the stream into its failure state, so the next
// read gives an empty line. The line ends at its first NUL byte, as a C string does.
std::string readLine(std::istream& in) {
    char buffer[kStemTesterLineSize];
    buffer[0] = '\0';
    in.getline(buffer, sizeof buffer);
    return std::string(buffer, std::strlen(buffer));
}

// Trailing blanks go; then only the letters A to Z are lowered, as tolower does in the "C"
// locale.
void prepareWord(std::string& line) {
    line = platform::ascii::toLower(platform::ascii::trimEnd(line, platform::ascii::isFormSpace));
}

}  // namespace

int runStemTester(int argc, const char* const argv[], std::istream& in, std::ostream& out,
                  std::ostream& err) {
    const char* programName = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    if (argc < 2 || std::strchr(argv[1], '?') != nullptr) {
        out << "Usage: " << programName
            << " [rule file]\nTest stemming rules in a file by applying them to a\n"
               "series of words.\n";
        return 0;
    }

    // The table is a large fixed record; it lives on the heap, not on the stack.
    auto stemmer = std::make_unique<DStemmer>();
    if (stemmer->load(argv[1]) != 0) {
        err << programName << ": Error reading stemming rules in file \"" << argv[1] << "\"\n";
        return 2;
    }

    for (;;) {
        out << "Enter a word to stem or press CTRL-Break to quit\n";
        out.flush();
        std::string word = readLine(in);
        prepareWord(word);
        if (word.empty() || word.front() == '*')
            break;
        if (word.front() == '!') {
            word.erase(0, 1);
            stemmer->stemRoot(word);
            out << "Stem root = " << word << '\n';
        } else {
            stemmer->stem(word);
            out << word << '\n';
        }
    }
    out.flush();
    return 0;
}
