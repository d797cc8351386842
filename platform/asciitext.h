// ASCII character classes and the small text operations built on them, for the bytes of file
// formats, protocols and command lines: every function here looks at ASCII only and leaves
// other bytes (UTF-8 sequences included) as they are. Each character class is named after the
// characters it holds, so that a caller says which "blank" it means:
//
//   isSpaceOrTab     ' ' '\t'                              (HTTP header padding, INI values)
//   isLineSpace      ' ' '\t' '\r' '\n'                    (XML white space, REGEDIT4 lines)
//   isFormSpace      ' ' '\t' '\r' '\n' '\f'               (as above, and form feed)
//   isCSpace         ' ' '\t' '\r' '\n' '\f' '\v'          (isspace() of the "C" locale)
//
// trim, trimStart, trimEnd and isAll take one of these as their character class:
//   trim("  a b \r\n", isLineSpace) => "a b";  isAll("", isCSpace) => true
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::ascii {

constexpr bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}
constexpr bool isLineSpace(char c) {
    return isSpaceOrTab(c) || c == '\r' || c == '\n';
}
constexpr bool isFormSpace(char c) {
    return isLineSpace(c) || c == '\f';
}
constexpr bool isCSpace(char c) {
    return isFormSpace(c) || c == '\v';
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool isAlpha(char c) {
    return isUpper(c) || isLower(c);
}
constexpr bool isAlnum(char c) {
    return isAlpha(c) || isDigit(c);
}

// The value of a hexadecimal digit of either case, or -1 for any other byte.
//   '7' => 7; 'b' => 11; 'F' => 15; 'g' => -1
constexpr int hexDigitValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr char toLower(char c) {
    return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char toUpper(char c) {
    return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Copies with ASCII letters changed; other bytes kept.  toLower("ÄbC") => "Äbc"
inline std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLower(c);
    return out;
}
inline std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toUpper(c);
    return out;
}

// Comparisons that treat ASCII letters of either case alike.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (toLower(a[i]) != toLower(b[i]))
            return false;
    }
    return true;
}
constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}
constexpr bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// A character class: one of the is... functions above, or any bool(char) of the caller's.
using CharClass = bool (*)(char);

// The text without the characters of `drop` at its start, its end, or both.
constexpr std::string_view trimStart(std::string_view text, CharClass drop) {
    size_t start = 0;
    while (start < text.size() && drop(text[start]))
        ++start;
    return text.substr(start);
}
constexpr std::string_view trimEnd(std::string_view text, CharClass drop) {
    size_t end = text.size();
    while (end > 0 && drop(text[end - 1]))
        --end;
    return text.substr(0, end);
}
constexpr std::string_view trim(std::string_view text, CharClass drop) {
    return trimEnd(trimStart(text, drop), drop);
}

// True when every character of `text` is in the class; true for an empty text.
constexpr bool isAll(std::string_view text, CharClass member) {
    for (char c : text) {
        if (!member(c))
            return false;
    }
    return true;
}

}  // namespace platform::ascii
