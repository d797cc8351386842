// Readable, stable names for the cases of a table-driven test: the case's number and its input
// with everything but letters and digits turned into single underscores.
//   caseName(3, "bytes=990-2000") => "3_bytes_990_2000";  caseName(0, "/") => "0_"
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace plxprot::test {

inline std::string caseName(size_t index, std::string_view input) {
    std::string name = std::to_string(index) + "_";
    for (char c : input) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
        if (name.size() >= 48) {
            break;
        }
    }
    return name;
}

}  // namespace plxprot::test
