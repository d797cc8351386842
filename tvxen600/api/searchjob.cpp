/*
 * Runs a search by copying the job's settings into a request for one SearchRun, held in run_.
 * Execute runs it through RunHere, while ExecuteInThread passes it to Start, to be followed with
 * IsThreadDone and stopped with AbortThread. Both make run_ on first use only, so later changes to
 * the settings do not reach it. Counts, errors and results are read from run_, with zero or empty
 * answers before it exists.
 */
#include "engine/searchjob.h"

#include "engine/searchresults.h"
#include "tvxen600/api/folderindex.h"
#include "tvxen600/search/resultitem.h"
#include "tvxen600/search/searchrun.h"

namespace tvxengine {

// The core must not be null: it is used here and in the destructor without a test.
SearchJob::SearchJob(std::shared_ptr<detail::ServerCore> core) : core_(std::move(core)) {
    core_->Register("SearchJob");
}

SearchJob::~SearchJob() {
    run_.reset();
    core_->Unregister("SearchJob");
}

namespace {

detail::SearchRequest requestOf(const SearchJob& job,
                                const std::shared_ptr<detail::ServerCore>& core) {
    detail::SearchRequest r;
    r.request = job.Request();
    r.indexesToSearch = job.IndexesToSearch();
    r.stemming = job.Stemming();
    r.phonic = job.Phonic();
    r.fuzziness = job.Fuzziness();
    r.naturalLanguage = job.NaturalLanguage();
    r.synonyms = job.Synonyms();
    r.userSynonyms = job.UserSynonyms();
    r.wordNetSynonyms = job.WordNetSynonyms();
    r.wordNetRelated = job.WordNetRelated();
    r.regularExpression = job.RegularExpression();
    r.maxFiles = job.MaxFilesToRetrieve();
    r.autoStopLimit = job.AutoStopLimit();
    r.timeoutSeconds = job.TimeoutSeconds();
    r.maxIndexWords = job.MaxIndexWords();
    r.outputListName = job.OutputListName();
    r.searchFlags = job.SearchFlags();
    r.dirToSearch = job.DirToSearch();
    r.includeFilters = job.IncludeFilters();
    r.excludeFilters = job.ExcludeFilters();
    r.handler = job.StatusHandler();
    // Lets the search index a folder by itself without knowing the core. The lambda holds a shared
    // pointer of its own, so the core lives at least as long as the request.
    r.indexFolder = [core](const std::string& folder, const std::string& include,
                           const std::string& exclude, std::string& why) {
        return detail::indexFolderForSearch(core, folder, include, exclude, why);
    };
    return r;
}

}  // namespace

bool SearchJob::Execute() {
    if (!run_) {
        // Only this path sets hitsWhenAsked. ExecuteInThread leaves it at its default, because
        // there the caller can ask for counts during the search, as a status handler can here.
        detail::SearchRequest request = requestOf(*this, core_);
        // Nobody reads the counts while the search runs here.
        request.hitsWhenAsked = request.handler == nullptr;
        run_ = std::make_unique<detail::SearchRun>(core_, std::move(request));
    }
    detail::SearchRun* run = run_.get();
    run->Control().RunHere([run] { run->Run(); });
    return !run->Control().HasErrors();
}

void SearchJob::ExecuteInThread() {
    if (!run_) {
        run_ = std::make_unique<detail::SearchRun>(core_, requestOf(*this, core_));
    }
    detail::SearchRun* run = run_.get();
    run->Control().Start([run] { run->Run(); });
}

bool SearchJob::IsThreadDone(int milliseconds) {
    return !run_ || run_->Control().WaitDone(milliseconds);
}

void SearchJob::AbortThread() {
    if (run_) {
        // Only asks for the stop. IsThreadDone tells when the run has ended.
        run_->Control().RequestStop(-1);
    }
}

long long SearchJob::FileCount() const {
    return run_ ? run_->fileCount.load() : 0;
}
long long SearchJob::HitCount() const {
    return run_ ? run_->HitCount() : 0;
}

StringList SearchJob::Errors() const {
    return run_ ? StringList(run_->Control().Errors()) : StringList();
}

std::shared_ptr<SearchResults> SearchJob::Results() const {
    // Callers never get null: without a run, or when the run has no results, they get an empty
    // list that carries the request text.
    std::shared_ptr<SearchResults> results = run_ ? run_->Results() : nullptr;
    if (!results) {
        results = std::make_shared<SearchResults>(request_, std::vector<detail::ResultItem>());
    }
    // The results need the core for the current reading settings and for the report jobs they
    // create.
    results->AttachCore(core_);
    return results;
}

}  // namespace tvxengine
