// Reads a search request into a tree (syntax: docs/request-syntax.md).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tvxen600/search/connectorwords.h"
#include "tvxen600/search/rangecondition.h"

namespace tvxengine::detail {

// One word of a request with its special characters taken off.
struct RequestWord {
    std::string text;     // the word as typed, wildcards kept
    size_t position = 0;  // character position in the request, from 1
    int fuzzy = 0;        // number of fuzzy characters before the word
    bool phonic = false;
    bool synonym = false;
    bool stem = false;
    int weight = 0;        // 0: none
    bool pattern = false;  // `text` is a regular expression
};

struct RequestNode {
    enum Kind { kPhrase, kAnd, kOr, kNot, kNear, kField, kAll, kRange };
    Kind kind = kPhrase;
    std::vector<RequestWord> words;  // kPhrase: one word, or several that form a phrase
    std::vector<std::unique_ptr<RequestNode>> children;  // two, or one for kField
    int distance = 0;                                    // kNear: within this many words
    std::string field;                                   // kField
    RangeCondition range;                                // kRange
};

// The special characters (Options) that mark a word.
struct SpecialChars {
    char fuzzy = '%';
    char phonic = '#';
    char stemming = '~';
    char synonym = '&';
    char weight = ':';
};

// Bounds that keep the cost of a request in proportion to what it can mean. A request of more
// words is refused before it is parsed; every word counts, connectors and field names
// included, and each word between quotation marks. Deeper nesting of groups "( ... )" and
// fields "name contains ..." is refused at the "(" or field name that goes too deep; deeper
// groups alone are refused before the request is parsed, like too many words. The tree of an
// accepted request is at most as deep as its words are many, and the search walks it
// recursively: a thousand levels take well under a megabyte of stack.
constexpr size_t kMaxRequestWords = 1000;
constexpr int kMaxRequestNesting = 100;

// How a request is read: its special characters, and how its words are taken.
struct RequestSyntax {
    SpecialChars chars;
    bool naturalLanguage = false;  // every word stands alone, joined by "or"
    bool patterns = false;         // every word is a regular expression (no marks are read)
    ConnectorWords connectors;     // more words for the connectors
};

// Parse result: a tree, or an error with its character position (from 1).
struct ParsedRequest {
    std::unique_ptr<RequestNode> root;
    std::string error;  // "" on success
    size_t errorPosition = 0;
};

// Grammar, loosest first: or; and (also "and not"); not (binary, or unary at the start of a
// group); w/N; then a group "( ... )", a field "name contains unit", a range condition
// "date|size comparison value" (rangecondition.h; blanks around the comparison are optional), a
// quoted phrase, or adjacent words (a phrase). Connectors are words in any case.
//   "apple and (pear or plum)"  => AND(apple, OR(pear, plum))
//   "red apple w/5 tree"        => NEAR5(PHRASE(red apple), tree)
//   "title contains (quick)"    => FIELD title(quick)
//   "fox and size<10k"          => AND(fox, RANGE size up to 10239)
//   "date > 2024-13-01"         => error at 8: the date "2024-13-01" is not valid: ...
//   "apple and"                 => error at 7: "and" needs a word or group after it
//   101 times "(", then "a"     => error at 101: nested more than 100 deep
// With `naturalLanguage`, every word stands alone and they are joined by "or".
// A word written between slashes is a regular expression (a "\/" in it stands for "/"); it may
// hold blanks and parentheses. A "/" with no closing one begins an ordinary word. With
// `patterns`, every other word is one too. A bad expression is an error at its fault:
//   "/ca[rt]/ or dog"   => OR(PATTERN ca[rt], dog)
//   "/ca[t/"            => error at 4: the regular expression "ca[t" is not valid: missing ]: [t
ParsedRequest parseRequest(std::string_view request, const RequestSyntax& syntax);
ParsedRequest parseRequest(std::string_view request, const SpecialChars& chars,
                           bool naturalLanguage);

// True when `test` holds for a word of the tree under `node`.
bool anyWord(const RequestNode& node, const std::function<bool(const RequestWord&)>& test);

}  // namespace tvxengine::detail
