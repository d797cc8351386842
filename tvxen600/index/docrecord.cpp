/*
 * Turns a DocRecord into lines of text and back. Encoding writes a marker line, then one line per
 * item, with stored fields last; decoding checks the marker, splits at line feeds and assigns by
 * key. Both directions rely on the same escaping, which keeps raw line feeds out of keys and
 * values.
 */
#include "tvxen600/index/docrecord.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tvxengine::detail {

namespace {

constexpr std::string_view kMagic = "tvxdoc=1";

void appendEscaped(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
}

std::string unescape(std::string_view value) {
    if (value.find('\\') == std::string_view::npos) {
        return std::string(value);
    }
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // An unknown escape yields the character after the backslash, and a lone backslash at the
        // end is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n;
        } else {
            out += value[i];
        }
    }
    return out;
}

void line(std::string& out, std::string_view key, std::string_view value) {
    appendEscaped(out, key);
    out += '=';
    appendEscaped(out, value);
    out += '\n';
}

}  // namespace

std::string encodeDocRecord(const DocRecord& r) {
    std::string out(kMagic);
    out += '\n';
    line(out, "name", r.name);
    line(out, "relative", r.relative ? "1" : "0");
    line(out, "isFile", r.isFile ? "1" : "0");
    line(out, "displayName", r.displayName);
    line(out, "title", r.title);
    line(out, "size", std::to_string(r.size));
    line(out, "modified", std::to_string(r.modified));
    line(out, "type", std::to_string(r.type));
    line(out, "wordCount", std::to_string(r.wordCount));
    for (const auto& [name, value] : r.stored) {
        // The prefix keeps a stored field called "title" apart from the record's own title.
        line(out, "f." + name, value);
    }
    return out;
}

bool decodeDocRecord(std::string_view data, DocRecord& r) {
    // Cleared before the check, so the caller's record is reset even when false is returned.
    r = DocRecord();
    if (data.substr(0, kMagic.size()) != kMagic) {
        return false;
    }
    // Skips the marker and the line feed after it.
    size_t pos = kMagic.size() + 1;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) {
            end = data.size();
        }
        const std::string_view text = data.substr(pos, end - pos);
        pos = end + 1;
        // Splits at the first equals sign, so a value may contain more of them: "title=a=b" gives
        // "a=b".
        const size_t eq = text.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        // Keys of the record's own items never hold escapes; stored field names may.
        const std::string_view rawKey = text.substr(0, eq);
        // Must stay a named variable, because key is a view that may point into it.
        const std::string escapedKey =
            rawKey.find('\\') == std::string_view::npos ? std::string() : unescape(rawKey);
        const std::string_view key = escapedKey.empty() ? rawKey : std::string_view(escapedKey);
        std::string value = unescape(text.substr(eq + 1));
        // Text that is not a number gives 0.
        const auto number = [&]() { return std::atoll(value.c_str()); };
        if (key == "name") {
            r.name = std::move(value);
        } else if (key == "relative") {
            r.relative = value == "1";
        } else if (key == "isFile") {
            r.isFile = value == "1";
        } else if (key == "displayName") {
            r.displayName = std::move(value);
        } else if (key == "title") {
            r.title = std::move(value);
        } else if (key == "size") {
            r.size = number();
        } else if (key == "modified") {
            r.modified = number();
        } else if (key == "type") {
            r.type = static_cast<int>(number());
        } else if (key == "wordCount") {
            // Keys that match no branch are ignored. Stored fields are appended in line order, so
            // repeated names are all kept.
            r.wordCount = number();
        } else if (key.substr(0, 2) == "f.") {
            r.stored.emplace_back(std::string(key.substr(2)), std::move(value));
        }
    }
    return true;
}

}  // namespace tvxengine::detail
