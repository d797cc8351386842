/*
 * Keeps one registry root as a sorted map from lower-case path to key, and converts that map from
 * and to REGEDIT4 text. Lookups bring a path to the map's form with splitPath, joinPath and
 * lowerCase, then work on the entry found. createKey and parseLines both insert through addKey,
 * and setValue and parseLines both store through putValue, so names merge alike whether they come
 * from a text or a call. addKey starts at the root entry "", so parse puts that entry back after
 * each clear. The parse and append helpers at the top mirror each other in escapes and type
 * prefixes.
 */
#include "platform/registryhive.h"

#include <cstdio>

#include "platform/asciitext.h"

namespace platform {

namespace {

using ascii::equalsIgnoringCase;
using ascii::startsWithIgnoringCase;

// REGEDIT4 lines are trimmed of spaces, tabs and line ends.
std::string_view trimmed(std::string_view text) {
    return ascii::trim(text, ascii::isLineSpace);
}

std::string_view trimmedStart(std::string_view text) {
    return ascii::trimStart(text, ascii::isLineSpace);
}

// Reads 1 to `maxDigits` hexadecimal digits making up all of `text`.
bool parseHexNumber(std::string_view text, size_t maxDigits, uint32_t& number) {
    // The length limit also rules out overflow: callers allow at most 8 digits, which just fill 32
    // bits.
    if (text.empty() || text.size() > maxDigits)
        return false;
    number = 0;
    for (char c : text) {
        int digit = ascii::hexDigitValue(c);
        if (digit < 0)
            return false;
        // "2a" gives 2 first, then 2 * 16 + 10 = 42.
        number = number * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

// Reads a quoted text starting at text[pos] == '"'; on success `pos` is just past the closing
// quote. Only \\ and \" are escapes.
bool parseQuoted(std::string_view text, size_t& pos, std::string& out) {
    // On failure `pos` is unchanged but `out` may hold the part read so far, so callers must give
    // up on the line.
    out.clear();
    for (size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        // Looking one character ahead keeps an escaped quote from ending the text. In "C:\new" the
        // backslash stands before "n" and is kept as it is. A backslash in last place is kept too,
        // and the loop then ends without a closing quote.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            c = text[++i];
        }
        out.push_back(c);
    }
    return false;
}

// The inverse of parseQuoted: it escapes just the two characters that parseQuoted unescapes. Line
// breaks and NUL would go out raw, so string data is checked with needsHexString before it comes
// here.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Parses "01,02,ff" into bytes; the error names the problem.
bool parseByteList(std::string_view list, std::string& bytes, std::string& error) {
    bytes.clear();
    list = trimmed(list);
    // An empty list is a value of zero bytes, not an error, so "hex:" alone is accepted.
    if (list.empty())
        return true;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string_view item = trimmed(list.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        uint32_t byte = 0;
        // An empty last item means the list ended in a comma, as in "01,"; an empty item with a
        // comma after it is a gap, as in "01,,02". The two get different messages.
        if (item.empty()) {
            error = comma == std::string_view::npos ? "binary value ends with \",\""
                                                    : "binary value has an empty byte";
            return false;
        }
        if (!parseHexNumber(item, 2, byte)) {
            error = "binary value has a bad byte \"" + std::string(item) + "\"";
            return false;
        }
        bytes.push_back(static_cast<char>(byte));
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}

bool needsHexString(std::string_view text) {
    // The length is given because a view built from the literal alone would stop at the NUL and
    // never search for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void appendHexData(std::string& out, std::string_view bytes) {
    // Lines stay within 80 columns, continued by "\" as the format's own writers do.
    size_t lineStart = out.rfind('\n') + 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char piece[4];
        // Without the unsigned cast a byte such as 0xff could be sign-extended and print as
        // "ffffffff", cut short by the 4-byte buffer.
        std::snprintf(piece, sizeof piece, "%02x", static_cast<unsigned char>(bytes[i]));
        std::string item = piece;
        if (i + 1 < bytes.size())
            item.push_back(',');
        // The limit of 77 leaves room for the continuation backslash. `lineStart` is set back by 2
        // so that the indent counts: a full continuation line holds 2 + 25 * 3 = 77 characters,
        // and the backslash takes column 78.
        if (out.size() - lineStart + item.size() > 77) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
        out += item;
    }
}

// Picks the most readable form that still reads back as the same type and bytes. A kDword whose
// data is not 4 bytes long fails isDword() and goes out as "hex(4):", which keeps its odd length.
void appendValueLine(std::string& out, const RegistryNamedValue& named) {
    if (named.name.empty()) {
        out.push_back('@');
    } else {
        appendQuoted(out, named.name);
    }
    out.push_back('=');
    const RegistryValue& value = named.value;
    if (value.type == RegistryValueType::kString && !needsHexString(value.data)) {
        appendQuoted(out, value.data);
    } else if (value.isDword()) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x", value.dword());
        out += number;
    } else if (value.type == RegistryValueType::kBinary) {
        out += "hex:";
        appendHexData(out, value.data);
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        out += prefix;
        // The terminator goes on a copy, so the stored value stays as it is. "a", line feed, "b"
        // is written as 61,0a,62,00, and parseLines takes one NUL off again.
        std::string bytes = value.data;
        if (value.type == RegistryValueType::kString)
            bytes.push_back('\0');
        appendHexData(out, bytes);
    }
    out.push_back('\n');
}

}  // namespace

RegistryHive::RegistryHive(std::string rootName) : rootName_(std::move(rootName)) {
    // The root entry must exist from the start: addKey fetches it with at(), which throws when it
    // is absent.
    keys_.emplace("", Key{});
}

std::string RegistryHive::lowerCase(std::string_view text) {
    return ascii::toLower(text);
}

// Together with splitPath this normalizes a path: "\a\\b\" becomes {"a", "b"} and then "a\b", the
// form in which the map holds its paths.
std::string RegistryHive::joinPath(const std::vector<std::string>& names) {
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty())
            path.push_back('\\');
        path += name;
    }
    return path;
}

