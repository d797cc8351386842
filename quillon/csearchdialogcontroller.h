// CSearchDialogController: the decisions of the search dialog, without windows.
//
// The dialog hands its fields over on every event; the controller keeps the word-list builder
// and the running search job, and says what the dialog shows. A search runs on the engine's
// thread; the dialog polls it (Poll) from a timer, so the window thread never waits on it.
#pragma once

#include <memory>
#include <string>

#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "engine/wordlistbuilder.h"

namespace quillon {

// What the search dialog's controls hold.
struct SearchDialogFields {
    std::string request;
    std::string indexesToSearch;
    bool fuzzySearch = false;
    int fuzziness = 0;  // the slider, 0 to 10
    bool stemming = false;
    bool phonic = false;
    bool naturalLanguage = false;
    bool synonyms = false;
    bool userSynonyms = false;
    bool wordNetSynonyms = false;
    bool wordNetRelated = false;
    bool regularExpression = false;
    bool showMatches = false;
    bool optimizeSearch = true;
    std::string maxFilesToRetrieve = "200";
    std::string autoStopLimit = "0";
};

// Search flag bits the dialog adds: "Optimize search", then always the second one.
inline constexpr int kOptimizeSearchFlag = 0x1000;
inline constexpr int kDialogSearchFlag = 0x8000;
// How many words the matching word list shows, and the range of the plain one.
inline constexpr int kMatchingWordsMax = 40;
inline constexpr int kWordListRange = 4;

class CSearchDialogController {
public:
    explicit CSearchDialogController(tvxengine::Server& engine);

    // The saved "IndexesToSearch" and "Request" (empty when absent).
    static SearchDialogFields ReadSavedFields();
    // Writes "IndexesToSearch" and "Request".
    static void SaveFields(const SearchDialogFields& fields);

    // Opens `indexes` for the word list, closing what was open. Returns true when they could
    // be opened; otherwise the word list shows "Unable to access index".
    bool OpenWordListIndex(const std::string& indexes);
    // The word list for the fields: the words matching the request (ShowMatches) or the words
    // around its last word, one samplekit::WordListLine each; "Unable to access index" while no
    // index is open.
    std::string WordListText(const SearchDialogFields& fields);
    // Releases the word-list builder; later calls do nothing, and the word list is then empty.
    void ReleaseWordList();

    // The search flag bits of the checked options, for the matching word list.
    static int MatchFlags(const SearchDialogFields& fields);
    // Puts the fields into `job`'s settings.
    static void ApplyToJob(const SearchDialogFields& fields, tvxengine::SearchJob& job);

    // Starts a search on the engine's thread; returns the status text ("Starting Search").
    // Ignored (returns "") while a search runs.
    std::string StartSearch(const SearchDialogFields& fields);
    // Asks the running search to stop; the next polls pass the request on to the engine.
    void RequestStop();
    bool Searching() const { return searching_; }
    // The dialog may close only when no search runs.
    bool CanClose() const { return !searching_; }

    struct PollResult {
        bool done = false;
        std::string status;  // the status bar's text
    };
    // Waits up to `milliseconds` for the search. While it runs: its counts (and the stop
    // request is passed on); once it ended: the errors joined by ", ", or "Search complete.  "
    // with the counts. After the end, Found() says whether results are to be shown.
    PollResult Poll(int milliseconds);

    // True when the last search ended with at least one document.
    bool Found() const;
    // The last search's results and its request; the job is released. Empty when none.
    std::shared_ptr<tvxengine::SearchResults> TakeResults(std::string& request);

private:
    tvxengine::Server& engine_;
    std::unique_ptr<tvxengine::WordListBuilder> wordListBuilder_;
    bool indexOpen_ = false;
    std::unique_ptr<tvxengine::SearchJob> searchJob_;
    bool searching_ = false;
    bool stopRequested_ = false;
};

}  // namespace quillon
