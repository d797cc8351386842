/*
 * Lists words from the vocabulary of one or more indexes, either the neighbours of a word or the
 * words that a search request would match. OpenIndex has to succeed first. Both kinds of list
 * begin with StartList, which drops the previous list and its errors, and end in Finish, which
 * looks up the document counts and stores the rows for reading by number. A failed call returns -1
 * and leaves its reason in Errors, which may also hold remarks after a call that succeeded.
 */
#include "engine/wordlistbuilder.h"

#include <algorithm>

#include "tvxen600/api/servercore.h"
#include "tvxen600/search/indexvocabulary.h"
#include "tvxen600/search/macros.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/search/synonyms.h"
#include "tvxen600/search/wordforms.h"
#include "tvxen600/support/namepattern.h"

namespace tvxengine {

namespace {

// Any one of these flags turns synonyms on for the whole request.
constexpr int kSynonymFlags =
    kSearchSynonyms | kSearchUserSynonyms | kSearchWordNetSynonyms | kSearchWordNetRelated;

// Every word of the request tree under `node`.
void collectWords(const detail::RequestNode& node, std::vector<const detail::RequestWord*>& out) {
    for (const detail::RequestWord& word : node.words) {
        // These point into the request tree, so the tree must outlive `out`.
        out.push_back(&word);
    }
    for (const auto& child : node.children) {
        collectWords(*child, out);
    }
}

}  // namespace

WordListBuilder::WordListBuilder(std::shared_ptr<detail::ServerCore> core)
    : core_(std::move(core)) {
    core_->Register("WordListBuilder");
}

WordListBuilder::~WordListBuilder() {
    core_->Unregister("WordListBuilder");
}

int WordListBuilder::OpenIndex(const std::string& indexes) {
    // The old index is closed before the new one is tried, so after a failed call no index is
    // open.
    CloseIndex();
    errors_.clear();
    const std::vector<std::string> folders =
        detail::splitPathList(indexes, core_->Settings()->options.separator);
    if (folders.empty()) {
        errors_.push_back("No index to open");
        return -1;
    }
    // Kept local until Open succeeds, so that `vocabulary_` is either null or opened; StartList
    // relies on that.
    auto vocabulary = std::make_unique<detail::IndexVocabulary>();
    if (!vocabulary->Open(folders, errors_)) {
        return -1;
    }
    vocabulary_ = std::move(vocabulary);
    core_->Log().Write("WordListBuilder opened " + indexes);
    return 0;
}

void WordListBuilder::CloseIndex() {
    vocabulary_.reset();
    words_.clear();
}

bool WordListBuilder::StartList() {
    words_.clear();
    errors_.clear();
    if (!vocabulary_) {
        errors_.push_back("No index is open");
        return false;
    }
    return true;
}

// Needs the open vocabulary that StartList has checked.
int WordListBuilder::Finish(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        words_.push_back({word, vocabulary_->Documents(word)});
    }
    // Asked after the lookups, so that it covers them. An error here does not void the list: the
    // rows stay and their count is returned.
    const std::string error = vocabulary_->TakeError();
    if (!error.empty()) {
        errors_.push_back(error);
    }
    return Count();
}

int WordListBuilder::ListWords(const std::string& request, int range) {
    if (!StartList()) {
        return -1;
    }
    if (range < 0) {
        errors_.push_back("The range of a word list cannot be negative: " + std::to_string(range));
        return -1;
    }
    // The cap bounds the total, as `reach` applies to each side: a range of 3 gives at most 3
    // words before, the word itself and 3 after.
    const size_t reach = static_cast<size_t>(std::min(range, kMaxWordsInList / 2));
    // Noise words are words of the index's vocabulary too: the list goes around them.
    detail::BreakerSettings breaker = core_->Settings()->breaker;
    breaker.noiseWords.clear();
    const std::vector<detail::Token> tokens = detail::WordBreaker(breaker).Break(request);
    // The last word of the request is the one looked up, which suits a request still being typed.
    // A request without words uses the empty string as its place in the vocabulary.
    const std::string word = tokens.empty() ? std::string() : tokens.back().term;
    std::vector<std::string> words = vocabulary_->WordsBefore(word, reach);
    std::vector<std::string> after = vocabulary_->WordsFrom(word, reach + 1);
    // One word more than `reach` was asked for, to leave room for the word itself. With a range of
    // 2 and "cat" in the index, "cat", "cow" and "dog" all stay; without "cat", the answer "cow",
    // "dog", "eel" loses "eel", leaving two words after the place.
    if (after.size() > reach && after.front() != word) {
        after.pop_back();
    }
    words.insert(words.end(), after.begin(), after.end());
    return Finish(words);
}

