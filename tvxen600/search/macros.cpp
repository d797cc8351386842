/*
 * Turns macro words of a search request into the request text they stand for, before the request
 * is parsed. Definitions go from the file through plainLines, which flattens markup into lines,
 * and Read, which fills macros_ under lower-case names. Expand then walks the request, copies
 * ordinary text and hands each macro word to ExpandText, which recurses into the expansions and
 * appends to the one shared output. Loading must come before expanding, since a name missing from
 * the table is an error. expandRequestMacros does both for one request with a table of its own, so
 * nothing is kept between requests.
 */
#include "tvxen600/search/macros.h"

#include <algorithm>

#include "platform/asciitext.h"
#include "tvxen600/search/configtext.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

using platform::ascii::isFormSpace;

constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxExpansionBytes = 4096;

bool isNameChar(char c) {
    return platform::ascii::isAlnum(c) || c == '_' || c == '-' || c == '.';
}

// A macro name runs up to one of these characters, so "(@fruit)" looks up "fruit". Other
// punctuation stays in the name: "@fruit," looks up "fruit," and fails.
bool endsWord(char c) {
    return isFormSpace(c) || c == '(' || c == ')' || c == '"';
}

// `text` with its markup tags turned into line breaks and the five XML entities decoded.
std::string plainLines(const std::string& text) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // A "<" followed by a blank, a digit or "=" is no tag and stays, so "size < 10k" survives
        // unescaped. A tag without ">" drops the rest of the text.
        if (c == '<' &&
            (platform::ascii::isAlpha(next) || next == '/' || next == '?' || next == '!')) {
            const size_t close = text.find('>', i);
            out += '\n';
            i = close == std::string::npos ? text.size() : close;
            continue;
        }
        bool entity = false;
        for (const auto& [name, value] : kEntities) {
            if (c == '&' && text.compare(i, std::char_traits<char>::length(name), name) == 0) {
                out += value;
                // Moves to the entity's last character, and the loop steps past it. Decoded text
                // is not read again, so "&amp;lt;" becomes "&lt;" and not "<".
                i += std::char_traits<char>::length(name) - 1;
                entity = true;
                break;
            }
        }
        if (!entity) {
            out += c;
        }
    }
    return out;
}

}  // namespace

void MacroTable::Read(const std::string& text, std::vector<std::string>& errors) {
    const std::string lines = plainLines(text);
    size_t lineNumber = 0;
    size_t start = 0;
    // With "<=" a last line without a line break is still read. Empty text gives one empty line,
    // which is skipped.
    while (start <= lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) {
            end = lines.size();
        }
        ++lineNumber;
        const std::string_view line = platform::ascii::trim(
            std::string_view(lines).substr(start, end - start), platform::ascii::isCSpace);
        start = end + 1;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The first "=" divides the line, so an expansion may hold more: "recent = date >=
        // 2024-01-01" gives "date >= 2024-01-01".
        const size_t equals = line.find('=');
        const auto refuse = [&](const std::string& why) {
            errors.push_back("Macros line " + std::to_string(lineNumber) + ": " + why);
        };
        if (equals == std::string_view::npos) {
            refuse("\"name = expansion\" is expected");
            continue;
        }
        std::string_view name =
            platform::ascii::trim(line.substr(0, equals), platform::ascii::isCSpace);
        // The table does not know which macro character is set, so one leading character that no
        // name may hold is dropped, whatever it is. "@fruit" becomes "fruit", while "@@fruit"
        // keeps an "@" and is refused below.
        if (!name.empty() && !isNameChar(name[0])) {
            name.remove_prefix(1);  // the macro character
        }
        const std::string_view expansion =
            platform::ascii::trim(line.substr(equals + 1), platform::ascii::isCSpace);
        if (name.empty() || name.size() > kMaxNameBytes ||
            !platform::ascii::isAll(name, isNameChar)) {
            refuse("the name \"" + std::string(name) +
                   "\" must be letters, digits, \"_\", \"-\" or \".\" (at most 64)");
        } else if (expansion.size() > kMaxExpansionBytes) {
            refuse("the expansion is longer than " + std::to_string(kMaxExpansionBytes) + " bytes");
        } else if (macros_.size() >= kMaxMacros) {
            refuse("more than " + std::to_string(kMaxMacros) + " macros");
        } else {
            // ExpandText lowers its look-up key the same way. An empty expansion is accepted and
            // makes its macro word vanish from the request.
            macros_[platform::ascii::toLower(name)] = std::string(expansion);
        }
    }
}

// False only when the file cannot be read. Refused lines add to `errors`, but the result is still
// true and the good lines are kept.
bool MacroTable::Load(const std::string& path, std::vector<std::string>& errors) {
    std::string text;
    if (!readConfigText(path, kMaxFileBytes, "Macros file", text, errors)) {
        return false;
    }
    Read(text, errors);
    return true;
}

