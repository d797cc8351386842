// Runs one request over one or more indexes.
#pragma once

#include <memory>
#include <string>

#include "engine/stringlist.h"

namespace tvxengine {

namespace detail {
class ServerCore;
class SearchRun;
}  // namespace detail

class JobStatusHandler;
class SearchResults;

// Bits of SearchJob::SearchFlags that switch a feature on for every word of the request
// (the same as the matching properties). Other bits are accepted and ignored.
enum SearchFlag {
    kSearchFuzzy = 0x1,
    kSearchPhonic = 0x2,
    kSearchStemming = 0x4,
    kSearchSynonyms = 0x10,
    kSearchUserSynonyms = 0x20,
    kSearchWordNetSynonyms = 0x40,
    kSearchWordNetRelated = 0x80,
    kSearchRegularExpression = 0x4000,
};

// The index words a request may stand for unless SearchJob::SetMaxIndexWords says otherwise.
constexpr int kDefaultMaxIndexWords = 100000;

// One search. Set the request and settings, then Execute or ExecuteInThread once; read
// Results and Errors after the end. The request syntax is in docs/request-syntax.md.
class SearchJob {
public:
    explicit SearchJob(std::shared_ptr<detail::ServerCore> core);
    ~SearchJob();  // waits for a job thread still running
    SearchJob(const SearchJob&) = delete;
    SearchJob& operator=(const SearchJob&) = delete;

    const std::string& Request() const { return request_; }
    void SetRequest(const std::string& v) { request_ = v; }
    // Index folders: each in double quotes, or one per line, or separated by the options'
    // separator.
    const std::string& IndexesToSearch() const { return indexesToSearch_; }
    void SetIndexesToSearch(const std::string& v) { indexesToSearch_ = v; }
    bool Stemming() const { return stemming_; }
    void SetStemming(bool v) { stemming_ = v; }
    bool Phonic() const { return phonic_; }
    void SetPhonic(bool v) { phonic_ = v; }
    // 0 off; 1 to 10 lets every word match index words that many edits away, scaled by the
    // word's length (docs/request-syntax.md).
    int Fuzziness() const { return fuzziness_; }
    void SetFuzziness(int v) { fuzziness_ = v; }
    // Every word counts on its own: connectors and phrases are not read.
    bool NaturalLanguage() const { return naturalLanguage_; }
    void SetNaturalLanguage(bool v) { naturalLanguage_ = v; }
    // Synonyms (docs/request-syntax.md): any of the four makes every word stand for its
    // synonyms too; UserSynonyms, WordNetSynonyms and WordNetRelated choose the kinds (none of
    // them: the thesaurus of the options, when named, and WordNet's synonyms). A source that
    // cannot be read is named in Errors. RegularExpression makes every word a regular expression.
    bool Synonyms() const { return synonyms_; }
    void SetSynonyms(bool v) { synonyms_ = v; }
    bool UserSynonyms() const { return userSynonyms_; }
    void SetUserSynonyms(bool v) { userSynonyms_ = v; }
    bool WordNetSynonyms() const { return wordNetSynonyms_; }
    void SetWordNetSynonyms(bool v) { wordNetSynonyms_ = v; }
    bool WordNetRelated() const { return wordNetRelated_; }
    void SetWordNetRelated(bool v) { wordNetRelated_ = v; }
    bool RegularExpression() const { return regularExpression_; }
    void SetRegularExpression(bool v) { regularExpression_ = v; }
    // Most documents in the results; 0 for no limit.
    int MaxFilesToRetrieve() const { return maxFilesToRetrieve_; }
    void SetMaxFilesToRetrieve(int v) { maxFilesToRetrieve_ = v; }
    // Stops the search once this many documents were found; 0 for no limit.
    int AutoStopLimit() const { return autoStopLimit_; }
    void SetAutoStopLimit(int v) { autoStopLimit_ = v; }
    // Stops the search after this many seconds, counted from its start: reading the request,
    // looking up the index words it stands for, matching and listing (not the making of the
    // index of DirToSearch). The documents listed by then are the results; a search stopped
    // before it found any says so in Errors. 0 for no limit.
    int TimeoutSeconds() const { return timeoutSeconds_; }
    void SetTimeoutSeconds(int v) { timeoutSeconds_ = v; }
    // The most index words the words of the request may stand for together: every index word
    // that a word's wildcards, pattern, fuzzy, phonic, stemmed and synonym forms find (a plain
    // word counts one), counted each time the word occurs; and a tenth of that for the words
    // inside phrases and on either side of w/N. A request past either bound finds nothing and
    // has a request error in Errors (docs/request-syntax.md, "Limits"). 0 or less: the default.
    int MaxIndexWords() const { return maxIndexWords_; }
    void SetMaxIndexWords(int v) { maxIndexWords_ = v; }
    // Results are always kept in memory; accepted for compatibility.
    bool ResultsInMemory() const { return resultsInMemory_; }
    void SetResultsInMemory(bool v) { resultsInMemory_ = v; }
    // When set, the names of the found documents are written there, one per line; a relative
    // name is taken in the private folder (else the home folder).
    const std::string& OutputListName() const { return outputListName_; }
    void SetOutputListName(const std::string& v) { outputListName_ = v; }
    // SearchFlag bits.
    int SearchFlags() const { return searchFlags_; }
    void SetSearchFlags(int v) { searchFlags_ = v; }
    // A folder to search without an index, besides IndexesToSearch (which may then be empty):
    // its files (subfolders included) that pass IncludeFilters and ExcludeFilters go into a
    // temporary index that lives as long as the search, so they are found, ranked and marked
    // as in an indexed search; their results carry no index path. A folder that does not
    // exist or cannot be read, and a file that cannot be read, are named in Errors.
    const std::string& DirToSearch() const { return dirToSearch_; }
    void SetDirToSearch(const std::string& v) { dirToSearch_ = v; }
    // File name patterns (* and ?) that found documents must match / must not match.
    const std::string& IncludeFilters() const { return includeFilters_; }
    void SetIncludeFilters(const std::string& v) { includeFilters_ = v; }
    const std::string& ExcludeFilters() const { return excludeFilters_; }
    void SetExcludeFilters(const std::string& v) { excludeFilters_ = v; }
    // Not owned, may be null.
    JobStatusHandler* StatusHandler() const { return statusHandler_; }
    void SetStatusHandler(JobStatusHandler* v) { statusHandler_ = v; }

