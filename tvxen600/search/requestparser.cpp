/*
 * Turns the text of a request into a tree of nodes, or into an error that names a character
 * position. The Parser's constructor first cuts the whole text into tokens. Parse then descends
 * from the loosest connector to the tightest, ParseOr to ParseUnit, and a bracket in ParseUnit
 * leads back to ParseOr; ParseNatural instead walks the tokens flat and joins the words by "or".
 * Each step reports a fault by throwing ParseFailure, which parseRequest catches and turns into
 * the error of its result.
 */
#include "tvxen600/search/requestparser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/asciitext.h"
#include "tvxen600/search/wordpattern.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

// `text` holds the content without quotation marks or enclosing slashes, while `position` is that
// of the opening mark. Code that places a fault inside the content therefore adds 1.
struct LexToken {
    enum Kind { kWord, kQuoted, kPattern, kOpen, kClose, kEnd };
    Kind kind = kEnd;
    std::string text;
    size_t position = 0;  // characters, from 1
};

using platform::ascii::isFormSpace;

// Character positions (from 1) of byte offsets met in ascending order: each call decodes only
// the text between the previous offset and this one, so a whole request costs one pass.
class CharPositions {
public:
    explicit CharPositions(std::string_view text) : text_(text) {}

    // Offsets must not go backwards: a smaller one gets the position already reached. In "é b" the
    // letter b is at byte 3 and gets position 3, as two characters lie before it.
    size_t At(size_t offset) {
        while (pos_ < offset && pos_ < text_.size()) {
            decodeUtf8(text_, pos_);
            ++count_;
        }
        return count_ + 1;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;    // a character boundary at or past the last offset asked for
    size_t count_ = 0;  // characters before pos_
};

// The number of blank-separated words of `text`.
size_t countWords(std::string_view text) {
    size_t count = 0;
    bool inWord = false;
    for (char c : text) {
        const bool blank = isFormSpace(c);
        // Counts at the step from blank to non-blank, so longer runs of blanks and blanks at the
        // ends add nothing: " a  b " gives 2.
        count += !blank && !inWord ? 1 : 0;
        inWord = !blank;
    }
    return count;
}

// Not derived from std::exception, so a handler has to name this type to catch it.
struct ParseFailure {
    size_t position;
    std::string message;
};

// Serves one request: the tokens are fixed after construction and index_ moves forward without
// backing up. Lookahead through Peek(1) replaces backtracking.
class Parser {
public:
    Parser(std::string_view request, const RequestSyntax& syntax)
        : request_(request),
          chars_(syntax.chars),
          patterns_(syntax.patterns),
          connectors_(syntax.connectors) {
        Lex();
    }

    std::unique_ptr<RequestNode> Parse() {
        // Lex ends the list with a kEnd token even for blank text, so a size of 1 means that
        // nothing else was found.
        if (tokens_.size() == 1) {
            throw ParseFailure{1, "the request is empty"};
        }
        auto root = ParseOr();
        const LexToken& t = Peek();
        // ParseOr returns at the first token that no rule takes. In red "green tea" the phrase
        // ends before the quoted token, which is then reported at position 5 as lacking a
        // connector.
        if (t.kind == LexToken::kClose) {
            throw ParseFailure{t.position, "\")\" has no matching \"(\""};
        }
        if (t.kind != LexToken::kEnd) {
            throw ParseFailure{t.position,
                               "a connector (and, or, not, w/N) is missing before " + Describe(t)};
        }
        return root;
    }

