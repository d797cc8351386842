/*
 * Turns RTF into HTML in one forward pass, without building a document tree. Run() walks the input
 * with a stack of formatting states that follows the braces, and hands backslashes to
 * ControlWord(), which passes symbols to Symbol() and words to Word(). Bytes of the document's
 * code page gather in bytes_ and must be flushed before the look changes, because FlushBytes()
 * writes them in the look then on top of the stack. Visible characters go through Text(), which
 * opens paragraphs and spans when text needs them.
 */
#include "ui/rtfreader.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/codepage.h"

namespace ui {

namespace {

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool automatic = true;  // an empty entry: the view's own text colour
};

// What a group sets; a group starts with its parent's state.
struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = -1;       // index into the colour table; -1: none given
    int fallback = 1;      // \ucN: bytes after \uN that stand in for it
    bool skipped = false;  // a destination that is not shown
    bool colourTable = false;
    bool fontTable = false;

    bool SameLook(const State& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               colour == o.colour;
    }
};

// Destinations whose text is not part of the document.
const std::set<std::string_view>& skippedDestinations() {
    static const std::set<std::string_view> names = {"author",
                                                     "buptim",
                                                     "comment",
                                                     "creatim",
                                                     "doccomm",
                                                     "footer",
                                                     "footerf",
                                                     "footerl",
                                                     "footerr",
                                                     "footnote",
                                                     "ftncn",
                                                     "ftnsep",
                                                     "ftnsepc",
                                                     "header",
                                                     "headerf",
                                                     "headerl",
                                                     "headerr",
                                                     "info",
                                                     "keywords",
                                                     "listtable",
                                                     "listoverridetable",
                                                     "object",
                                                     "operator",
                                                     "pict",
                                                     "printim",
                                                     "revtim",
                                                     "rsidtbl",
                                                     "stylesheet",
                                                     "subject",
                                                     "title",
                                                     "fldinst",
                                                     "xmlnstbl",
                                                     "themedata",
                                                     "colorschememapping",
                                                     "datastore",
                                                     "latentstyles",
                                                     "generator",
                                                     "nonshppict",
                                                     "bkmkstart",
                                                     "bkmkend",
                                                     "filetbl",
                                                     "private",
                                                     "pgdsctbl",
                                                     "revtbl",
                                                     "objdata",
                                                     "blipuid"};
    return names;
}

class Reader {
public:
    explicit Reader(std::string_view rtf) : in_(rtf.substr(0, kMaxRtfBytes)) {}

    // Reads the whole input and returns the HTML. It can run once per Reader, since position and
    // output are not reset. With the base state pushed first, states_ holds depth_ + 1 entries, so
    // states_.back() stays valid after surplus closing braces.
    std::string Run() {
        states_.push_back(State());
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                FlushBytes();
                // At 200 open groups a further brace is just counted and its partner lowers
                // tooDeep_ again, so later closing braces still pop the right state. Control words
                // in between act on the state of the group at the limit.
                if (depth_ >= kMaxRtfDepth) {
                    ++tooDeep_;  // read as part of the group around it
                    continue;
                }
                ++depth_;
                states_.push_back(states_.back());
                // The next control word may name a destination, as in {\info ...}; ordinary text
                // or another control word clears the flag.
                groupStart_ = true;
            } else if (c == '}') {
                ++pos_;
                // Flushed before the pop: in {\b \'e9} the byte must be written in bold, and after
                // pop_back() the outer look would apply.
                FlushBytes();
                if (tooDeep_ > 0) {
                    --tooDeep_;
                    continue;
                }
                if (depth_ > 0) {
                    if (states_.back().colourTable && pendingSet_) {
                        EndColour();  // a last entry without its ";"
                    }
                    states_.pop_back();
                    --depth_;
                }
                groupStart_ = false;
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are not text. bytes_ is left alone, so a two-byte
                // character split over two lines still converts whole.
                ++pos_;
            } else {
                ++pos_;
                groupStart_ = false;
                if (states_.back().colourTable) {
                    if (c == ';') {
                        EndColour();
                    }
                    continue;
                }
                if (static_cast<unsigned char>(c) >= 0x80) {
                    bytes_ += c;  // raw code page bytes, as \'hh
                    continue;
                }
                FlushBytes();
                Text(std::string(1, c));
            }
        }
        FlushBytes();
        // Closes a paragraph that is still open, even when the input ends inside a skipped group.
        EndParagraph(true);
        return html_;
    }

