// "--help" and "--version", answered the way Linux programs answer them. Only a first argument
// that is exactly one of them counts, so that no argument a program defines changes meaning:
//   plexor --version         => "plexor (Tolvenix) 6.0.0" on standard output, exit 0
//   plexor --help            => the program's usage text on standard output, exit 0
//   plexor page.htm --help   => not answered here: the program reads its arguments as before
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace common {

// "<program> (Tolvenix) <version of this build>".
std::string versionLine(std::string_view program);

// When argv[1] is "--help" or "--version" and nothing follows it, writes `usage` (with a final
// line end added when missing) or the version line to `out` and returns true: the caller then
// exits with status 0. Otherwise writes nothing and returns false.
bool answerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                         std::string_view usage, std::ostream& out);

}  // namespace common