    // Runs the search; returns when it ended. True when it ran without errors.
    bool Execute();
    void ExecuteInThread();
    // Waits up to `milliseconds`; true once the search has ended.
    bool IsThreadDone(int milliseconds);
    // Stops the search, also while it looks up index words or matches; what was found so far
    // stays in Results. May be repeated.
    void AbortThread();

    // Live counters: documents found and their hits.
    long long FileCount() const;
    long long HitCount() const;
    StringList Errors() const;
    // The found documents; an empty list until the search ended.
    std::shared_ptr<SearchResults> Results() const;

private:
    std::string request_;
    std::string indexesToSearch_;
    bool stemming_ = false;
    bool phonic_ = false;
    int fuzziness_ = 0;
    bool naturalLanguage_ = false;
    bool synonyms_ = false;
    bool userSynonyms_ = false;
    bool wordNetSynonyms_ = false;
    bool wordNetRelated_ = false;
    bool regularExpression_ = false;
    int maxFilesToRetrieve_ = 0;
    int autoStopLimit_ = 0;
    int timeoutSeconds_ = 0;
    bool resultsInMemory_ = true;
    std::string outputListName_;
    int searchFlags_ = 0;
    std::string dirToSearch_;
    std::string includeFilters_;
    std::string excludeFilters_;
    JobStatusHandler* statusHandler_ = nullptr;
    std::shared_ptr<detail::ServerCore> core_;
    std::unique_ptr<detail::SearchRun> run_;
    int maxIndexWords_ = kDefaultMaxIndexWords;  // after the older members, which keep their places
};

}  // namespace tvxengine
