/*
 * Gathers the words that may stand beside a search word, from a thesaurus text and from WordNet.
 * The SynonymSource constructor loads what its kinds ask for, and Expand then merges the sources
 * for one word at a time. Words are stored and looked up in the form foldText gives, so both sides
 * must keep the same folding. A source that fails to load leaves a text in the errors, and the
 * other still works.
 */
#include "tvxen600/search/synonyms.h"

#include <algorithm>
#include <set>

#include "platform/asciitext.h"
#include "tvxen600/search/configtext.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

bool isSeparator(char c) {
    return platform::ascii::isFormSpace(c) || c == ',' || c == ';';
}

}  // namespace

// Collects characters into a word, words into a group, and stores the group when its line ends. A
// second call adds to the groups already held.
void Thesaurus::Read(const std::string& text, std::vector<std::string>& errors) {
    size_t lineNumber = 1;
    std::vector<std::string> group;
    bool comment = false;
    bool tooLong = false;
    std::string word;
    const auto endWord = [&] {
        if (!word.empty() && !comment) {
            // Measures the word as written, before folding; one word over the bound refuses its
            // whole line.
            if (word.size() > kMaxWordBytes) {
                tooLong = true;
            } else {
                group.push_back(foldText(word));
            }
        }
        word.clear();
    };
    const auto endLine = [&] {
        endWord();
        // Sorting brings repeats together for unique, so the bound counts distinct words: "car,
        // Car, auto" is a group of two.
        std::sort(group.begin(), group.end());
        group.erase(std::unique(group.begin(), group.end()), group.end());
        if (group.size() > kMaxGroupWords || tooLong) {
            errors.push_back(
                "Thesaurus line " + std::to_string(lineNumber) + ": " +
                (tooLong ? "a word is longer than " + std::to_string(kMaxWordBytes) + " bytes"
                         : "a group has more than " + std::to_string(kMaxGroupWords) + " words"));
        } else if (group.size() > 1) {
            // The index must be taken before the group is appended: with two groups stored, the
            // members note 2, which is where push_back then puts the group. These indexes hold
            // only while groups_ is never reordered.
            for (const std::string& member : group) {
                groupsOf_[member].push_back(groups_.size());
            }
            groups_.push_back(std::move(group));
        }
        // Also needed after the move above, which leaves the vector's content unspecified.
        group.clear();
        comment = false;
        tooLong = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            endLine();
            // Counting only '\n' makes "\r\n" one line: '\r' ends the group and '\n' then ends an
            // empty one.
            lineNumber += c == '\n' ? 1 : 0;
        } else if (c == '<') {
            endLine();
            const size_t close = text.find('>', i);
            const size_t end = close == std::string::npos ? text.size() : close;
            // Line breaks inside a tag are skipped with it, so they are counted here to keep later
            // error texts on the right line. A tag without '>' swallows the rest of the text.
            lineNumber += static_cast<size_t>(std::count(
                text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(end), '\n'));
            i = end;
        } else if (isSeparator(c)) {
            endWord();
        } else if (c == '#' && word.empty() && group.empty()) {
            comment = true;
        } else {
            word += c;
        }
    }
    // The last line may have no line break after it.
    endLine();
}

bool Thesaurus::Load(const std::string& path, std::vector<std::string>& errors) {
    std::string text;
    if (!readConfigText(path, kMaxFileBytes, "Thesaurus file", text, errors)) {
        return false;
    }
    Read(text, errors);
    return true;
}

std::vector<std::string> Thesaurus::Synonyms(const std::string& word) const {
    const std::string key = foldText(word);
    std::set<std::string> words;
    const auto found = groupsOf_.find(key);
    if (found != groupsOf_.end()) {
        for (const size_t group : found->second) {
            words.insert(groups_[group].begin(), groups_[group].end());
        }
    }
    words.erase(key);
    return std::vector<std::string>(words.begin(), words.end());
}

SynonymKinds synonymKindsOf(bool user, bool wordNetSynonyms, bool wordNetRelated,
                            const OptionValues& options) {
    SynonymKinds kinds{user, wordNetSynonyms, wordNetRelated};
    if (!kinds.Any()) {
        kinds.user = !options.thesaurusFile.empty();
        kinds.wordNetSynonyms = true;
    }
    return kinds;
}

SynonymSource::SynonymSource(const EngineSettings& settings, SynonymKinds kinds,
                             std::vector<std::string>& errors)
    : kinds_(kinds) {
    if (kinds_.user) {
        const std::string& name = settings.options.thesaurusFile;
        const std::string path =
            ServerCore::LocateFile(name, settings.privateDir, settings.homeDir);
        if (name.empty()) {
            errors.push_back("User synonyms need a thesaurus file in the options");
        } else if (path.empty()) {
            errors.push_back("Thesaurus file not found: " + name);
        } else {
            thesaurus_.Load(path, errors);
        }
    }
    if (kinds_.wordNetSynonyms || kinds_.wordNetRelated) {
        auto wordNet = std::make_unique<WordNet>();
        std::string error;
        // The member is set only once Open succeeds, so Expand can take a non-null pointer as
        // ready for lookups.
        if (wordNet->Open(WordNet::DefaultFolder(), error)) {
            wordNet_ = std::move(wordNet);
        } else {
            errors.push_back(error);
        }
    }
}

std::vector<std::string> SynonymSource::Expand(const std::string& word) {
    std::set<std::string> words;
    if (kinds_.user) {
        for (const std::string& w : thesaurus_.Synonyms(word)) {
            words.insert(w);
        }
    }
    if (wordNet_) {
        // One open WordNet serves both kinds, so a kind that was not asked for gives an empty list
        // here.
        const std::vector<std::string> lists[] = {
            kinds_.wordNetSynonyms ? wordNet_->Synonyms(word) : std::vector<std::string>(),
            kinds_.wordNetRelated ? wordNet_->Related(word) : std::vector<std::string>()};
        for (const auto& list : lists) {
            for (const std::string& w : list) {
                // Thesaurus words are folded already; folding these too lets the set merge a word
                // that both sources give.
                words.insert(foldText(w));
            }
        }
    }
    words.erase(foldText(word));
    return std::vector<std::string>(words.begin(), words.end());
}

}  // namespace tvxengine::detail
