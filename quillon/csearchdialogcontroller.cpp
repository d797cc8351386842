/*
 * Carries a search from the dialog's fields to its results, and separately feeds the dialog's word
 * list. StartSearch makes a job, fills it through ApplyToJob and sets searching_; Poll clears that
 * once the engine's thread is done, and after that TakeResults can hand over the results and drop
 * the job. RequestStop just leaves a mark for Poll to act on. The word list has its own builder,
 * which needs a successful OpenWordListIndex before it gives words and is gone for good after
 * ReleaseWordList.
 */
#include "quillon/csearchdialogcontroller.h"

#include <utility>

#include "samplekit/demosettings.h"
#include "samplekit/demotext.h"

namespace quillon {

namespace {

constexpr const char* kUnableToAccessIndex = "Unable to access index";

}  // namespace

// The engine is held by reference and must outlive the controller, as later searches create their
// jobs from it.
CSearchDialogController::CSearchDialogController(tvxengine::Server& engine)
    : engine_(engine), wordListBuilder_(engine.NewWordListBuilder()) {}

// Restores the two saved texts; all other fields keep the defaults of SearchDialogFields.
SearchDialogFields CSearchDialogController::ReadSavedFields() {
    SearchDialogFields fields;
    fields.indexesToSearch = samplekit::DemoSettings::GetSetting(
        samplekit::kDemoApplication, samplekit::kSettingsSection, "IndexesToSearch", "");
    fields.request = samplekit::DemoSettings::GetSetting(
        samplekit::kDemoApplication, samplekit::kSettingsSection, "Request", "");
    return fields;
}

void CSearchDialogController::SaveFields(const SearchDialogFields& fields) {
    samplekit::DemoSettings::SaveSetting(samplekit::kDemoApplication, samplekit::kSettingsSection,
                                         "IndexesToSearch", fields.indexesToSearch);
    samplekit::DemoSettings::SaveSetting(samplekit::kDemoApplication, samplekit::kSettingsSection,
                                         "Request", fields.request);
}

bool CSearchDialogController::OpenWordListIndex(const std::string& indexes) {
    if (!wordListBuilder_)
        return false;
    wordListBuilder_->CloseIndex();
    // OpenIndex reports success as 0. The old index is closed first, so after a failure indexOpen_
    // is false and WordListText shows the message instead of words from the former index.
    indexOpen_ = wordListBuilder_->OpenIndex(indexes) == 0;
    return indexOpen_;
}

std::string CSearchDialogController::WordListText(const SearchDialogFields& fields) {
    // A released builder gives an empty list, which differs from the message for an index that is
    // not open, so this test comes first.
    if (!wordListBuilder_)
        return {};
    if (!indexOpen_)
        return kUnableToAccessIndex;
    if (fields.showMatches) {
        const int flags = MatchFlags(fields);
        std::string request = fields.request;
        // With no option bit set, a star is added to the copy of the request: "fox" is sent as
        // "fox*". With a bit set it goes as typed.
        if (flags == 0)
            request += "*";
        wordListBuilder_->ListMatchingWords(request, kMatchingWordsMax, flags, fields.fuzziness);
    } else {
        wordListBuilder_->ListWords(fields.request, kWordListRange);
    }
    std::string text;
    for (int i = 0; i < wordListBuilder_->Count(); ++i)
        text += samplekit::WordListLine(wordListBuilder_->GetNthWordCount(i),
                                        wordListBuilder_->GetNthWord(i));
    return text;
}

void CSearchDialogController::ReleaseWordList() {
    wordListBuilder_.reset();
    indexOpen_ = false;
}

int CSearchDialogController::MatchFlags(const SearchDialogFields& fields) {
    // Each option of the word list and its search flag bit.
    static constexpr std::pair<bool SearchDialogFields::*, int> kOptionFlags[] = {
        {&SearchDialogFields::fuzzySearch, tvxengine::kSearchFuzzy},
        {&SearchDialogFields::phonic, tvxengine::kSearchPhonic},
        {&SearchDialogFields::stemming, tvxengine::kSearchStemming},
        {&SearchDialogFields::synonyms, tvxengine::kSearchSynonyms},
        {&SearchDialogFields::userSynonyms, tvxengine::kSearchUserSynonyms},
        {&SearchDialogFields::wordNetSynonyms, tvxengine::kSearchWordNetSynonyms},
        {&SearchDialogFields::wordNetRelated, tvxengine::kSearchWordNetRelated},
        {&SearchDialogFields::regularExpression, tvxengine::kSearchRegularExpression},
    };
    int flags = 0;
    // Each bit stands in the table once, so adding works like or-ing. A new word list option needs
    // a row here as well as a setter call in ApplyToJob; naturalLanguage has only the latter.
    for (const auto& [option, flag] : kOptionFlags)
        if (fields.*option)
            flags += flag;
    return flags;
}

void CSearchDialogController::ApplyToJob(const SearchDialogFields& fields,
                                         tvxengine::SearchJob& job) {
    job.SetRequest(fields.request);
    // With the option off, the job keeps the fuzziness it came with, whatever the slider says.
    if (fields.fuzzySearch)
        job.SetFuzziness(fields.fuzziness);
    job.SetPhonic(fields.phonic);
    job.SetStemming(fields.stemming);
    job.SetNaturalLanguage(fields.naturalLanguage);
    job.SetSynonyms(fields.synonyms);
    job.SetUserSynonyms(fields.userSynonyms);
    job.SetWordNetSynonyms(fields.wordNetSynonyms);
    job.SetWordNetRelated(fields.wordNetRelated);
    job.SetRegularExpression(fields.regularExpression);
    job.SetIndexesToSearch(fields.indexesToSearch);
    job.SetMaxFilesToRetrieve(samplekit::LeadingWholeNumber(fields.maxFilesToRetrieve));
    job.SetResultsInMemory(true);
    job.SetAutoStopLimit(samplekit::LeadingWholeNumber(fields.autoStopLimit));
    // Adding in place of or-ing needs a job whose bits are still clear: a second 0x1000 would make
    // 0x2000, a different bit. StartSearch therefore passes a new job for every search.
    if (fields.optimizeSearch)
        job.SetSearchFlags(job.SearchFlags() + kOptimizeSearchFlag);
    job.SetSearchFlags(job.SearchFlags() + kDialogSearchFlag);
}

std::string CSearchDialogController::StartSearch(const SearchDialogFields& fields) {
    if (searching_)
        return {};
    // Replaces the job of an earlier search, so results not yet taken can no longer be fetched
    // through TakeResults. The test above ensures that no job is replaced while searching_ is set.
    searchJob_ = engine_.NewSearchJob();
    // Clears a stop meant for the previous search, which would otherwise abort this one at its
    // first unfinished poll.
    stopRequested_ = false;
    ApplyToJob(fields, *searchJob_);
    searching_ = true;
    searchJob_->ExecuteInThread();
    return "Starting Search";
}

void CSearchDialogController::RequestStop() {
    if (searching_)
        stopRequested_ = true;
}

CSearchDialogController::PollResult CSearchDialogController::Poll(int milliseconds) {
    PollResult result;
    // No job exists before the first search or after TakeResults; such a poll reports done with an
    // empty status.
    if (!searchJob_) {
        result.done = true;
        return result;
    }
    // searching_ is tested first, so a poll after the end does not wait again but repeats the
    // final status.
    if (searching_ && !searchJob_->IsThreadDone(milliseconds)) {
        result.status =
            samplekit::FilesWithHitsText(searchJob_->FileCount(), searchJob_->HitCount());
        // The abort is repeated at each poll until the thread ends. This poll still returns done
        // as false, so the dialog has to keep polling after a stop.
        if (stopRequested_)
            searchJob_->AbortThread();
        return result;
    }
    searching_ = false;
    result.done = true;
    // Errors take the place of the counts in the status, but Found() looks at the file count alone
    // and can be true beside them.
    const tvxengine::StringList errors = searchJob_->Errors();
    result.status = errors.Count() > 0 ? errors.Join(", ")
                                       : "Search complete.  " +
                                             samplekit::FilesWithHitsText(searchJob_->FileCount(),
                                                                          searchJob_->HitCount());
    return result;
}

bool CSearchDialogController::Found() const {
    return searchJob_ && !searching_ && searchJob_->FileCount() >= 1;
}

std::shared_ptr<tvxengine::SearchResults> CSearchDialogController::TakeResults(
    std::string& request) {
    // Without results the caller's request text is left as it was.
    if (!Found())
        return nullptr;
    request = searchJob_->Request();
    std::shared_ptr<tvxengine::SearchResults> results = searchJob_->Results();
    // The request and results are read before the job goes. From then on Found() is false, so a
    // second call returns null until another search has found something.
    searchJob_.reset();
    return results;
}

}  // namespace quillon
