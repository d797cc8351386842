// Lists the words of one or more indexes: the words around a word, and the words a request's
// words match.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/searchjob.h"
#include "engine/stringlist.h"

namespace tvxengine {

namespace detail {
class ServerCore;
class IndexVocabulary;
}  // namespace detail

// The most words one list gathers, whatever `range` or `max` asks for.
constexpr int kMaxWordsInList = 10000;

// A word list over the indexes OpenIndex names. Each List... call replaces the list; Count,
// GetNthWord and GetNthWordCount read it, and Errors says what the last call could not do.
// Words are index words: folded to lower case, in the index's byte order; the words of stored
// fields and the index's own terms are not listed.
class WordListBuilder {
public:
    explicit WordListBuilder(std::shared_ptr<detail::ServerCore> core);
    ~WordListBuilder();
    WordListBuilder(const WordListBuilder&) = delete;
    WordListBuilder& operator=(const WordListBuilder&) = delete;

    // Opens the indexes of `indexes`, written as SearchJob::IndexesToSearch; their words form
    // one list. Closes what was open first. Returns 0, or -1 when no index was named or one of
    // them cannot be read (then none stays open and Errors says which).
    int OpenIndex(const std::string& indexes);
    // Closes the indexes and empties the list.
    void CloseIndex();

    // Lists the words around the last word of `request` (folded as the index folds words):
    // up to `range` index words before it, the word itself when the index holds it, and up to
    // `range` words after it; a request without a word lists the first `range` words. Noise
    // words count as words here. Returns the
    // number of words listed, or -1 (with Errors) when no index is open or `range` is
    // negative. `range` is cut to kMaxWordsInList / 2.
    //   words "ant bee cat dog eel", ListWords("cat", 1) => bee cat dog
    //   ListWords("cow", 1) => cat dog;   ListWords("ant", 2) => ant bee cat
    int ListWords(const std::string& request, int range);

    // Lists the index words that the words of `request` (request syntax, docs/request-syntax.md)
    // stand for: a word itself, its wildcard matches, and with `flags` (SearchFlag bits) its fuzzy
    // (`fuzziness` 1 to 10 as in SearchJob::Fuzziness; 0 counts as 1), phonic and stemmed forms;
    // the word marks of the request syntax work as well. The list is in byte order and holds at
    // most `max` words (kMaxWordsInList when `max` is 0 or less, or larger). The synonym flags
    // add the synonyms the indexes hold, kSearchRegularExpression makes the words regular
    // expressions (a pattern that matches `max` words or more is named in Errors). Returns the
    // number of words listed, or -1 (with Errors) when no index is open or the request cannot be
    // read.
    //   ListMatchingWords("ca*", 40, 0, 0) => cat cave;  ("cat", 40, kSearchFuzzy, 1) => bat cat
    int ListMatchingWords(const std::string& request, int max, int flags, int fuzziness);

    // Number of words in the list.
    int Count() const;
    // Word `index` (0-based), or "" when there is none.
    std::string GetNthWord(int index) const;
    // Number of documents (not occurrences) that hold word `index` in all open indexes; 0 when
    // there is no such word.
    int GetNthWordCount(int index) const;
    // What the last OpenIndex or List... call could not do.
    StringList Errors() const;

private:
    struct Entry {
        std::string word;
        int documents = 0;
    };
    // Common start of the List... calls: false (with errors_ set) when no index is open.
    bool StartList();
    // Fills the list with `words` and their counts; returns Count().
    int Finish(const std::vector<std::string>& words);

    std::shared_ptr<detail::ServerCore> core_;
    std::unique_ptr<detail::IndexVocabulary> vocabulary_;
    std::vector<Entry> words_;
    std::vector<std::string> errors_;
};

}  // namespace tvxengine
