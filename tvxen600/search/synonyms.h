// The synonyms a search looks for beside a word: from the user's thesaurus file and from
// WordNet.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tvxen600/api/servercore.h"
#include "tvxen600/search/wordnet.h"

namespace tvxengine::detail {

// The user's thesaurus: groups of words that stand for one another.
//
// Format (UTF-8, or any text the document reader recognises by its byte-order mark): one group
// per line, its words separated by commas, semicolons or blanks; a line whose first character
// that is not blank is "#" is a comment. Markup tags ("<...>") end a line like a line break, so
// the same groups may be written as elements of an XML file:
//   car, automobile, motorcar            <group>car automobile motorcar</group>
// Words are compared without case, like index words. A word in several groups stands for the
// words of all of them. Bounds: a file of at most kMaxFileBytes, groups of at most
// kMaxGroupWords words (a longer group is refused with an error naming its line; the others are
// kept), words of at most kMaxWordBytes bytes.
class Thesaurus {
public:
    static constexpr size_t kMaxFileBytes = 8 * 1024 * 1024;
    static constexpr size_t kMaxGroupWords = 100;
    static constexpr size_t kMaxWordBytes = 256;

    // Reads `text`; each refused line adds one text to `errors`.
    void Read(const std::string& text, std::vector<std::string>& errors);
    // Loads the file at `path`; false, with the reason in `errors`, when it cannot be read or is
    // too large.
    bool Load(const std::string& path, std::vector<std::string>& errors);

    // The other words of the groups of `word` (folded), ascending.
    //   groups "car automobile" and "car auto": Synonyms("Car") => auto automobile
    std::vector<std::string> Synonyms(const std::string& word) const;

private:
    std::vector<std::vector<std::string>> groups_;
    std::map<std::string, std::vector<size_t>> groupsOf_;
};

// Which kinds of synonyms a search looks for.
struct SynonymKinds {
    bool user = false;             // the thesaurus file of the options
    bool wordNetSynonyms = false;  // the other words of the word's WordNet synsets
    bool wordNetRelated = false;   // the words of the synsets that those point to

    bool Any() const { return user || wordNetSynonyms || wordNetRelated; }
};

// The kinds that the job's settings ask for: each of the three kinds by its own setting; when
// none of them is set, the general synonym setting (or a word with the synonym character) asks
// for the thesaurus of the options when one is named, and for WordNet's synonyms.
SynonymKinds synonymKindsOf(bool user, bool wordNetSynonyms, bool wordNetRelated,
                            const OptionValues& options);

// The synonyms of one search or word list, from the sources its kinds name, loaded once.
class SynonymSource {
public:
    // Loads the thesaurus (located like the other configuration files) and opens WordNet as
    // `kinds` ask; what cannot be loaded is named in `errors` and left out.
    SynonymSource(const EngineSettings& settings, SynonymKinds kinds,
                  std::vector<std::string>& errors);

    // The words (folded) that stand for `word` beside it, ascending, without `word`.
    std::vector<std::string> Expand(const std::string& word);

private:
    SynonymKinds kinds_;
    Thesaurus thesaurus_;
    std::unique_ptr<WordNet> wordNet_;  // null when not asked for or not installed
};

}  // namespace tvxengine::detail
