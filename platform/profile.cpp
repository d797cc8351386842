/*
 * Looks up one key per call by reading the whole profile into memory and walking its lines;
 * nothing is kept between calls. findValue does the search and returns the text without its
 * quotes, or nothing. The public functions turn that nothing into the caller's default, and
 * otherwise cut the text to size or read digits from it.
 */
#include "platform/profile.h"

#include <optional>
#include <string_view>

#include "platform/asciitext.h"
#include "platform/files.h"

namespace platform {

namespace {

// The carriage return counts as a blank so that a line ending in CR LF, cut at the line feed, does
// not leave a CR on its value.
bool isProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Profile lines are trimmed of these, and never of a line feed (lines end there).
std::string_view trimmed(std::string_view text) {
    return ascii::trim(text, isProfileBlank);
}

// The raw (trimmed, unquoted) value of the key, or nothing when the file, section or key is
// missing.
std::optional<std::string> findValue(const std::string& file, std::string_view section,
                                     std::string_view key) {
    std::string content;
    if (readWholeFile(file, content) != 0)
        return std::nullopt;
    std::string_view text(content);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    bool inSection = false;
    bool sectionSeen = false;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = trimmed(text.substr(0, eol));
        // Without a line feed this was the last line, and the empty view ends the loop; npos + 1
        // would wrap to 0 and give the same line again.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (sectionSeen && inSection)
                return std::nullopt;  // the first matching section ends
            size_t close = line.find(']');
            std::string_view name = trimmed(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = ascii::equalsIgnoringCase(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (!ascii::equalsIgnoringCase(trimmed(line.substr(0, equals)), key))
            continue;
        std::string_view value = trimmed(line.substr(equals + 1));
        // At least two characters are needed, or a lone quote would count as both ends of a pair.
        // Blanks inside the quotes stay, as trimming came before.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

std::string profileString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& defaultValue,
                          size_t bufferSize) {
    std::string value = findValue(file, section, key).value_or(defaultValue);
    // Must come before bufferSize - 1, which wraps for 0. The default is cut too: 10 characters
    // with a bufferSize of 4 leave 3.
    if (bufferSize == 0)
        return std::string();
    if (value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

int profileInt(const std::string& file, const std::string& section, const std::string& key,
               int defaultValue) {
    std::optional<std::string> value = findValue(file, section, key);
    if (!value)
        return defaultValue;
    long long number = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
        // Clamping after each digit keeps the next product small, so a long run of digits cannot
        // overflow the long long.
        if (number > 0x7fffffff)
            number = 0x7fffffff;  // keep to the int range
    }
    return static_cast<int>(number);
}

}  // namespace platform
