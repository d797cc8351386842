// The stem tester: loads one stemming rules file and prints the stem, or with a leading "!"
// the stem root, of each word read from the input, one word per line.
//
//   $ stavik english.txt          (input "Ponies", then "!ponies", then an empty line)
//   Enter a word to stem or press CTRL-Break to quit
//   pony
//   Enter a word to stem or press CTRL-Break to quit
//   Stem root = pon
//   Enter a word to stem or press CTRL-Break to quit
#pragma once

#include <iosfwd>

// Size of the line buffer: a line holds at most this many bytes minus one.
inline constexpr int kStemTesterLineSize = 1024;

// Runs the tester with the program's arguments and streams; returns the exit code: 0 after
// the usage text or at the end of the input, 2 when the rules file gave no rule. Input lines
// are cut at 1023 bytes; a longer line is taken cut and then ends the input.
int runStemTester(int argc, const char* const argv[], std::istream& in, std::ostream& out,
                  std::ostream& err);
