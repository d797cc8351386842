/*
 * Looks words up directly in the WordNet files, holding only the lines in hand. Open must succeed
 * first; it opens the streams and measures the files that the binary search needs. Synsets then
 * takes a word to its candidate base forms, finds each form's index line and reads the synset
 * lines at the offsets given there. Synonyms collects the words of those lines, and Related goes
 * one pointer further and collects the words of the synsets they point to. Look-ups move the
 * streams kept in the object, so calls on one object must not overlap.
 */
#include "tvxen600/search/wordnet.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/asciitext.h"
#include "platform/environmentvariable.h"

namespace tvxengine::detail {

namespace {

constexpr const char* kPartNames[4] = {"noun", "verb", "adj", "adv"};
// The letters run parallel to kPartNames, and Open uses one index for both.
constexpr char kPartLetters[4] = {'n', 'v', 'a', 'r'};
// Synsets read for one look-up at most, so that a word with many senses and pointers (such as
// "break") costs a bounded number of reads.
constexpr size_t kMaxSynsets = 2000;

// Pointer symbols whose synsets count as related: hypernym, instance hypernym, hyponym,
// instance hyponym, similar to, also see, derivationally related form.
bool isRelatedPointer(const std::string& symbol) {
    static const char* const kSymbols[] = {"@", "@i", "~", "~i", "&", "^", "+"};
    return std::find_if(std::begin(kSymbols), std::end(kSymbols),
                        [&](const char* s) { return symbol == s; }) != std::end(kSymbols);
}

// Regular endings that WordNet's own morphology takes off, per part: ending => replacement.
struct Ending {
    const char* suffix;
    const char* replacement;
};
// The replacements are guesses that the index confirms: "hoping" yields both "hope" and "hop" as
// verbs, and a form without an index line is simply passed over. Adverbs have no endings and rely
// on the word itself and the exception list.
const std::vector<Ending>& endingsOf(char letter) {
    static const std::vector<Ending> noun = {{"s", ""},      {"ses", "s"},   {"xes", "x"},
                                             {"zes", "z"},   {"ches", "ch"}, {"shes", "sh"},
                                             {"men", "man"}, {"ies", "y"}};
    static const std::vector<Ending> verb = {{"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
                                             {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
    static const std::vector<Ending> adj = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
    static const std::vector<Ending> none;
    switch (letter) {
        case 'n':
            return noun;
        case 'v':
            return verb;
        case 'a':
            return adj;
        default:
            return none;
    }
}

// Reads the line that begins where `in` stands, at most WordNet::kMaxLineBytes of it.
bool readLine(std::ifstream& in, std::string& line) {
    line.clear();
    char c = 0;
    while (line.size() < WordNet::kMaxLineBytes && in.get(c) && c != '\n') {
        line += c;
    }
    // An empty line counts as read when its newline was met, so false is left for the end of the
    // file or a failed stream.
    return !line.empty() || (in.good() && c == '\n');
}

// Reads the line that begins at `at`.
bool readLineAt(std::ifstream& in, std::streamoff at, std::string& line) {
    // A read that ran into the end of the file leaves the stream in a failed state, in which
    // seeking and reading would do nothing.
    in.clear();
    in.seekg(at);
    return readLine(in, line);
}

// The offset of the first line that begins at or after `at`; `in` stands there after it.
std::streamoff lineStartFrom(std::ifstream& in, std::streamoff at) {
    in.clear();
    if (at == 0) {
        in.seekg(0);
        return 0;
    }
    // The scan starts one byte early so that a line beginning exactly at the offset is found. In
    // "ab" newline "cd", offset 3 reads the newline at 2 and returns 3; offset 1 also runs on to
    // 3.
    in.seekg(at - 1);
    char c = 0;
    std::streamoff pos = at - 1;
    size_t read = 0;
    while (in.get(c)) {
        ++pos;
        if (c == '\n' || ++read > WordNet::kMaxLineBytes) {
            return pos;
        }
    }
    return -1;  // past the last line
}

// The line of a file sorted by its first field (up to a blank) whose field is `key`.
bool findLine(std::ifstream& in, std::streamoff size, const std::string& key, std::string& line) {
    // The search halves byte offsets, not line numbers. A line with the key, if there is one,
    // begins at or after low and before high. The file must be sorted by byte value, as the string
    // comparison is.
    std::streamoff low = 0;
    std::streamoff high = size;
    while (low < high) {
        const std::streamoff middle = low + (high - low) / 2;
        const std::streamoff start = lineStartFrom(in, middle);
        // No line begins between the middle and high, so only the lower half is left.
        if (start < 0 || start >= high) {
            high = middle;
            continue;
        }
        if (!readLine(in, line)) {
            high = middle;
            continue;
        }
        // A line that begins with a blank gets an empty key, which sorts before every word, so the
        // search moves past it.
        const std::string lineKey = line.substr(0, line.find(' '));
        if (lineKey == key) {
            return true;
        }
        if (lineKey < key) {
            // The next line begins after this one's text and its newline.
            low = start + static_cast<std::streamoff>(line.size()) + 1;
        } else {
            high = middle;
        }
    }
    return false;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        fields.push_back(field);
    }
    return fields;
}

// A word of a synset as it may stand in an index: "" for collocations and other shapes.
std::string plainWord(std::string word) {
    // The marker is cut before the letters are checked, since its brackets would otherwise rule
    // the word out: "galore(ip)" becomes "galore".
    const size_t marker = word.find('(');  // adjective position markers: "(a)", "(p)", "(ip)"
    if (marker != std::string::npos) {
        word.erase(marker);
    }
    if (word.empty()) {
        return word;
    }
    for (char c : word) {
        if (!platform::ascii::isAlnum(c) && c != '-' && c != '\'') {
            return std::string();
        }
    }
    return platform::ascii::toLower(word);
}

// The words and the pointers of a synset line:
//   offset lex_filenum ss_type w_cnt (word lex_id)... p_cnt (symbol offset part source)... | gloss
struct Synset {
    std::vector<std::string> words;
    std::vector<std::pair<char, std::streamoff>> related;  // part letter, offset
};

Synset parseSynset(const std::string& line) {
    Synset synset;
    // The gloss is cut off first, so that its text is not split into fields.
    const std::vector<std::string> fields = fieldsOf(line.substr(0, line.find('|')));
    if (fields.size() < 4) {
        return synset;
    }
    // The word count is hexadecimal and the pointer count below is decimal: "10" means sixteen
    // words there but ten pointers here.
    const size_t wordCount = std::strtoul(fields[3].c_str(), nullptr, 16);
    size_t i = 4;
    // Each word takes two fields and each pointer four. The bounds on i keep a line that was cut
    // short from being read past its last field.
    for (size_t w = 0; w < wordCount && i + 1 < fields.size(); ++w, i += 2) {
        synset.words.push_back(fields[i]);
    }
    if (i >= fields.size()) {
        return synset;
    }
    const size_t pointerCount = std::strtoul(fields[i].c_str(), nullptr, 10);
    ++i;
    for (size_t p = 0; p < pointerCount && i + 3 < fields.size(); ++p, i += 4) {
        if (isRelatedPointer(fields[i]) && !fields[i + 2].empty()) {
            synset.related.emplace_back(fields[i + 2][0],
                                        std::strtoll(fields[i + 1].c_str(), nullptr, 10));
        }
    }
    return synset;
}

void addWords(const Synset& synset, const std::string& except, std::set<std::string>& out) {
    for (const std::string& raw : synset.words) {
        const std::string word = plainWord(raw);
        // Only the word as asked for is left out, not its base forms, so the synonyms of "cars"
        // may include "car". When the set is full, later words are dropped, whatever their place
        // in the alphabet.
        if (!word.empty() && word != except && out.size() < WordNet::kMaxWords) {
            out.insert(word);
        }
    }
}

}  // namespace

std::string WordNet::DefaultFolder() {
    std::string folder;
    if (platform::environmentVariable("TOLVENIX_WORDNET_DIR", folder) && !folder.empty()) {
        return folder;
    }
    return "/usr/share/wordnet";
}

bool WordNet::Open(const std::string& folder, std::string& error) {
    // Cleared first, so that after a failed Open the look-ups return nothing instead of using a
    // partly opened set of files.
    open_ = false;
    for (int i = 0; i < 4; ++i) {
        Part& part = parts_[i];
        part.letter = kPartLetters[i];
        for (auto [file, name] : {std::pair{&part.index, std::string("index.")},
                                  std::pair{&part.data, std::string("data.")}}) {
            const std::string path = folder + "/" + name + kPartNames[i];
            // Opening a stream that is still open fails, so a second Open has to close it first.
            file->close();
            file->open(path, std::ios::binary);
            if (!*file) {
                error = "The WordNet database is not installed: " + path +
                        " cannot be read (set TOLVENIX_WORDNET_DIR to its folder)";
                return false;
            }
        }
        part.index.seekg(0, std::ios::end);
        part.indexSize = part.index.tellg();
        part.exceptions.close();
        part.exceptions.open(folder + "/" + kPartNames[i] + ".exc", std::ios::binary);
        // A size of zero makes Synsets skip the exception list, so a missing file is no error.
        part.exceptionsSize = 0;
        if (part.exceptions) {
            part.exceptions.seekg(0, std::ios::end);
            part.exceptionsSize = part.exceptions.tellg();
        }
    }
    open_ = true;
    return true;
}

WordNet::Part* WordNet::PartOf(char letter) {
    for (Part& part : parts_) {
        // Pointers mark satellite adjectives with "s", but these lie in the adjective data file.
        if (part.letter == letter || (letter == 's' && part.letter == 'a')) {
            return &part;
        }
    }
    return nullptr;
}

std::vector<std::pair<WordNet::Part*, std::string>> WordNet::Synsets(const std::string& word) {
    std::vector<std::pair<Part*, std::string>> synsets;
    if (!open_ || word.empty() || word.size() > 200) {
        return synsets;
    }
    const std::string key = platform::ascii::toLower(word);
    std::string line;
    for (Part& part : parts_) {
        std::set<std::string> forms = {key};
        if (part.exceptionsSize > 0 && findLine(part.exceptions, part.exceptionsSize, key, line)) {
            const std::vector<std::string> fields = fieldsOf(line);
            // The first field is the key that was searched for; the base forms follow it, as in
            // "went go".
            forms.insert(fields.begin() + 1, fields.end());
        }
        for (const Ending& ending : endingsOf(part.letter)) {
            const std::string suffix = ending.suffix;
            // The word must be longer than the ending, so no form is ever empty. For the noun
            // "ponies" this adds "ponie" and "pony", and only the forms in the index count.
            if (key.size() > suffix.size() &&
                key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
                forms.insert(key.substr(0, key.size() - suffix.size()) + ending.replacement);
            }
        }
        // Offsets are kept apart for each part because they are positions in that part's data
        // file. The set reads a synset once even when several forms lead to it.
        std::set<std::streamoff> offsets;
        for (const std::string& form : forms) {
            if (!findLine(part.index, part.indexSize, form, line)) {
                continue;
            }
            // lemma pos synset_cnt p_cnt symbol... sense_cnt tagsense_cnt offset...
            const std::vector<std::string> fields = fieldsOf(line);
            if (fields.size() < 4) {
                continue;
            }
            const size_t synsetCount = std::strtoul(fields[2].c_str(), nullptr, 10);
            // Four fields come before the pointer symbols and two counts after them: with three
            // symbols the first offset is field 4 + 3 + 2 = 9.
            const size_t first = 4 + std::strtoul(fields[3].c_str(), nullptr, 10) + 2;
            for (size_t i = first; i < fields.size() && i < first + synsetCount; ++i) {
                offsets.insert(std::strtoll(fields[i].c_str(), nullptr, 10));
            }
        }
        for (const std::streamoff offset : offsets) {
            // The limit is shared by the four parts, so later parts get what the earlier ones
            // leave.
            if (synsets.size() < kMaxSynsets && readLineAt(part.data, offset, line)) {
                synsets.emplace_back(&part, line);
            }
        }
    }
    return synsets;
}

bool WordNet::Knows(const std::string& word) {
    return !Synsets(word).empty();
}

std::vector<std::string> WordNet::Synonyms(const std::string& word) {
    std::set<std::string> words;
    const std::string key = platform::ascii::toLower(word);
    for (const auto& [part, line] : Synsets(word)) {
        addWords(parseSynset(line), key, words);
    }
    return std::vector<std::string>(words.begin(), words.end());
}

std::vector<std::string> WordNet::Related(const std::string& word) {
    std::set<std::string> words;
    const std::string key = platform::ascii::toLower(word);
    size_t read = 0;
    std::string line;
    for (const auto& [part, synsetLine] : Synsets(word)) {
        // The loop binds to a member of the temporary synset, which keeps the whole synset alive
        // until the loop ends.
        for (const auto& [letter, offset] : parseSynset(synsetLine).related) {
            Part* target = PartOf(letter);
            // The break leaves only the inner loop, but a limit once reached stays reached, so
            // later synsets stop at their first pointer without reading another line.
            if (target == nullptr || ++read > kMaxSynsets || words.size() >= kMaxWords) {
                break;
            }
            if (readLineAt(target->data, offset, line)) {
                addWords(parseSynset(line), key, words);
            }
        }
    }
    return std::vector<std::string>(words.begin(), words.end());
}

}  // namespace tvxengine::detail
