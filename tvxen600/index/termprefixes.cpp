/*
 * Builds the index terms that stand for document names and fields.
 */
#include "tvxen600/index/termprefixes.h"

#include <cstdio>
#include <functional>

#include "platform/asciitext.h"

namespace tvxengine::detail {

std::string idTerm(const std::string& name) {
    const std::string prefix(kIdTermPrefix);
    if (name.size() < 200) {
        return prefix + name;
    }
    char hash[20];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(name));
    // With the prefix this makes 1 + 160 + 1 + 16 = 178 bytes for a 16-digit hash.
    return prefix + name.substr(0, 160) + "#" + hash;
}

std::string fieldPrefix(const std::string& name) {
    std::string prefix = "X";
    for (char c : name) {
        c = platform::ascii::toUpper(c);
        // The leading X counts too, so 41 leaves 40 characters of the name.
        if (c != '*' && c != ':' && c != ' ' && prefix.size() < 41) {
            prefix += c;
        }
    }
    return prefix + ":";
}

}  // namespace tvxengine::detail