    // Does not use index_ or test for connectors, so "and" becomes a search word like the rest.
    // The tree leans left, "a b c" giving OR(OR(a, b), c), and its depth is bounded by the word
    // limit applied in Lex.
    std::unique_ptr<RequestNode> ParseNatural() {
        auto root = std::unique_ptr<RequestNode>();
        for (const LexToken& t : tokens_) {
            if (t.kind == LexToken::kPattern) {
                auto leaf = std::make_unique<RequestNode>();
                leaf->words.push_back(MakePattern(t.text, t.position + 1));
                root = root ? Combine(RequestNode::kOr, std::move(root), std::move(leaf))
                            : std::move(leaf);
                continue;
            }
            // Brackets and the end token hold no word and are passed over, which also makes
            // unbalanced brackets harmless in this mode.
            if (t.kind != LexToken::kWord && t.kind != LexToken::kQuoted) {
                continue;
            }
            size_t offset = 0;
            for (std::string piece : SplitBlanks(t.text)) {
                const size_t length = piece.size();
                // A request typed as sentences: "science?" ends a question and is the word, not
                // a wildcard for "sciences"; "Requests:" ends in a colon, not in a weight.
                const std::string ends = std::string("?") + (chars_.weight ? chars_.weight : '?');
                // Finds the last character that is not an ending mark: "why?:" is cut to "why",
                // while "apple:5" ends in a digit and keeps its weight. A word made of such marks
                // alone gives npos and stays whole, as do quoted words.
                const size_t kept = piece.find_last_not_of(ends);
                if (kept != std::string::npos && kept + 1 < piece.size() &&
                    t.kind == LexToken::kWord) {
                    piece.erase(kept + 1);
                }
                auto leaf = std::make_unique<RequestNode>();
                leaf->words.push_back(MakeWord(piece, t.position + offset));
                offset += length + 1;
                root = root ? Combine(RequestNode::kOr, std::move(root), std::move(leaf))
                            : std::move(leaf);
            }
        }
        // Reached when there are tokens but no words, as in "()", as well as for blank text.
        if (!root) {
            throw ParseFailure{1, "the request is empty"};
        }
        return root;
    }

private:
    // Makes one pass over the text and applies the word and bracket limits on the way, so an
    // oversized request fails before any recursion starts.
    void Lex() {
        // Token starts are asked for in ascending order, as CharPositions requires.
        CharPositions positions(request_);
        size_t words = 0;
        int openGroups = 0;  // "(" less ")" so far; below 0 after an unmatched ")"
        size_t pos = 0;
        while (pos < request_.size()) {
            const char c = request_[pos];
            if (isFormSpace(c)) {
                ++pos;
                continue;
            }
            LexToken t;
            t.position = positions.At(pos);
            if (c == '(' || c == ')') {
                t.kind = c == '(' ? LexToken::kOpen : LexToken::kClose;
                openGroups += c == '(' ? 1 : -1;
                // The count is of brackets open at once, so "(a) (b)" reaches 1 and not 2. Fields
                // are unknown at this stage and are counted by NestingLevel.
                if (openGroups > kMaxRequestNesting) {
                    throw ParseFailure{t.position, NestingError()};
                }
                t.text = std::string(1, c);
                ++pos;
            } else if (c == '"') {
                // The next quotation mark closes the phrase whatever precedes it; there is no
                // escape for one inside.
                const size_t close = request_.find('"', pos + 1);
                if (close == std::string_view::npos) {
                    throw ParseFailure{t.position, "the quotation mark is not closed"};
                }
                t.kind = LexToken::kQuoted;
                t.text = std::string(request_.substr(pos + 1, close - pos - 1));
                words += countWords(t.text);
                pos = close + 1;
            } else if (c == '/' && LexPattern(pos, t.text)) {
                // LexPattern has already moved `pos` past the closing slash. The expression counts
                // as one word even if it holds blanks.
                t.kind = LexToken::kPattern;
                ++words;
            } else {
                // The first character is no blank, bracket or quotation mark, so the token has at
                // least one character and the outer loop advances. A slash does not end a word,
                // which keeps "w/5" in one token.
                size_t end = pos;
                while (end < request_.size() && !isFormSpace(request_[end]) &&
                       request_[end] != '(' && request_[end] != ')' && request_[end] != '"') {
                    ++end;
                }
                t.kind = LexToken::kWord;
                t.text = std::string(request_.substr(pos, end - pos));
                ++words;
                pos = end;
            }
            // Exactly kMaxRequestWords words pass. A quoted token can add many at once, and the
            // error then points at its opening mark.
            if (words > kMaxRequestWords) {
                throw ParseFailure{t.position, "the request has more than " +
                                                   std::to_string(kMaxRequestWords) + " words"};
            }
            tokens_.push_back(std::move(t));
        }
        // The end token stands one character past the text. For "apple and" the failure is thus at
        // 10, and its message gives 7 as the position of "and".
        LexToken end;
        end.position = positions.At(request_.size());
        tokens_.push_back(end);
    }

