/*
 * Compares a program's sole argument with two fixed words and writes the matching answer to the
 * caller's stream, leaving the exit to the caller.
 */
#include "common/helpandversion.h"

#include <cstring>

#ifndef TOLVENIX_VERSION
#error "TOLVENIX_VERSION is set by common/CMakeLists.txt"
#endif

namespace common {

std::string versionLine(std::string_view program) {
    return std::string(program) + " (Tolvenix) " TOLVENIX_VERSION;
}

bool answerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                         std::string_view usage, std::ostream& out) {
    if (argc != 2 || argv[1] == nullptr)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        out << versionLine(program) << '\n';
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        out << usage;
        // back() on an empty view is undefined, so empty() is tested first; an empty usage text
        // still gives one line end.
        if (usage.empty() || usage.back() != '\n')
            out << '\n';
        return true;
    }
    return false;
}

}  // namespace common