int WordListBuilder::ListMatchingWords(const std::string& request, int max, int flags,
                                       int fuzziness) {
    if (!StartList()) {
        return -1;
    }
    const auto settings = core_->Settings();
    detail::RequestSyntax syntax = detail::requestSyntaxOf(settings->options, errors_);
    syntax.patterns = (flags & kSearchRegularExpression) != 0;
    std::string expanded;
    detail::ParsedRequest parsed;
    // When the macros fail, parseRequest is skipped and `parsed` has no root, so the check below
    // handles both failures with the text in `parsed.error`.
    if (detail::expandRequestMacros(request, *settings, expanded, parsed.error, errors_)) {
        parsed = detail::parseRequest(expanded, syntax);
    }
    if (!parsed.root) {
        errors_.push_back(parsed.error);
        return -1;
    }
    detail::MatchOptions options;
    options.stemming = (flags & kSearchStemming) != 0;
    options.phonic = (flags & kSearchPhonic) != 0;
    // With the flag set, 0 is raised to 1 and 25 is cut to 10; without it, the argument is
    // ignored.
    options.fuzziness = (flags & kSearchFuzzy) ? std::clamp(fuzziness, 1, 10) : 0;
    options.synonyms = (flags & kSynonymFlags) != 0;
    // Declared outside the `if` because `options` keeps a bare pointer to it, which must stay
    // valid through the wordSlots calls. The source is also made when no flag asks for synonyms
    // but a single word of the request does.
    std::unique_ptr<detail::SynonymSource> synonymSource;
    if (options.synonyms || detail::anyWord(*parsed.root, [](const detail::RequestWord& word) {
            return word.synonym;
        })) {
        synonymSource = std::make_unique<detail::SynonymSource>(
            *settings,
            detail::synonymKindsOf((flags & kSearchUserSynonyms) != 0,
                                   (flags & kSearchWordNetSynonyms) != 0,
                                   (flags & kSearchWordNetRelated) != 0, settings->options),
            errors_);
        options.synonymSource = synonymSource.get();
    }
    // A `max` that is zero, negative or too large means kMaxWordsInList.
    const size_t limit =
        static_cast<size_t>(max > 0 && max < kMaxWordsInList ? max : kMaxWordsInList);
    std::vector<const detail::RequestWord*> requestWords;
    collectWords(*parsed.root, requestWords);
    const detail::WordBreaker breaker(settings->breaker);
    // Each scan keeps its first `limit` words in byte order, so the first `limit` of all of
    // them together are among those kept.
    std::vector<std::string> words;
    for (const detail::RequestWord* word : requestWords) {
        for (const detail::WordSlot& slot : detail::wordSlots(*word, *settings, breaker, options)) {
            // Words taken from the request or derived from it may not occur in the index, so those
            // without documents are left out.
            if (!slot.word.empty() && vocabulary_->Documents(slot.word) > 0) {
                words.push_back(slot.word);
            }
            for (const std::string& other : slot.others) {
                if (vocabulary_->Documents(other) > 0) {
                    words.push_back(other);
                }
            }
            for (const detail::WordTest& test : slot.tests) {
                const size_t before = words.size();
                vocabulary_->Scan(test.start, limit, test.accept, words);
                // Counts what this one scan added. Exactly `limit` words may be all there are or a
                // cut list, hence "or more" in the message.
                if (word->pattern && words.size() - before >= limit) {
                    errors_.push_back("The regular expression \"" + word->text + "\" matches " +
                                      std::to_string(limit) +
                                      " words or more; the list shows the first ones");
                }
            }
        }
    }
    // Several slots can yield the same word, and unique removes neighbours only, so the sort comes
    // first. The cut comes last, or repeats would take the places of other words: with a limit of
    // 3, "apple", "bat", "apple", "cat" still gives three words.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    if (words.size() > limit) {
        words.resize(limit);
    }
    return Finish(words);
}

int WordListBuilder::Count() const {
    return static_cast<int>(words_.size());
}

// Rows count from 0. An index out of range, negative ones included, gives an empty word here and 0
// in GetNthWordCount, without adding an error.
std::string WordListBuilder::GetNthWord(int index) const {
    return index >= 0 && index < Count() ? words_[static_cast<size_t>(index)].word : std::string();
}

int WordListBuilder::GetNthWordCount(int index) const {
    return index >= 0 && index < Count() ? words_[static_cast<size_t>(index)].documents : 0;
}

StringList WordListBuilder::Errors() const {
    return StringList(errors_);
}

}  // namespace tvxengine