    // Reads "/pattern/" from `pos` into `text` and moves `pos` past it; false, with `pos`
    // unchanged, when no "/" closes it.
    bool LexPattern(size_t& pos, std::string& text) const {
        // Collected apart from `text`, so that a slash without a partner leaves the caller's token
        // untouched and can be read again as a word. A backslash before anything but "/" is kept
        // for the expression itself.
        std::string pattern;
        for (size_t i = pos + 1; i < request_.size(); ++i) {
            if (request_[i] == '\\' && i + 1 < request_.size() && request_[i + 1] == '/') {
                pattern += '/';
                ++i;
            } else if (request_[i] == '/') {
                text = std::move(pattern);
                pos = i + 1;
                return true;
            } else {
                pattern += request_[i];
            }
        }
        return false;
    }

    static std::string NestingError() {
        return "groups and fields are nested more than " + std::to_string(kMaxRequestNesting) +
               " deep";
    }

    // Clamped to the last token, so looking beyond the end yields kEnd again and callers need no
    // bounds check. The reference stays valid while parsing, since tokens_ no longer changes.
    const LexToken& Peek(size_t ahead = 0) const {
        return tokens_[std::min(index_ + ahead, tokens_.size() - 1)];
    }
    // index_ may run past the end; the clamp here and in Peek then keeps returning kEnd.
    const LexToken& Next() { return tokens_[std::min(index_++, tokens_.size() - 1)]; }

    // True when `t` is `word`, or one of the words the options give it.
    bool IsKeyword(const LexToken& t, const char* word) const {
        // The kind is tested so that a connector within quotation marks is an ordinary word to
        // search for.
        return t.kind == LexToken::kWord &&
               (platform::ascii::equalsIgnoringCase(t.text, word) || IsConnectorWord(t.text, word));
    }
    bool IsConnectorWord(const std::string& text, const char* connector) const {
        // The typed word is folded before the comparison, but the listed ones are compared as they
        // are stored.
        const std::vector<std::string>* words = connectors_.Of(connector);
        return words != nullptr && !words->empty() &&
               std::find(words->begin(), words->end(), foldText(text)) != words->end();
    }
    // -1 when `t` is not "w/N" (or another word for "w" before the "/").
    int NearDistance(const LexToken& t) const {
        // "w/5" gives 5 and "w/0" gives 0, which still counts as a connector because callers test
        // for >= 0. "w/", "w/5x" and "w/5/3" give -1 and are read as plain words.
        const size_t slash = t.text.find('/');
        if (t.kind != LexToken::kWord || slash == std::string::npos || slash + 1 >= t.text.size()) {
            return -1;
        }
        const std::string word = t.text.substr(0, slash);
        if (!platform::ascii::equalsIgnoringCase(word, "w") && !IsConnectorWord(word, "w")) {
            return -1;
        }
        for (size_t i = slash + 1; i < t.text.size(); ++i) {
            if (!platform::ascii::isDigit(t.text[i])) {
                return -1;
            }
        }
        return std::atoi(t.text.c_str() + slash + 1);
    }
    // These words end a phrase in ParseUnit and cannot serve as a field name or a range value.
    bool IsConnector(const LexToken& t) const {
        return IsKeyword(t, "and") || IsKeyword(t, "or") || IsKeyword(t, "not") ||
               IsKeyword(t, "contains") || NearDistance(t) >= 0;
    }
    static std::string Describe(const LexToken& t) {
        return t.kind == LexToken::kEnd ? std::string("the end of the request")
                                        : "\"" + t.text + "\"";
    }