std::vector<std::string> RegistryHive::splitPath(std::string_view path) {
    std::vector<std::string> names;
    size_t start = 0;
    // A trailing backslash lets `start` reach path.size(); that round finds an empty name, skips
    // it and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool RegistryHive::isStorableName(std::string_view name) {
    return !needsHexString(name);
}

RegistryHive::Key* RegistryHive::findKey(std::string_view path) {
    auto it = keys_.find(lowerCase(joinPath(splitPath(path))));
    return it == keys_.end() ? nullptr : &it->second;
}

const RegistryHive::Key* RegistryHive::findKey(std::string_view path) const {
    auto it = keys_.find(lowerCase(joinPath(splitPath(path))));
    return it == keys_.end() ? nullptr : &it->second;
}

// Walks down from the root and creates each missing level, so a key's parents are in the map too.
// An empty list gives the root. The pointer stays good while other keys are added, because
// std::map does not move its entries.
RegistryHive::Key* RegistryHive::addKey(const std::vector<std::string>& names) {
    Key* key = &keys_.at("");
    std::string lowerPath;
    for (const std::string& name : names) {
        std::string childStored = key->path.empty() ? name : key->path + "\\" + name;
        if (!lowerPath.empty())
            lowerPath.push_back('\\');
        lowerPath += lowerCase(name);
        // try_emplace leaves an existing key alone, with its values and first spelling. When
        // "Software" is stored, adding "SOFTWARE\X" finds it under "software" and stores the child
        // as "Software\X".
        auto inserted = keys_.try_emplace(lowerPath, Key{childStored, {}});
        key = &inserted.first->second;
    }
    return key;
}

bool RegistryHive::hasKey(std::string_view path) const {
    return findKey(path) != nullptr;
}

std::string RegistryHive::storedPath(std::string_view path) const {
    const Key* key = findKey(path);
    return key ? key->path : std::string();
}

bool RegistryHive::createKey(std::string_view path) {
    std::vector<std::string> names = splitPath(path);
    // All names are checked before the first insert, so a refused path leaves no parents behind.
    for (const std::string& name : names) {
        if (!isStorableName(name))
            return false;
    }
    addKey(names);
    return true;
}

bool RegistryHive::deleteKey(std::string_view path) {
    std::string lower = lowerCase(joinPath(splitPath(path)));
    // Both "" and "\" normalize to the empty path, so this is the test that protects the root.
    if (lower.empty())
        return false;
    auto it = keys_.find(lower);
    if (it == keys_.end())
        return false;
    keys_.erase(it);
    // Subkeys sort together, but not always right after the key: "a\\b x" comes before "a\\b\\c".
    std::string prefix = lower + "\\";
    // The backslash that ends the prefix keeps siblings out: deleting "a\b" takes "a\b\c" but
    // leaves "a\bc" and "a\b x".
    auto begin = keys_.lower_bound(prefix);
    auto end = begin;
    while (end != keys_.end() && end->first.compare(0, prefix.size(), prefix) == 0)
        ++end;
    keys_.erase(begin, end);
    return true;
}

