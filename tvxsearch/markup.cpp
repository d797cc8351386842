/*
 * Escapes text for markup and URLs and fills page templates. The markup and URL escapes are
 * separate layers: a value in a link is first percent-encoded and the finished address then
 * escaped as an attribute. fillTemplate escapes nothing, so its callers must pass values that are
 * ready for the page.
 */
#include "tvxsearch/markup.h"

namespace tvxsearch {

// Works on bytes: the five characters are ASCII and do not occur inside a multi-byte UTF-8
// character, so such characters pass through whole.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

namespace {

std::string encode(std::string_view value, bool keepSlash) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        // Unsigned, because a negative char would index outside kHex below. The two bytes of a
        // UTF-8 "é" become "%C3%A9".
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
            out += c;
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

}  // namespace

std::string encodeFormValue(std::string_view value) {
    return encode(value, false);
}

std::string encodePath(std::string_view path) {
    return encode(path, true);
}

std::string fillTemplate(std::string_view text, const std::map<std::string, std::string>& values) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("%%", pos);
        if (open == std::string_view::npos) {
            break;
        }
        const size_t close = text.find("%%", open + 2);
        if (close == std::string_view::npos) {
            break;
        }
        const auto it = values.find(std::string(text.substr(open + 2, close - open - 2)));
        if (it == values.end()) {
            // In "50%% off %%Title%%" the first pair encloses " off ", which is no name. The text
            // before the second "%%" is copied and the scan resumes at that "%%", so Title is
            // still found.
            out.append(text, pos, close - pos);  // the second "%%" may open the next token
            pos = close;
            continue;
        }
        out.append(text, pos, open - pos);
        out += it->second;
        pos = close + 2;
    }
    // The rest after the last token, with a "%%" that has no partner left as it is.
    out.append(text, pos, std::string_view::npos);
    return out;
}

}  // namespace tvxsearch
