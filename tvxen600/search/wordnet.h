// A reader of the WordNet database files: the synonyms and related words of an English word.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace tvxengine::detail {

// Reads the database of one folder, as Debian's wordnet-base installs it in /usr/share/wordnet:
// index.<part> (lemma lines in byte order, found by binary search in the file), data.<part>
// (synset lines at the byte offsets the index gives) and <part>.exc (irregular forms => base
// forms), for the parts noun, verb, adj and adv. Nothing is read into memory beyond the lines
// a look-up needs, each at most kMaxLineBytes long; a look-up costs about twenty reads of a
// line per index file and one per synset it meets.
//
// A word is first taken to its base forms (the exception lists, then the regular endings:
// "cars" => car, "went" => go, "running" => run), then looked up in every part of speech.
//   Synonyms("car")  => auto automobile machine motorcar railcar ... (the other words of its
//                       synsets)
//   Related("car")   => the words of the synsets that its synsets point to as hypernym or
//                       hyponym (also of an instance), similar-to, also-see or derivationally
//                       related form: motor_vehicle => "motor vehicle" is left out (below)
// Only single words are returned, folded to lower case (WordNet joins the words of a
// collocation with "_", such as "motor_vehicle"; those are left out, as is every word that is
// not plain letters, digits, "-" or "'"). Each list is at most kMaxWords long, ascending,
// without the word itself.
class WordNet {
public:
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    static constexpr size_t kMaxWords = 1000;

    // The folder named by the environment variable TOLVENIX_WORDNET_DIR, or /usr/share/wordnet.
    static std::string DefaultFolder();

    // Opens the database in `folder`. False, with a text naming what is missing in `error`, when
    // an index or data file of any part cannot be opened.
    bool Open(const std::string& folder, std::string& error);

    // True when WordNet holds `word` or one of its base forms.
    bool Knows(const std::string& word);
    std::vector<std::string> Synonyms(const std::string& word);
    std::vector<std::string> Related(const std::string& word);

private:
    struct Part {
        char letter = 'n';  // the part's letter in pointers: n, v, a (also s) and r
        std::ifstream index;
        std::ifstream data;
        std::ifstream exceptions;  // not open when the file is missing
        std::streamoff indexSize = 0;
        std::streamoff exceptionsSize = 0;
    };

    // The synset lines `word` belongs to, in all parts, with their part.
    std::vector<std::pair<Part*, std::string>> Synsets(const std::string& word);
    Part* PartOf(char letter);

    Part parts_[4];
    bool open_ = false;
};

}  // namespace tvxengine::detail