// The pointer leads into the key's value vector, so adding or deleting a value of that key,
// deleting the key or parsing again can leave it dangling.
const RegistryValue* RegistryHive::findValue(std::string_view path, std::string_view name) const {
    const Key* key = findKey(path);
    if (!key)
        return nullptr;
    for (const RegistryNamedValue& named : key->values) {
        if (equalsIgnoringCase(named.name, name))
            return &named.value;
    }
    return nullptr;
}

// Replaces in place when the name is already there in any case, which keeps the value's position
// and the first spelling of its name; otherwise appends. A key therefore never holds two values
// whose names differ only in case.
void RegistryHive::putValue(Key& key, std::string_view name, const RegistryValue& value) {
    for (RegistryNamedValue& named : key.values) {
        if (equalsIgnoringCase(named.name, name)) {
            named.value = value;
            return;
        }
    }
    key.values.push_back({std::string(name), value});
}

bool RegistryHive::setValue(std::string_view path, std::string_view name,
                            const RegistryValue& value) {
    Key* key = findKey(path);
    if (!key || !isStorableName(name))
        return false;
    putValue(*key, name, value);
    return true;
}

bool RegistryHive::deleteValue(std::string_view path, std::string_view name) {
    Key* key = findKey(path);
    if (!key)
        return false;
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
        if (equalsIgnoringCase(it->name, name)) {
            key->values.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> RegistryHive::subkeyNames(std::string_view path) const {
    std::vector<std::string> names;
    std::string lower = lowerCase(joinPath(splitPath(path)));
    if (keys_.find(lower) == keys_.end())
        return names;
    std::string prefix = lower.empty() ? "" : lower + "\\";
    // Visits the whole subtree, since the deeper keys lie between the direct subkeys in the map.
    // For the root the prefix is empty, so the scan covers the whole map and the empty `rest` is
    // the root itself.
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        std::string_view rest = std::string_view(it->first).substr(prefix.size());
        if (rest.empty() || rest.find('\\') != std::string_view::npos)
            continue;
        const std::string& stored = it->second.path;
        // The map key is lower case, so the name is cut from the end of the stored path instead.
        // This relies on lowerCase keeping the length: for "software\x" and "Software\X" the last
        // character gives "X".
        names.push_back(stored.substr(stored.size() - rest.size()));
    }
    return names;
}

std::vector<RegistryNamedValue> RegistryHive::values(std::string_view path) const {
    const Key* key = findKey(path);
    return key ? key->values : std::vector<RegistryNamedValue>();
}

// Clears again after a failure because parseLines fills the map as it reads, so keys before the
// bad line are already in it. On success `error` is left untouched.
bool RegistryHive::parse(std::string_view text, std::string& error) {
    keys_.clear();
    keys_.emplace("", Key{});
    if (parseLines(text, error))
        return true;
    keys_.clear();
    keys_.emplace("", Key{});
    return false;
}

bool RegistryHive::parseLines(std::string_view text, std::string& error) {
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // The lines are views into `text`, without their line feeds; a carriage return stays until
    // trimmed() drops it. A last line without a line feed still counts, while a line feed at the
    // very end adds no empty line.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    size_t index = 0;
    // Captures `index` by reference, so the message carries the line being read at the time of the
    // failure, counted from 1.
    auto fail = [&](const std::string& problem) {
        error = "line " + std::to_string(index + 1) + ": " + problem;
        return false;
    };
    while (index < lines.size() && trimmedStart(lines[index]).empty())
        ++index;
    if (index == lines.size())
        return true;
    if (trimmed(lines[index]) != "REGEDIT4") {
        return fail("the text does not begin with \"REGEDIT4\"");
    }
    Key* current = nullptr;
    for (++index; index < lines.size(); ++index) {
        std::string_view line = trimmed(lines[index]);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.size() < 2 || line.back() != ']')
                return fail("key line without closing \"]\"");
            std::string_view inner = line.substr(1, line.size() - 2);
            if (!inner.empty() && inner.front() == '-') {
                return fail("a key deletion \"[-...]\" does not belong in a hive");
            }
            // With no backslash the whole of `inner` is the root name and the path is empty, which
            // makes `current` the root key. Otherwise the path keeps its leading backslash, which
            // splitPath skips.
            size_t separator = inner.find('\\');
            std::string_view root = inner.substr(0, separator);
            if (!equalsIgnoringCase(root, rootName_)) {
                return fail("key \"" + std::string(inner) + "\" is not under " + rootName_);
            }
            current =
                addKey(splitPath(separator == std::string_view::npos ? std::string_view()
                                                                     : inner.substr(separator)));
            continue;
        }
        if (line.front() != '"' && line.front() != '@') {
            return fail("the line is not a key, a value or a comment");
        }
        if (!current)
            return fail("a value comes before the first key line");
        std::string name;
        size_t pos = 0;
        if (line.front() == '@') {
            // "@" leaves the name empty, and so does a quoted empty name; both set the default
            // value, which appendValueLine writes as "@".
            pos = 1;
        } else if (!parseQuoted(line, pos, name)) {
            return fail("value name without closing quote");
        }
        std::string_view rest = trimmedStart(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            return fail("value without \"=\"");
        rest = trimmedStart(rest.substr(1));
        RegistryValue value;
        if (!rest.empty() && rest.front() == '"') {
            size_t end = 0;
            if (!parseQuoted(rest, end, value.data)) {
                return fail("string value without closing quote");
            }
            if (!trimmedStart(rest.substr(end)).empty()) {
                return fail("text after the closing quote of a string value");
            }
        } else if (startsWithIgnoringCase(rest, "dword:")) {
            uint32_t number = 0;
            if (!parseHexNumber(rest.substr(6), 8, number)) {
                return fail("dword value is not 1 to 8 hexadecimal digits");
            }
            value = RegistryValue::fromDword(number);
        } else if (startsWithIgnoringCase(rest, "hex")) {
            uint32_t type = static_cast<uint32_t>(RegistryValueType::kBinary);
            // `rest` begins with "hex", so a colon is at index 3 or later. "hex:" leaves `kind`
            // empty and the type stays kBinary; "hex(2):" gives "(2)" and type 2; "hex():" is too
            // short and is refused.
            size_t colon = rest.find(':');
            std::string_view kind = rest.substr(3, colon == std::string_view::npos ? 0 : colon - 3);
            if (colon == std::string_view::npos ||
                (!kind.empty() && (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' ||
                                   !parseHexNumber(kind.substr(1, kind.size() - 2), 8, type)))) {
                return fail("unknown value type \"" + std::string(rest.substr(0, colon)) + "\"");
            }
            std::string list(rest.substr(colon + 1));
            // Lines are joined before the list is split at its commas. Moving `index` on keeps the
            // outer loop from reading a continuation line again, and a bad byte is then reported
            // at the last line of the value.
            while (!list.empty() && list.back() == '\\') {
                list.pop_back();
                if (index + 1 == lines.size()) {
                    return fail("binary value continued with \"\\\" at the end of the text");
                }
                list += trimmed(lines[++index]);
            }
            std::string problem;
            if (!parseByteList(list, value.data, problem))
                return fail(problem);
            value.type = static_cast<RegistryValueType>(type);
            // Just one NUL is taken off, matching the one appendValueLine adds: 61,00 gives "a"
            // and 61,00,00 keeps one NUL. Other types keep their terminators as data.
            if (value.type == RegistryValueType::kString && !value.data.empty() &&
                value.data.back() == '\0') {
                value.data.pop_back();
            }
        } else if (rest == "-") {
            return fail("a value deletion \"=-\" does not belong in a hive");
        } else {
            return fail("unknown value type");
        }
        // A name that occurs twice under a key ends up with the later value in the earlier place.
        putValue(*current, name, value);
    }
    return true;
}

std::string RegistryHive::format() const {
    std::string out = "REGEDIT4\n";
    for (const auto& [lower, key] : keys_) {
        // The root needs no line of its own unless it has values, as parse creates it anyway.
        // Other keys are written even when empty, or they would be lost on reading.
        if (lower.empty() && key.values.empty())
            continue;
        out += "\n[" + rootName_;
        if (!key.path.empty())
            out += "\\" + key.path;
        out += "]\n";
        for (const RegistryNamedValue& named : key.values)
            appendValueLine(out, named);
    }
    out.push_back('\n');
    return out;
}

}  // namespace platform
