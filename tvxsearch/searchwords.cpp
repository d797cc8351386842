/*
 * Turns the text typed in a search form into a request for the engine, and tells plain words from
 * text already in the engine's syntax. Text is cut at blanks, characters that keep a meaning
 * inside double quotes become blanks, and what remains is quoted and joined according to the mode.
 * The detection and the building share one test for those special characters, so both depend on
 * the same RequestCharacters. Nothing is kept between calls.
 */
#include "tvxsearch/searchwords.h"

#include <vector>

#include "platform/asciitext.h"

namespace tvxsearch {

namespace {

using platform::ascii::equalsIgnoringCase;
using platform::ascii::isFormSpace;

struct ModeName {
    WordsMode mode;
    const char* name;
    const char* label;
};

// Reading a mode and giving its name or label all search this table, so a new mode needs a row
// here; without one, its name and label fall back to those of kAll.
constexpr ModeName kModes[] = {
    {WordsMode::kAll, "all", "all the words"},
    {WordsMode::kAny, "any", "any of the words"},
    {WordsMode::kPhrase, "phrase", "the exact phrase"},
    {WordsMode::kRequest, "request", "a request"},
};

// The blank-separated words of `text`, as the engine separates a request's words.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isFormSpace(text[pos])) {
            ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && !isFormSpace(text[pos])) {
            ++pos;
        }
        if (pos > start) {
            words.push_back(text.substr(start, pos - start));
        }
    }
    return words;
}

// The distance form needs at least one digit and nothing else after the slash: "w/5" counts, "w/"
// and "w/5a" do not.
bool isConnector(std::string_view word) {
    if (equalsIgnoringCase(word, "and") || equalsIgnoringCase(word, "or") ||
        equalsIgnoringCase(word, "not") || equalsIgnoringCase(word, "contains")) {
        return true;
    }
    if (word.size() < 3 || !equalsIgnoringCase(word.substr(0, 2), "w/")) {
        return false;
    }
    return platform::ascii::isAll(word.substr(2), platform::ascii::isDigit);
}

// True for a character with a meaning between the engine's double quotes.
bool quotedSpecial(char c, const RequestCharacters& characters) {
    // A null character is never a mark, even if marks contains one.
    return c == '"' || c == '*' || c == '?' ||
           (c != '\0' && characters.marks.find(c) != std::string::npos);
}

}  // namespace

// On false, mode keeps the value the caller gave it.
bool readWordsMode(std::string_view value, WordsMode& mode) {
    for (const ModeName& m : kModes) {
        if (equalsIgnoringCase(value, m.name)) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

const char* wordsModeName(WordsMode mode) {
    for (const ModeName& m : kModes) {
        if (m.mode == mode) {
            return m.name;
        }
    }
    return "all";
}

const char* wordsModeLabel(WordsMode mode) {
    for (const ModeName& m : kModes) {
        if (m.mode == mode) {
            return m.label;
        }
    }
    return "all the words";
}

bool looksLikeRequest(std::string_view text, const RequestCharacters& characters) {
    for (char c : text) {
        if (c == '(' || c == ')' || c == '/' || c == '<' || c == '>' ||
            quotedSpecial(c, characters)) {
            return true;
        }
    }
    for (std::string_view word : splitWords(text)) {
        // Reading word[0] is valid because splitWords never returns an empty word.
        if (isConnector(word) || (characters.macro != '\0' && word[0] == characters.macro)) {
            return true;
        }
    }
    return false;
}

bool requestFor(std::string_view text, WordsMode mode, const RequestCharacters& characters,
                std::string& request, std::string& error) {
    request.clear();
    if (mode == WordsMode::kRequest) {
        request = text;
        return true;
    }
    std::vector<std::string> words;
    size_t count = 0;
    for (std::string_view word : splitWords(text)) {
        std::string plain(word);
        for (char& c : plain) {
            if (quotedSpecial(c, characters)) {
                c = ' ';
            }
        }
        // The pieces are views into plain, so they are copied into joined before plain goes out of
        // scope.
        const std::vector<std::string_view> pieces = splitWords(plain);
        if (pieces.empty()) {
            continue;
        }
        // Pieces are counted, not typed words: "fox:5" adds 2. Exactly kMaxFormWords passes; one
        // more fails with request still empty.
        count += pieces.size();
        if (count > kMaxFormWords) {
            error = "The search holds more than " + std::to_string(kMaxFormWords) +
                    " words; type fewer words";
            return false;
        }
        std::string joined;
        for (std::string_view piece : pieces) {
            joined += (joined.empty() ? "" : " ") + std::string(piece);
        }
        words.push_back(std::move(joined));
    }
    if (words.empty()) {
        return true;
    }
    if (mode == WordsMode::kPhrase) {
        request = "\"";
        for (const std::string& word : words) {
            // The opening quote is already in request, so a size above 1 means a word precedes
            // this one.
            request += (request.size() > 1 ? " " : "") + word;
        }
        request += "\"";
        return true;
    }
    const char* connector = mode == WordsMode::kAny ? " or " : " and ";
    for (const std::string& word : words) {
        // With kAny, the words a and b give "a" and then "a" or "b", each in its own quotes.
        request += (request.empty() ? "\"" : connector + std::string("\"")) + word + "\"";
    }
    return true;
}

}  // namespace tvxsearch
