/*
 * Decodes url-encoded form text into named fields and reads them back as text, switches or bounded
 * numbers. Parse splits at "&" and "=" before it decodes, so an escaped %26 or %3D stays part of a
 * name or value, and hands each pair to Add, which keeps the bound on fields. The byte count grows
 * over successive Parse calls on one object, so a query string and a body share one bound.
 */
#include "tvxsearch/formfields.h"

#include <charconv>

#include "platform/asciitext.h"

namespace tvxsearch {

namespace {

bool decode(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Two characters must follow the "%": in "a%4", i is 1 and the size 3, so the escape
            // is refused.
            if (i + 2 >= text.size()) {
                return false;
            }
            const int high = platform::ascii::hexDigitValue(text[i + 1]);
            const int low = platform::ascii::hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            // "%2F" gives 2 * 16 + 15 = 47, the byte of "/". Any byte can result, a NUL included.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

}  // namespace

bool FormFields::Parse(std::string_view encoded, std::string& error) {
    // Counted encoded and before the test, and not taken back, so once the bound is passed later
    // calls fail as well.
    bytes_ += encoded.size();
    if (bytes_ > kMaxFormBytes) {
        error = "The search form is larger than " + std::to_string(kMaxFormBytes / 1024) + " KB";
        return false;
    }
    size_t pos = 0;
    // A position equal to the size still gets one pass, which finds an empty pair and ends the
    // loop; so an empty text and a trailing "&" are both accepted.
    while (pos <= encoded.size()) {
        size_t end = encoded.find('&', pos);
        if (end == std::string_view::npos) {
            end = encoded.size();
        }
        const std::string_view pair = encoded.substr(pos, end - pos);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            std::string name;
            std::string value;
            // Only the first "=" splits: "a=b=c" gives a the value "b=c". A name without "=" is
            // kept with an empty value.
            if (!decode(pair.substr(0, eq), name) ||
                (eq != std::string_view::npos && !decode(pair.substr(eq + 1), value))) {
                error = "The search form has a broken escape: " + std::string(pair.substr(0, 80));
                return false;
            }
            if (!Add(std::move(name), std::move(value), error)) {
                return false;
            }
        }
        pos = end + 1;
    }
    return true;
}

bool FormFields::Add(std::string name, std::string value, std::string& error) {
    // A name already present passes even in a full form, because it adds nothing: emplace leaves
    // the first value in place.
    if (!fields_.count(name) && fields_.size() >= kMaxFormFields) {
        error = "The search form has more than " + std::to_string(kMaxFormFields) + " fields";
        return false;
    }
    fields_.emplace(std::move(name), std::move(value));
    return true;
}

std::string FormFields::Get(const std::string& name, const std::string& fallback) const {
    const auto it = fields_.find(name);
    return it == fields_.end() ? fallback : it->second;
}

bool FormFields::IsOn(const std::string& name) const {
    const std::string value = platform::ascii::toLower(Get(name));
    return value == "yes" || value == "on" || value == "true" || value == "1";
}

long long FormFields::Number(const std::string& name, long long fallback, long long low,
                             long long high) const {
    const std::string value0 = Get(name);
    const std::string text(platform::ascii::trim(value0, platform::ascii::isSpaceOrTab));
    long long value = 0;
    // "0x" alone is too short to count as hexadecimal and reads as decimal 0.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value, hex ? 16 : 10);
    // A number too large for long long gives the fallback, not the upper bound. Text after the
    // digits is ignored: "12abc" is 12. Within range, 25 with a high of 10 gives 10.
    if (ec != std::errc{} || end == first) {
        return fallback;
    }
    return value < low ? low : (value > high ? high : value);
}

}  // namespace tvxsearch
