// The reading settings an index keeps in its metadata.
#include "tvxen600/index/indexsettings.h"

#include <charconv>
#include <map>

#include "tvxen600/api/servercore.h"
#include "tvxen600/index/indexfolder.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

// The metadata key; its value is "name=value" lines, "\\" and "\n" escaped in values.
constexpr const char* kReadingKey = "tolvenix.reading";
// decode refuses a value with any other number, and IndexRun::Run then stores the job's own
// settings over it.
constexpr int kReadingVersion = 1;

// Escaping keeps each entry on one physical line, since a raw line break ends an entry in
// readLines. The name is written as it is, so it must hold neither "=" nor a line break.
void addLine(std::string& out, const std::string& name, const std::string& value) {
    out += name;
    out += '=';
    for (char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    out += '\n';
}

// Undoes addLine. A line without "=" is skipped, and of a repeated name the last value stays.
std::map<std::string, std::string> readLines(const std::string& text) {
    std::map<std::string, std::string> values;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        const size_t eq = text.find('=', pos);
        // The search for "=" may run on into a later line, hence the check against end. Only the
        // first "=" splits, so a value may hold more of them.
        if (eq != std::string::npos && eq < end) {
            std::string value;
            for (size_t i = eq + 1; i < end; ++i) {
                // Both characters of an escape are consumed together, so an escaped backslash
                // followed by the letter n comes back as those two characters and not as a line
                // break. A lone backslash at the end of a line is kept.
                if (text[i] == '\\' && i + 1 < end) {
                    value += text[i + 1] == 'n' ? '\n' : text[i + 1];
                    ++i;
                } else {
                    value += text[i];
                }
            }
            values[text.substr(pos, eq - pos)] = std::move(value);
        }
        pos = end + 1;
    }
    return values;
}

// False when the name is absent, or when its value does not start with a number or the number does
// not fit an int; out then keeps what it held.
bool readInt(const std::map<std::string, std::string>& values, const char* name, int& out) {
    const auto it = values.find(name);
    if (it == values.end()) {
        return false;
    }
    const std::string& text = it->second;
    return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc{};
}

std::string encode(const IndexReadingSettings& reading) {
    const BreakerSettings& b = reading.breaker;
    std::string out;
    addLine(out, "version", std::to_string(kReadingVersion));
    addLine(out, "hyphens", std::to_string(b.hyphens));
    addLine(out, "indexNumbers", b.indexNumbers ? "1" : "0");
    addLine(out, "maxWordLength", std::to_string(b.maxWordLength));
    std::string letters;
    for (char32_t cp : b.extraLetters) {
        appendUtf8(letters, cp);
    }
    addLine(out, "extraLetters", letters);
    // The words are joined by line breaks, which addLine then escapes: "a" and "the" become the
    // single line noiseWords=a\nthe.
    std::string noise;
    for (const std::string& word : b.noiseWords) {
        noise += (noise.empty() ? "" : "\n") + word;
    }
    addLine(out, "noiseWords", noise);
    addLine(out, "binaryFiles", std::to_string(reading.binaryFiles));
    addLine(out, "xmlIgnoreTags", reading.xmlIgnoreTags);
    return out;
}

// Fills a local copy and moves it out only at the end, so a false return leaves the caller's
// settings untouched. The version and the numbers are required, while a missing text entry reads
// as empty. An index without the metadata key yields an empty text, which fails at the version.
bool decode(const std::string& text, IndexReadingSettings& reading) {
    const std::map<std::string, std::string> values = readLines(text);
    int version = 0;
    IndexReadingSettings read;
    int numbers = 1;
    if (!readInt(values, "version", version) || version != kReadingVersion ||
        !readInt(values, "hyphens", read.breaker.hyphens) ||
        !readInt(values, "indexNumbers", numbers) ||
        !readInt(values, "maxWordLength", read.breaker.maxWordLength) ||
        !readInt(values, "binaryFiles", read.binaryFiles)) {
        return false;
    }
    read.breaker.indexNumbers = numbers != 0;
    const auto at = [&values](const char* name) {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
    const std::string letters = at("extraLetters");
    // The loop has no step of its own: decodeUtf8 moves pos past each character it reads.
    for (size_t pos = 0; pos < letters.size();) {
        read.breaker.extraLetters += decodeUtf8(letters, pos);
    }
    const std::string noise = at("noiseWords");
    for (size_t pos = 0; pos < noise.size();) {
        size_t end = noise.find('\n', pos);
        if (end == std::string::npos) {
            end = noise.size();
        }
        if (end > pos) {
            read.breaker.noiseWords.insert(noise.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    read.xmlIgnoreTags = at("xmlIgnoreTags");
    reading = std::move(read);
    return true;
}

}  // namespace

IndexReadingSettings readingSettingsOf(const EngineSettings& settings) {
    IndexReadingSettings reading;
    reading.breaker = settings.breaker;
    reading.binaryFiles = settings.options.binaryFiles;
    reading.xmlIgnoreTags = settings.options.xmlIgnoreTags;
    return reading;
}

// IndexRun::Run calls this inside its transaction, so cancelling the job also takes back the
// settings written here.
void storeReadingSettings(Xapian::WritableDatabase& db, const IndexReadingSettings& reading) {
    db.set_metadata(kReadingKey, encode(reading));
}

// Goes through readableIndexFolder, as the reading jobs do, and turns a Xapian error into false.
bool loadReadingSettings(const std::string& indexPath, IndexReadingSettings& reading) {
    try {
        const Xapian::Database db(readableIndexFolder(indexPath));
        return decode(db.get_metadata(kReadingKey), reading);
    } catch (const Xapian::Error&) {
        return false;
    }
}

// Xapian errors pass through to the caller; in IndexRun::Run they end in the handler that undoes
// the job.
bool loadReadingSettings(const Xapian::Database& db, IndexReadingSettings& reading) {
    return decode(db.get_metadata(kReadingKey), reading);
}

}  // namespace tvxengine::detail