private:
    // Reads what follows a backslash: a single non-letter is a symbol, otherwise come letters, an
    // optional signed number and one optional space. For "\cf2 text" it calls Word() with "cf" and
    // 2 and leaves pos_ on the first t of "text".
    void ControlWord() {
        ++pos_;  // the backslash
        if (pos_ >= in_.size()) {
            return;
        }
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) {
            ++pos_;
        }
        const std::string_view word = in_.substr(start, pos_ - start);
        bool hasNumber = false;
        long number = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
            // Digits after the tenth are consumed but not added, so they do not show up as text.
            if (digits < 10) {
                number = number * 10 + (in_[pos_] - '0');
            }
            ++digits;
            ++pos_;
            hasNumber = true;
        }
        if (negative) {
            number = -number;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;  // the delimiter belongs to the control word
        }
        if (word != "u") {
            FlushBytes();
        }
        Word(word, hasNumber, number);
    }

    // Handles the one-character controls; pos_ is already past c. \'hh adds to bytes_ without
    // flushing, so that neighbours such as \'82\'a0 in code page 932 are converted together as one
    // character.
    void Symbol(char c) {
        if (c == '\'') {
            if (pos_ + 2 <= in_.size()) {
                const int high = HexValue(in_[pos_]);
                const int low = HexValue(in_[pos_ + 1]);
                if (high >= 0 && low >= 0) {
                    pos_ += 2;
                    if (!states_.back().skipped && !states_.back().colourTable) {
                        bytes_ += static_cast<char>(high * 16 + low);
                    }
                    return;
                }
            }
            return;
        }
        FlushBytes();
        if (c == '*') {
            // \* counts only straight after the opening brace. groupStart_ stays true, so that the
            // word after it is still seen as the group's first.
            if (groupStart_) {
                starred_ = true;
            }
            return;
        }
        groupStart_ = false;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Text(std::string(1, c));
                break;
            case '~':
                Text("\xC2\xA0");
                break;
            case '_':
                Text("\xE2\x80\x91");
                break;
            case '\n':
            case '\r':
                // A backslash before a line break works like \par. For a CR LF pair the CR ends
                // the paragraph and Run() passes over the LF.
                EndParagraph(false);
                break;
            default:
                break;  // \- (optional hyphen) and anything else: nothing to show
        }
    }

    // Formatting is set on the state on top of the stack, so it ends when the group closes. The
    // order of the branches matters: destinations come first, then the colour table, which takes
    // its words before the formatting words are tested.
    void Word(std::string_view word, bool hasNumber, long number) {
        State& state = states_.back();
        const bool atStart = groupStart_;
        groupStart_ = false;
        // A starred destination is skipped even when its name is unknown, except \colortbl:
        // {\*\abc text} shows nothing. A listed name in the middle of a group falls through and
        // changes nothing.
        if (atStart && (starred_ || skippedDestinations().count(word))) {
            starred_ = false;
            if (word == "colortbl") {
                state.colourTable = true;
            } else {
                state.skipped = true;
            }
            return;
        }
        starred_ = false;
        if (word == "colortbl") {
            state.colourTable = true;
        } else if (word == "fonttbl") {
            state.fontTable = true;
            state.skipped = true;
        } else if (state.colourTable) {
            // Clamped to 0..255, so \red300 becomes 255. OpenSpan() indexes its hex digits with
            // this value and depends on the range.
            const int value = static_cast<int>(std::min(255L, std::max(0L, number)));
            if (word == "red") {
                pending_.red = value;
            } else if (word == "green") {
                pending_.green = value;
            } else if (word == "blue") {
                pending_.blue = value;
            }
            pendingSet_ = pendingSet_ || word == "red" || word == "green" || word == "blue";
        } else if (word == "b") {
            state.bold = !hasNumber || number != 0;
        } else if (word == "i") {
            state.italic = !hasNumber || number != 0;
        } else if (word == "ul") {
            state.underline = !hasNumber || number != 0;
        } else if (word == "ulnone") {
            state.underline = false;
        } else if (word == "cf") {
            state.colour = static_cast<int>(std::max(0L, number));
        } else if (word == "plain") {
            state.bold = state.italic = state.underline = false;
            state.colour = -1;
        } else if (word == "uc") {
            state.fallback = static_cast<int>(std::min(10L, std::max(0L, number)));
        } else if (word == "u") {
            FlushBytes();
            long code = number < 0 ? number + 65536 : number;
            if (code >= 0xD800 && code <= 0xDBFF) {
                highSurrogate_ = static_cast<uint32_t>(code);
            } else if (code >= 0xDC00 && code <= 0xDFFF && highSurrogate_ != 0) {
                Text(Utf8(0x10000 + ((highSurrogate_ - 0xD800) << 10) +
                          (static_cast<uint32_t>(code) - 0xDC00)));
                highSurrogate_ = 0;
            } else if (code > 0 && code <= 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                Text(Utf8(static_cast<uint32_t>(code)));
            }
            SkipFallback(state.fallback);
        } else if (word == "ansicpg" && hasNumber) {
            codePage_ = static_cast<int>(number);
        } else if (word == "par" || word == "sect") {
            EndParagraph(false);
        } else if (word == "line") {
            Markup("<br>");
        } else if (word == "tab") {
            Text("\t");
        } else if (word == "page") {
            EndParagraph(false);
            if (!states_.back().skipped) {
                html_ += "<hr>";
            }
        } else if (word == "emdash") {
            Text("\xE2\x80\x94");
        } else if (word == "endash") {
            Text("\xE2\x80\x93");
        } else if (word == "lquote") {
            Text("\xE2\x80\x98");
        } else if (word == "rquote") {
            Text("\xE2\x80\x99");
        } else if (word == "ldblquote") {
            Text("\xE2\x80\x9C");
        } else if (word == "rdblquote") {
            Text("\xE2\x80\x9D");
        } else if (word == "bullet") {
            Text("\xE2\x80\xA2");
        } else if (word == "bin" && hasNumber && number > 0) {
            // Binary data: its bytes are not RTF.
            pos_ += std::min(static_cast<size_t>(number), in_.size() - pos_);
        }
        // Every other control word changes nothing this reader shows.
    }

    // The bytes after \uN that stand in for it: characters, \'hh symbols, not groups.
    void SkipFallback(int count) {
        // A whole \'hh counts as one unit, like a plain byte: with a count of 2, \'80? is skipped
        // completely. Line breaks are passed over without being counted.
        while (count > 0 && pos_ < in_.size()) {
            const char c = in_[pos_];
            // The brace is left for Run(), or states_ would no longer match the groups.
            if (c == '{' || c == '}') {
                return;
            }
            if (c == '\\') {
                if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
                    pos_ += std::min<size_t>(4, in_.size() - pos_);
                } else {
                    return;  // a control word ends the fallback
                }
            } else if (c == '\r' || c == '\n') {
                ++pos_;
                continue;
            } else {
                ++pos_;
            }
            --count;
        }
    }

    // Stores the current table entry. In {\colortbl;\red255\green0\blue0;} the first semicolon
    // finds pendingSet_ false and stores an automatic entry 0, the second stores red as entry 1,
    // so \cf1 gives #ff0000.
    void EndColour() {
        if (colours_.size() < 1000) {
            pending_.automatic = !pendingSet_;
            colours_.push_back(pending_);
        }
        pending_ = Colour();
        pendingSet_ = false;
    }

    // Converts the held bytes to UTF-8 and writes them in the current look. If the document's code
    // page cannot convert them, Windows-1252 is tried.
    void FlushBytes() {
        if (bytes_.empty()) {
            return;
        }
        std::string text;
        if (!platform::windowsCodePageToUtf8(codePage_, bytes_, text)) {
            platform::windowsCodePageToUtf8(1252, bytes_, text);
        }
        bytes_.clear();
        Text(text);
    }

    // Writes UTF-8 text in the look of the current group, escaped for HTML. Text of skipped groups
    // and of the colour table stops at the first test, before a paragraph is opened, so hidden
    // groups leave no empty paragraph behind.
    void Text(const std::string& text) {
        const State& state = states_.back();
        if (state.skipped || state.colourTable || text.empty()) {
            return;
        }
        if (!inParagraph_) {
            html_ += "<p>";
            inParagraph_ = true;
        }
        // The span is kept while the look stays the same, since Run() sends plain characters one
        // at a time. A group that sets bold but holds no text writes no tags.
        if (!spanOpen_ || !look_.SameLook(state)) {
            CloseSpan();
            OpenSpan(state);
        }
        for (char c : text) {
            switch (c) {
                case '&':
                    html_ += "&amp;";
                    break;
                case '<':
                    html_ += "&lt;";
                    break;
                case '>':
                    html_ += "&gt;";
                    break;
                case '"':
                    html_ += "&quot;";
                    break;
                default:
                    html_ += c;
            }
        }
    }

    // The span is closed before the tag is written, so the next Text() opens a new one after it.
    void Markup(const char* markup) {
        if (states_.back().skipped) {
            return;
        }
        if (!inParagraph_) {
            html_ += "<p>";
            inParagraph_ = true;
        }
        CloseSpan();
        html_ += markup;
    }

    // Starts a run in the look of state; the caller has closed the one before, as spans are not
    // nested. Bold red text gets font-weight:bold;color:#ff0000.
    void OpenSpan(const State& state) {
        look_ = state;
        spanOpen_ = true;
        std::string style;
        if (state.bold) {
            style += "font-weight:bold;";
        }
        if (state.italic) {
            style += "font-style:italic;";
        }
        if (state.underline) {
            style += "text-decoration:underline;";
        }
        if (state.colour >= 0 && static_cast<size_t>(state.colour) < colours_.size() &&
            !colours_[static_cast<size_t>(state.colour)].automatic) {
            const Colour& c = colours_[static_cast<size_t>(state.colour)];
            static const char* const kHex = "0123456789abcdef";
            style += "color:#";
            for (int v : {c.red, c.green, c.blue}) {
                style += kHex[v >> 4];
                style += kHex[v & 15];
            }
            style += ';';
        }
        // Plain text gets no tag, and spanIsBare_ tells CloseSpan() to write no end tag either.
        if (style.empty()) {
            spanIsBare_ = true;
            return;
        }
        style.pop_back();
        spanIsBare_ = false;
        html_ += "<span style=\"" + style + "\">";
    }

    void CloseSpan() {
        if (spanOpen_ && !spanIsBare_) {
            html_ += "</span>";
        }
        spanOpen_ = false;
    }

    // Ends the open paragraph, or writes an empty one when none is open, so two \par in a row keep
    // a blank line. At the end of the input nothing is added, so a final \par leaves no extra
    // paragraph.
    void EndParagraph(bool atEnd) {
        if (states_.back().skipped && !atEnd) {
            return;
        }
        if (!inParagraph_) {
            if (atEnd) {
                return;
            }
            html_ += "<p>";  // an empty paragraph keeps its line
        }
        CloseSpan();
        html_ += "</p>";
        inParagraph_ = false;
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    // Encodes one code point in one to four bytes: 0x20AC takes the third branch and gives E2 82
    // AC. Word() passes no surrogates, which have no valid UTF-8 form.
    static std::string Utf8(uint32_t cp) {
        std::string out;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    }

    // A view, not a copy: the caller's buffer must live until Run() returns.
    std::string_view in_;
    size_t pos_ = 0;
    std::vector<State> states_;
    int depth_ = 0;
    int tooDeep_ = 0;
    bool groupStart_ = false;
    bool starred_ = false;
    uint32_t highSurrogate_ = 0;
    int codePage_ = 1252;
    std::string bytes_;
    std::vector<Colour> colours_;
    Colour pending_;
    bool pendingSet_ = false;
    std::string html_;
    bool inParagraph_ = false;
    // Also true for a plain run that wrote no tag, so Text() does not reopen it for each
    // character.
    bool spanOpen_ = false;
    bool spanIsBare_ = true;
    State look_;
};

}  // namespace

std::string rtfToHtml(std::string_view rtf) {
    return Reader(rtf).Run();
}

}  // namespace ui