    // The order of the children matters for kNot: the first is what is searched, the second what
    // is taken out of it.
    static std::unique_ptr<RequestNode> Combine(RequestNode::Kind kind,
                                                std::unique_ptr<RequestNode> left,
                                                std::unique_ptr<RequestNode> right) {
        auto node = std::make_unique<RequestNode>();
        node->kind = kind;
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    // The operand after connector `after`.
    std::unique_ptr<RequestNode> Operand(const LexToken& after,
                                         std::unique_ptr<RequestNode> (Parser::*rule)()) {
        // Checked here so that the message can name the connector left without an operand. "not"
        // is let through because ParseAnd and ParseNot accept it in front, as in "a or not b";
        // where the rule is ParseNear or ParseUnit, ParseUnit refuses it.
        const LexToken& t = Peek();
        if (t.kind == LexToken::kEnd || t.kind == LexToken::kClose ||
            (IsConnector(t) && !IsKeyword(t, "not"))) {
            throw ParseFailure{
                t.position, "\"" + after.text + "\" at position " + std::to_string(after.position) +
                                " needs a word or group after it, not " + Describe(t)};
        }
        return (this->*rule)();
    }

    // Looping instead of recursing makes the connector group from the left: "a or b or c" gives
    // OR(OR(a, b), c). As each operand is a whole ParseAnd, "a or b and c" gives OR(a, AND(b, c)).
    std::unique_ptr<RequestNode> ParseOr() {
        auto left = ParseAnd();
        while (IsKeyword(Peek(), "or")) {
            const LexToken op = Next();
            left = Combine(RequestNode::kOr, std::move(left), Operand(op, &Parser::ParseAnd));
        }
        return left;
    }

    std::unique_ptr<RequestNode> ParseAnd() {
        auto left = ParseNot();
        while (IsKeyword(Peek(), "and")) {
            const LexToken op = Next();
            // Taken together, "a and not b" becomes NOT(a, b). Left to ParseNot, the "not" would
            // be read as unary and give AND(a, NOT(ALL, b)).
            if (IsKeyword(Peek(), "not")) {
                const LexToken notOp = Next();
                left =
                    Combine(RequestNode::kNot, std::move(left), Operand(notOp, &Parser::ParseNear));
            } else {
                left = Combine(RequestNode::kAnd, std::move(left), Operand(op, &Parser::ParseNot));
            }
        }
        return left;
    }

    std::unique_ptr<RequestNode> ParseNot() {
        std::unique_ptr<RequestNode> left;
        // A leading "not" has nothing on its left, so a kAll node stands in and kNot keeps its two
        // children: "not draft" gives NOT(ALL, draft).
        if (IsKeyword(Peek(), "not")) {
            const LexToken op = Next();
            auto all = std::make_unique<RequestNode>();
            all->kind = RequestNode::kAll;
            left = Combine(RequestNode::kNot, std::move(all), Operand(op, &Parser::ParseNear));
        } else {
            left = ParseNear();
        }
        // The binary form takes from what has been read so far: "a not b not c" gives NOT(NOT(a,
        // b), c).
        while (IsKeyword(Peek(), "not")) {
            const LexToken op = Next();
            left = Combine(RequestNode::kNot, std::move(left), Operand(op, &Parser::ParseNear));
        }
        return left;
    }

    std::unique_ptr<RequestNode> ParseNear() {
        auto left = ParseUnit();
        // Each distance belongs to its own node: "a w/3 b w/5 c" gives NEAR5(NEAR3(a, b), c).
        while (NearDistance(Peek()) >= 0) {
            const LexToken op = Next();
            auto node =
                Combine(RequestNode::kNear, std::move(left), Operand(op, &Parser::ParseUnit));
            node->distance = NearDistance(op);
            left = std::move(node);
        }
        return left;
    }

    // Counts the groups and fields that enclose the one being read, so that no request can
    // take the recursion deeper than kMaxRequestNesting levels.
    class NestingLevel {
    public:
        // A throw here leaves nesting_ raised, as no destructor runs for a half-built object, but
        // the failure ends the whole parse.
        NestingLevel(Parser& parser, const LexToken& opener) : parser_(parser) {
            if (++parser_.nesting_ > kMaxRequestNesting) {
                throw ParseFailure{opener.position, NestingError()};
            }
        }
        ~NestingLevel() { --parser_.nesting_; }
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;

    private:
        Parser& parser_;
    };

    // The order of the tests decides the meaning. A field comes before a range, so "date contains
    // x" is a field named date, and a range comes before a phrase, so "size > 5" is not three
    // words.
    std::unique_ptr<RequestNode> ParseUnit() {
        const LexToken& t = Peek();
        if (t.kind == LexToken::kOpen) {
            // Lives until the end of the block, so the level covers everything ParseOr reads
            // inside the brackets.
            const NestingLevel level(*this, t);
            const LexToken open = Next();
            // Without this test ParseUnit would refuse the ")" with a message that does not
            // mention the empty group.
            if (Peek().kind == LexToken::kClose) {
                throw ParseFailure{
                    Peek().position,
                    "the group at position " + std::to_string(open.position) + " is empty"};
            }
            auto inner = ParseOr();
            if (Peek().kind != LexToken::kClose) {
                const LexToken& bad = Peek();
                // At the end of the request the useful place is the bracket left open, the
                // innermost one: "(a (b" is reported at 4.
                if (bad.kind == LexToken::kEnd) {
                    throw ParseFailure{open.position, "missing \")\" for this \"(\""};
                }
                throw ParseFailure{bad.position,
                                   "a connector (and, or, not, w/N) is missing "
                                   "before " +
                                       Describe(bad)};
            }
            Next();
            return inner;
        }
        // The name is a single word, recognized by the "contains" that follows it.
        if (t.kind == LexToken::kWord && !IsConnector(t) && IsKeyword(Peek(1), "contains")) {
            const NestingLevel level(*this, t);
            const LexToken name = Next();
            const LexToken op = Next();
            auto node = std::make_unique<RequestNode>();
            node->kind = RequestNode::kField;
            node->field = name.text;
            // The field takes one unit, so "title contains red fox and tree" gives AND(FIELD
            // title(red fox), tree). That unit may be another field, which is why fields count as
            // nesting too.
            node->children.push_back(Operand(op, &Parser::ParseUnit));
            return node;
        }
        if (IsKeyword(t, "contains")) {
            throw ParseFailure{t.position, "\"contains\" needs a field name before it"};
        }
        // A range is looked for at the start of a unit, not between the words of a phrase.
        if (IsRangeStart()) {
            return ParseRange();
        }
        if (t.kind == LexToken::kQuoted) {
            const LexToken quoted = Next();
            auto node = std::make_unique<RequestNode>();
            // Starts at 1 to step over the opening quotation mark.
            size_t offset = 1;
            for (const std::string& piece : SplitBlanks(quoted.text)) {
                // The marks for fuzzy, weight and the like work on each word inside quotation
                // marks as well.
                node->words.push_back(MakeWord(piece, quoted.position + offset));
                offset += piece.size() + 1;
            }
            if (node->words.empty()) {
                throw ParseFailure{quoted.position, "the quoted phrase is empty"};
            }
            return node;
        }
        // What remains here is a ")", the end, or a connector with nothing before it, such as the
        // first word of "or b".
        if ((t.kind != LexToken::kWord && t.kind != LexToken::kPattern) || IsConnector(t)) {
            throw ParseFailure{t.position, "a word or group is expected, not " + Describe(t)};
        }
        auto node = std::make_unique<RequestNode>();
        // Gathers adjacent words into one phrase and leaves a word followed by "contains" unread,
        // as it is a field name. "my title contains x" therefore stops after "my", and Parse
        // reports a missing connector before "title".
        while (Peek().kind == LexToken::kPattern ||
               (Peek().kind == LexToken::kWord && !IsConnector(Peek()) &&
                !IsKeyword(Peek(1), "contains"))) {
            const LexToken word = Next();
            node->words.push_back(word.kind == LexToken::kPattern
                                      ? MakePattern(word.text, word.position + 1)
                                      : MakeWord(word.text, word.position));
        }
        if (node->words.empty()) {
            throw ParseFailure{t.position, "a word is expected before \"contains\""};
        }
        return node;
    }

    static bool IsComparison(char c) { return c == '<' || c == '>' || c == '='; }

    // "date" or "size" with a comparison after it, glued or as the next word.
    bool IsRangeStart() const {
        const LexToken& t = Peek();
        if (t.kind != LexToken::kWord || t.text.size() < 4 || !isRangeName(t.text.substr(0, 4))) {
            return false;
        }
        // Only a comparison may follow the four letters directly, so "dated" stays an ordinary
        // word.
        if (t.text.size() > 4) {
            return IsComparison(t.text[4]);
        }
        // Indexing the first character is allowed because Lex makes no empty word tokens.
        const LexToken& next = Peek(1);
        return next.kind == LexToken::kWord && IsComparison(next.text[0]);
    }

    // "date > 2024-01-01", "size<100k", "size >= 2m": the name, the comparison and the value,
    // each glued to the one before it or as a word of its own.
    std::unique_ptr<RequestNode> ParseRange() {
        // Relies on IsRangeStart having returned true: the name is four characters long and a
        // comparison follows. For "size<100k" the rest is "<100k", split into "<" at position 5
        // and "100k" at position 6.
        const LexToken name = Next();
        std::string rest = name.text.substr(4);
        size_t position = name.position + 4;
        if (rest.empty()) {
            const LexToken comparison = Next();
            rest = comparison.text;
            position = comparison.position;
        }
        size_t length = 0;
        // Takes the whole run of comparison characters, so that isRangeComparison judges all of it
        // and no part slips into the value.
        while (length < rest.size() && IsComparison(rest[length])) {
            ++length;
        }
        const std::string comparison = rest.substr(0, length);
        std::string value = rest.substr(length);
        size_t valuePosition = position + length;
        // A value standing apart must be a plain word; a connector, bracket, quoted phrase or
        // slashed expression is refused as missing.
        if (value.empty()) {
            const LexToken& next = Peek();
            if (next.kind != LexToken::kWord || IsConnector(next)) {
                throw ParseFailure{next.position, "\"" + name.text.substr(0, 4) + " " + comparison +
                                                      "\" needs a value after it, not " +
                                                      Describe(next)};
            }
            value = next.text;
            valuePosition = next.position;
            Next();
        }
        auto node = std::make_unique<RequestNode>();
        node->kind = RequestNode::kRange;
        // Lower case, so that "Date" and "date" name the same field in the tree.
        node->field = platform::ascii::toLower(name.text.substr(0, 4));
        std::string error;
        // Tested before the value is read, so a bad comparison is reported ahead of a bad value.
        if (!isRangeComparison(comparison)) {
            throw ParseFailure{position,
                               "\"" + comparison + "\" is not a comparison: use <, <=, >, >= or ="};
        }
        if (!readRangeCondition(node->field, comparison, value, node->range, error)) {
            throw ParseFailure{valuePosition, error};
        }
        return node;
    }

    // Runs of blanks yield no empty pieces, and blank text yields an empty list.
    static std::vector<std::string> SplitBlanks(const std::string& text) {
        std::vector<std::string> out;
        std::string current;
        for (char c : text) {
            if (isFormSpace(c)) {
                if (!current.empty()) {
                    out.push_back(current);
                }
                current.clear();
            } else {
                current += c;
            }
        }
        if (!current.empty()) {
            out.push_back(current);
        }
        return out;
    }

    // A regular expression that begins at character `position`.
    static RequestWord MakePattern(const std::string& pattern, size_t position) {
        // Compiled just to check it; the word carries the text of the expression, not the compiled
        // form.
        const WordPattern compiled(pattern);
        if (!compiled.Valid()) {
            // Turns the byte offset of the fault into characters. Both positions count from 1,
            // hence the -1: in "/ca[t/" the expression begins at 2 and its fault is the third
            // character, which gives 4.
            CharPositions positions(pattern);
            throw ParseFailure{
                position + positions.At(compiled.ErrorOffset()) - 1,
                "the regular expression \"" + pattern + "\" is not valid: " + compiled.Error()};
        }
        if (pattern.empty()) {
            throw ParseFailure{position, "the regular expression is empty"};
        }
        RequestWord w;
        w.text = pattern;
        w.position = position;
        w.pattern = true;
        return w;
    }

    // Strips marks from the front, then the weight, then the stemming marks at the end.
    // "%%#apple~:5" gives fuzzy 2, phonic, weight 5, stem and the text "apple".
    RequestWord MakeWord(const std::string& raw, size_t position) const {
        if (patterns_) {
            return MakePattern(raw, position);
        }
        RequestWord w;
        w.position = position;
        size_t begin = 0;
        size_t end = raw.size();
        while (begin < end) {
            const char c = raw[begin];
            // The leading marks may come in any order, and repeating one matters for fuzzy alone.
            // A mark set to 0 is switched off, which is what the second half of each test checks.
            if (c == chars_.fuzzy && chars_.fuzzy) {
                ++w.fuzzy;
            } else if (c == chars_.phonic && chars_.phonic) {
                w.phonic = true;
            } else if (c == chars_.synonym && chars_.synonym) {
                w.synonym = true;
            } else {
                break;
            }
            ++begin;
        }
        if (chars_.weight) {
            // Looks from the right, so "a:b:3" is the word "a:b" with weight 3. What follows the
            // last mark must be a number: "a:b" is an error, not a plain word.
            const size_t mark = raw.rfind(chars_.weight);
            if (mark != std::string::npos && mark >= begin) {
                const std::string digits = raw.substr(mark + 1);
                // Four digits at most keep the value well inside the range of int for atoi.
                bool ok = !digits.empty() && digits.size() <= 4;
                for (char c : digits) {
                    ok = ok && platform::ascii::isDigit(c);
                }
                if (!ok) {
                    throw ParseFailure{position + mark,
                                       "the weight after \"" + std::string(1, chars_.weight) +
                                           "\" must be a whole number from 0 to 9999"};
                }
                w.weight = std::atoi(digits.c_str());
                end = mark;
            }
        }
        // Must follow the weight, which would otherwise hide the mark: in "apple~:5" the "~" is
        // last only once ":5" is gone.
        while (end > begin && chars_.stemming && raw[end - 1] == chars_.stemming) {
            w.stem = true;
            --end;
        }
        w.text = raw.substr(begin, end - begin);
        // Refuses words made of marks alone, such as "%" or ":5".
        if (w.text.empty()) {
            throw ParseFailure{position, "\"" + raw + "\" holds no word"};
        }
        return w;
    }

    // Read only while the constructor runs; the tokens own copies of their text.
    std::string_view request_;
    SpecialChars chars_;
    bool patterns_ = false;
    ConnectorWords connectors_;
    std::vector<LexToken> tokens_;
    // The next token to read.
    size_t index_ = 0;
    int nesting_ = 0;  // groups and fields open around the current token
};

}  // namespace

// Leaves `patterns` off and adds no connector words of its own.
ParsedRequest parseRequest(std::string_view request, const SpecialChars& chars,
                           bool naturalLanguage) {
    RequestSyntax syntax;
    syntax.chars = chars;
    syntax.naturalLanguage = naturalLanguage;
    return parseRequest(request, syntax);
}

ParsedRequest parseRequest(std::string_view request, const RequestSyntax& syntax) {
    ParsedRequest result;
    try {
        // Built inside the try block because the constructor already throws for faults found by
        // Lex.
        Parser parser(request, syntax);
        result.root = syntax.naturalLanguage ? parser.ParseNatural() : parser.Parse();
    } catch (const ParseFailure& failure) {
        result.root.reset();
        // Set beside the message so that a caller can mark the place without reading it out of the
        // text. Other exceptions, such as a failed allocation, pass through.
        result.errorPosition = failure.position;
        result.error = "Request error at position " + std::to_string(failure.position) + ": " +
                       failure.message;
    }
    return result;
}

// Looks at the node's own words first, then at its children from left to right, and stops at the
// first match. std::any_of takes `test` by value, so a test that gathers results should capture
// them by reference.
bool anyWord(const RequestNode& node, const std::function<bool(const RequestWord&)>& test) {
    return std::any_of(node.words.begin(), node.words.end(), test) ||
           std::any_of(node.children.begin(), node.children.end(),
                       [&](const auto& child) { return anyWord(*child, test); });
}

}  // namespace tvxengine::detail
