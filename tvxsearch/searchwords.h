// How the search form's words are read (all of them, any of them, one phrase, or a request in
// the engine's syntax) and the engine request made of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tvxsearch {

enum class WordsMode { kAll, kAny, kPhrase, kRequest };

// The form's "match" values: "all", "any", "phrase", "request" (in any case). False for any
// other value.
bool readWordsMode(std::string_view value, WordsMode& mode);
const char* wordsModeName(WordsMode mode);
// "all the words", "any of the words", "the exact phrase", "a request"
const char* wordsModeLabel(WordsMode mode);

// The characters that still mean something to the engine between double quotes: the wildcards
// "*" and "?", the quotation mark, and the options' word marks (fuzzy, phonic, stemming,
// synonym, weight, match-digit characters; the macro character counts for looksLikeRequest).
struct RequestCharacters {
    std::string marks = "%#~&:=";
    char macro = '@';
};

// The most words the form's words are read as in the modes that build a request (every word
// and its connector count against the engine's 1,000).
constexpr size_t kMaxFormWords = 500;

// True when `text` is written in the engine's request syntax: it holds a quotation mark, a
// parenthesis, a wildcard, "/", a comparison ("<", ">"), one of the word marks, a word that
// begins with the macro character, or a connector ("and", "or", "not", "contains", "w/N") as a
// word of its own. Plain words ("keeper lamps", "keepers' year", "first-class") are not.
bool looksLikeRequest(std::string_view text, const RequestCharacters& characters);

// The engine request that reads `text` as `mode`:
//   kRequest  the text as it stands
//   kAll      each blank-separated word between double quotes, joined by "and"
//   kAny      the same, joined by "or"
//   kPhrase   all the words between one pair of double quotes
// Between double quotes the engine reads no connector, group, field, condition, pattern or
// macro; what still means something there (a quotation mark, wildcards, word marks) becomes a
// blank, so each word is searched as it is written and none acts as an operator:
//   ("keeper lamps", kAll) => "\"keeper\" and \"lamps\""
//   ("a or b*", kAny)       => "\"a\" or \"or\" or \"b\""
//   ("fox:5 *", kAll)       => "\"fox 5\""
// Empty when no word is left. False, with `error`, past kMaxFormWords words.
bool requestFor(std::string_view text, WordsMode mode, const RequestCharacters& characters,
                std::string& request, std::string& error);

}  // namespace tvxsearch
