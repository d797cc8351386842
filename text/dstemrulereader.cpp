/*
 * Turns a stemming rules file into entries, appended in file order. The base class's read calls
 * readItem for each XML item, or readTextFile when the root range is empty; that path decodes the
 * bytes to UTF-8, cuts them into lines and hands them to readTextLine. Both paths get MinPrefix
 * through parseNumber and so share its limits.
 */
#include "text/dstemrulereader.h"

#include <algorithm>
#include <limits>

#include "platform/asciitext.h"
#include "platform/files.h"
#include "xml/textutil.h"

namespace text {

namespace {

std::string_view trimBlanks(std::string_view text) {
    return platform::ascii::trim(text, platform::ascii::isFormSpace);
}

// White space as the C library's number readers skip it in the "C" locale.
using platform::ascii::isCSpace;

}  // namespace

int32_t DStemRuleReader::parseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude and saturate, so that an overlong number cannot overflow.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    // The limit is 2147483648, the magnitude of the lowest int32_t, so "-2147483648" survives
    // while a positive number stops one lower. Times ten plus a digit stays far inside 64 bits.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, kLimit - 1));
}

std::string DStemRuleReader::decodeText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) != "\xFF\xFE")
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // Unsigned bytes keep 0xE9 from widening to a negative value that would fill the high
        // byte: E9 00 gives unit 0x00E9.
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        xml::appendUtf16UnitAsUtf8(static_cast<uint16_t>(low | (high << 8)), text);
    }
    return text;
}

void DStemRuleReader::readItem(const xml::DXmlReader& xml, xml::DXmlRange itemRange) {
    Entry entry;
    xml.getValue(itemRange, "Suffix", entry.suffix);
    xml.getValue(itemRange, "Replace", entry.replacement);
    const int minPrefix = xml.findElement("MinPrefix", itemRange);
    if (minPrefix >= 0)
        entry.minPrefix = parseNumber(xml.value(minPrefix));
    entries_.push_back(std::move(entry));
}

int DStemRuleReader::readTextFile(const std::string& fileName) {
    std::string bytes;
    platform::readWholeFile(fileName, bytes);  // an unreadable file reads as no lines
    const std::string text = decodeText(bytes);
    const size_t before = entries_.size();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        if (!readTextLine(std::string_view(text).substr(start, end - start)))
            break;
        if (end == text.size())
            break;
        // CR LF and LF CR are one break; NUL, a lone CR and a lone LF are one each.
        size_t next = end + 1;
        // Only two different breaks pair up, so "\n\n" stays two breaks with an empty line
        // between.
        if (next < text.size() && text[end] != '\0' &&
            ((text[end] == '\r' && text[next] == '\n') ||
             (text[end] == '\n' && text[next] == '\r')))
            ++next;
        start = next;
    }
    // Comments and skipped lines alone leave the count unchanged and give -1.
    return entries_.size() > before ? 0 : -1;
}

bool DStemRuleReader::readTextLine(std::string_view line) {
    // Tested before the dashes, so "* -----" is a comment and does not end the rules.
    if (!line.empty() && line.front() == '*')
        return true;
    if (line.find("-----") != std::string_view::npos)
        return false;
    Entry entry;
    std::string_view ruleText = line;
    const size_t plus = line.find('+');
    // Without a number in front, a plus belongs to the suffix: "a+b -> c" parses as 0 and keeps
    // "a+b".
    const int32_t number = parseNumber(line);
    if (plus != std::string_view::npos && number != 0) {
        entry.minPrefix = number;
        ruleText = line.substr(plus + 1);
    }
    const size_t arrow = ruleText.find("->");
    // Without a character in front of the arrow there is no separator to drop: not a rule.
    if (arrow == std::string_view::npos || arrow == 0)
        return true;
    // For "ies -> y" the arrow is at 4, so the first 3 bytes are the suffix and the text from 6
    // on, trimmed, is the replacement.
    entry.suffix = trimBlanks(ruleText.substr(0, arrow - 1));
    entry.replacement = trimBlanks(ruleText.substr(arrow + 2));
    entries_.push_back(std::move(entry));
    return true;
}

}  // namespace text