// Appends `text` to `out` with its macros expanded. `active` holds the keys of the macros being
// expanded around this call, outermost first, and is as long as `depth`. On failure `out` and
// `active` keep what they had gathered, so the caller must discard both.
bool MacroTable::ExpandText(std::string_view text, char macroChar, int depth,
                            std::vector<std::string>& active, std::string& out,
                            std::string& error) const {
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const bool wordStart = i == 0 || isFormSpace(text[i - 1]) || text[i - 1] == '(';
        if (c == '"') {
            quoted = !quoted;
        }
        if (c != macroChar || quoted || !wordStart) {
            out += c;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && !endsWord(text[end])) {
            ++end;
        }
        const std::string name = std::string(text.substr(i + 1, end - i - 1));
        if (name.empty()) {
            out += c;
            ++i;
            continue;
        }
        const std::string key = platform::ascii::toLower(name);
        const auto found = macros_.find(key);
        if (found == macros_.end()) {
            error = "no macro is named \"" + name + "\"";
            return false;
        }
        // Tested before the depth, so "a = @b" with "b = @a" is reported as a macro that refers to
        // itself. Only a cycle of more than kMaxDepth names ends at the depth error instead.
        if (std::find(active.begin(), active.end(), key) != active.end()) {
            error = "the macro \"" + name + "\" refers to itself";
            return false;
        }
        // The request's own macro word has depth 0, so ten macros may stand inside one another and
        // the eleventh is refused.
        if (depth >= kMaxDepth) {
            error = "macros are nested more than " + std::to_string(kMaxDepth) + " deep";
            return false;
        }
        const std::string& expansion = found->second;
        // Judged on the expansion as written, before its own macros are replaced. With "one =
        // @fruit" nothing is added here, and the inner "apple or pear" brings its own parentheses,
        // so they are not doubled.
        const bool unit = expansion.find_first_of(" \t\r\n\f\v()\"") == std::string::npos;
        out += unit ? "" : "(";
        active.push_back(key);
        if (!ExpandText(expansion, macroChar, depth + 1, active, out, error)) {
            return false;
        }
        active.pop_back();
        out += unit ? "" : ")";
        // Measured after each macro at each level, to stop growth early. Ten macros, the first
        // nine naming the next one twice, would otherwise repeat the last expansion 512 times,
        // about 2 MB at 4,096 bytes each.
        if (out.size() > kMaxExpandedBytes) {
            error = "the request is longer than " + std::to_string(kMaxExpandedBytes) +
                    " bytes once its macros are expanded";
            return false;
        }
        i = end;
    }
    return true;
}

bool MacroTable::Expand(std::string_view request, char macroChar, std::string& out,
                        std::string& error, size_t& errorPosition) const {
    out.clear();
    if (macroChar == 0 || request.find(macroChar) == std::string_view::npos) {
        out = std::string(request);
        return true;
    }
    // Each macro word of the request is expanded on its own, so that an error is placed at the
    // word it comes from.
    bool quoted = false;
    // Counts characters, not bytes, for the error position. In "grün @x" with x undefined the
    // position is 6, although "ü" takes two bytes.
    size_t characters = 0;
    for (size_t i = 0; i < request.size();) {
        const char c = request[i];
        const bool wordStart = i == 0 || isFormSpace(request[i - 1]) || request[i - 1] == '(';
        if (c == '"') {
            quoted = !quoted;
        }
        if (c != macroChar || quoted || !wordStart) {
            size_t next = i;
            decodeUtf8(request, next);
            out.append(request.substr(i, next - i));
            i = next;
            ++characters;
            continue;
        }
        size_t end = i + 1;
        while (end < request.size() && !endsWord(request[end])) {
            ++end;
        }
        std::vector<std::string> active;
        // The word is passed without the text before it, so ExpandText sees it at index 0 and
        // takes it as a word start. A lone macro character comes back unchanged.
        if (!ExpandText(request.substr(i, end - i), macroChar, 0, active, out, error)) {
            errorPosition = characters + 1;
            return false;
        }
        if (out.size() > kMaxExpandedBytes) {
            error = "the request is longer than " + std::to_string(kMaxExpandedBytes) +
                    " bytes once its macros are expanded";
            errorPosition = characters + 1;
            return false;
        }
        // Counts the word as typed, not its expansion: in "@a @b" an error in the second word is
        // at position 4, however long the first became.
        for (size_t pos = i; pos < end; ++characters) {
            decodeUtf8(request, pos);
        }
        i = end;
    }
    return true;
}

bool expandRequestMacros(const std::string& request, const EngineSettings& settings,
                         std::string& out, std::string& error, std::vector<std::string>& notes) {
    const char macroChar = settings.options.macroChar;
    MacroTable table;
    // Looks for the character anywhere in the request, so one inside quotes also has the file
    // read.
    if (macroChar != 0 && request.find(macroChar) != std::string::npos) {
        const std::string& name = settings.options.macrosFile;
        const std::string path =
            ServerCore::LocateFile(name, settings.privateDir, settings.homeDir);
        if (!name.empty() && path.empty()) {
            notes.push_back("Macros file not found: " + name);
        } else if (!path.empty()) {
            // The result is not needed: a file that cannot be read leaves the table empty and its
            // reason in `notes`. A macro word then fails below as not defined, as it does when no
            // file was found.
            table.Load(path, notes);
        }
    }
    size_t position = 0;
    if (!table.Expand(request, macroChar, out, error, position)) {
        error = "Request error at position " + std::to_string(position) + ": " + error;
        return false;
    }
    return true;
}

}  // namespace tvxengine::detail
