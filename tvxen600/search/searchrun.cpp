#include "tvxen600/search/searchrun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/jobstatushandler.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "tvxen600/index/indexfolder.h"
#include "tvxen600/index/openindexes.h"
#include "tvxen600/search/macros.h"
#include "tvxen600/search/requestmatcher.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/search/requestwork.h"
#include "tvxen600/search/resultitem.h"
#include "tvxen600/search/synonyms.h"
#include "tvxen600/support/namepattern.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

SearchRun::SearchRun(std::shared_ptr<ServerCore> core, SearchRequest request)
    : core_(std::move(core)), request_(std::move(request)) {}

std::shared_ptr<SearchResults> SearchRun::Results() const {
    std::lock_guard<std::mutex> lock(resultsMutex_);
    return results_;
}

void SearchRun::Finish(std::shared_ptr<SearchResults> results) {
    std::lock_guard<std::mutex> lock(resultsMutex_);
    results_ = std::move(results);
}

long long SearchRun::HitCount() const {
    if (hitsLeft_) {
        if (const std::shared_ptr<SearchResults> results = Results()) {
            return results->TotalHits();
        }
    }
    return hitCount_;
}

void readHits(ResultItem& item) {
    if (!item.hitReader) {
        return;
    }
    const std::shared_ptr<HitReader> reader = std::move(item.hitReader);  // read once
    std::lock_guard<std::mutex> lock(reader->mutex);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            DocMatch match = reader->matcher->Match(item.docId);
            item.hits = std::move(match.hits);
            item.hitsByWord = std::move(match.hitsByWord);
            return;
        } catch (const Xapian::DatabaseModifiedError&) {
            // An index job wrote twice since the search: read the latest commit.
            try {
                reader->db.reopen();
            } catch (const Xapian::Error&) {
                return;
            }
        } catch (const Xapian::Error&) {
            return;  // the document cannot be read any more: no hits to show
        }
    }
}

void SearchRun::Run() {
    // The time limit counts from here: reading the request, looking up the index words it
    // stands for and matching take their share of it. Making the index of a folder searched
    // without one does not (it cannot be cut short).
    auto started = std::chrono::steady_clock::now();
    std::vector<ResultItem> items;
    const auto settings = core_->Settings();
    const OptionValues& options = settings->options;
    JobStatusHandler* handler = request_.handler;
    core_->Log().Write("SearchJob: " + request_.request);
    const int flags = request_.searchFlags;
    std::vector<std::string> optionErrors;
    RequestSyntax syntax = requestSyntaxOf(options, optionErrors);
    syntax.naturalLanguage = request_.naturalLanguage;
    syntax.patterns = request_.regularExpression || (flags & kSearchRegularExpression);
    std::string expanded;
    ParsedRequest parsed;
    if (expandRequestMacros(request_.request, *settings, expanded, parsed.error, optionErrors)) {
        parsed = parseRequest(expanded, syntax);
    }
    for (const std::string& error : optionErrors) {
        control_.AddError(error);
    }
    if (!parsed.root) {
        control_.AddError(parsed.error);
        Finish(std::make_shared<SearchResults>(request_.request, std::move(items)));
        return;
    }
    std::vector<std::string> paths = splitPathList(request_.indexesToSearch, options.separator);
    // A folder without an index is searched through an index made for this search; its
    // documents carry no index path (the index is gone once the search ends).
    FolderIndex folderIndex;
    if (!request_.dirToSearch.empty()) {
        if (handler != nullptr) {
            handler->ReceiveSearching(request_.dirToSearch);
        }
        std::string why;
        if (request_.indexFolder) {
            const auto indexing = std::chrono::steady_clock::now();
            folderIndex = request_.indexFolder(request_.dirToSearch, request_.includeFilters,
                                               request_.excludeFilters, why);
            started += std::chrono::steady_clock::now() - indexing;
        } else {
            why = "Searching a folder without an index needs the engine's server";
        }
        if (folderIndex.path.empty()) {
            control_.AddError(why);
        } else {
            for (const std::string& note : folderIndex.notes) {
                control_.AddError(note);
            }
            paths.push_back(folderIndex.path);
        }
    }
    if (paths.empty() && request_.dirToSearch.empty()) {
        control_.AddError("No index to search");
    }
    const auto reader = std::make_shared<HitReader>();
    std::vector<IndexLease>& leases = reader->leases;
    Xapian::Database& db = reader->db;
    std::vector<std::string> opened;
    for (const std::string& path : paths) {
        if (handler != nullptr && path != folderIndex.path) {
            handler->ReceiveSearching(path);
        }
        try {
            // The folder's own index lives for this search only: it is not kept open.
            if (path == folderIndex.path) {
                db.add_database(openIndexForReading(path));
            } else {
                leases.push_back(leaseIndexForReading(path));
                db.add_database(leases.back().Database());
            }
            opened.push_back(path);
        } catch (const Xapian::Error& e) {
            control_.AddError("Unable to open index " + path + ": " + e.get_description());
        }
    }
    if (opened.empty()) {
        Finish(std::make_shared<SearchResults>(request_.request, std::move(items)));
        return;
    }
    MatchOptions matchOptions;
    matchOptions.stemming = request_.stemming || (flags & kSearchStemming);
    matchOptions.phonic = request_.phonic || (flags & kSearchPhonic);
    matchOptions.fuzziness = request_.fuzziness > 0 ? std::min(request_.fuzziness, 10)
                                                    : ((flags & kSearchFuzzy) ? 1 : 0);
    // Any of the synonym settings looks for the synonyms of every word; the synonym character
    // for those of one word.
    const bool userSynonyms = request_.userSynonyms || (flags & kSearchUserSynonyms);
    const bool wordNetSynonyms = request_.wordNetSynonyms || (flags & kSearchWordNetSynonyms);
    const bool wordNetRelated = request_.wordNetRelated || (flags & kSearchWordNetRelated);
    matchOptions.synonyms = request_.synonyms || (flags & kSearchSynonyms) || userSynonyms ||
                            wordNetSynonyms || wordNetRelated;
    std::unique_ptr<SynonymSource> synonymSource;
    if (matchOptions.synonyms ||
        anyWord(*parsed.root, [](const RequestWord& word) { return word.synonym; })) {
        std::vector<std::string> errors;
        synonymSource = std::make_unique<SynonymSource>(
            *settings, synonymKindsOf(userSynonyms, wordNetSynonyms, wordNetRelated, options),
            errors);
        for (const std::string& error : errors) {
            control_.AddError(error);
        }
        matchOptions.synonymSource = synonymSource.get();
    }
    matchOptions.naturalLanguage = syntax.naturalLanguage;
    const bool anyRemote = std::any_of(opened.begin(), opened.end(),
                                       [](const std::string& path) { return isRemoteIndex(path); });
    StopCheck stopCheck(control_, handler, request_.timeoutSeconds, started);
    RequestWorkLimits limits = requestWorkLimits(request_.maxIndexWords);
    limits.stop = [&stopCheck] { return stopCheck(); };
    try {
        std::vector<std::string> notes;
        reader->matcher = std::make_unique<RequestMatcher>(*parsed.root, db, *settings,
                                                           matchOptions, notes, limits);
        RequestMatcher& matcher = *reader->matcher;
        // Hits are read when asked for where the request is decided without them (by the
        // query alone, or by the presence of its words), of indexes that outlive the search:
        // for a remote index that saves a round trip for each word of each listed document.
        const bool checked = !matcher.QueryDecides();
        const bool hitsLeft = request_.hitsWhenAsked && handler == nullptr &&
                              (!checked || !matcher.NeedsPositions()) && folderIndex.path.empty();
        hitsLeft_ = hitsLeft;
        for (const std::string& note : notes) {
            control_.AddError(note);
        }
        if (!matcher.Searchable()) {
            control_.AddError("Request error: the request has no word that can be searched for");
        } else {
            Xapian::Enquire enquire(db);
            enquire.set_query(matcher.Query());
            enquire.set_weighting_scheme(rankingWeight());
            const std::vector<std::string> include = splitPatterns(request_.includeFilters);
            const std::vector<std::string> exclude = splitPatterns(request_.excludeFilters);
            // Documents are ranked in slices: a search that lists few of them ranks few.
            size_t wanted = 0;
            for (const int limit : {request_.maxFiles, request_.autoStopLimit}) {
                if (limit > 0 && (wanted == 0 || static_cast<size_t>(limit) < wanted)) {
                    wanted = static_cast<size_t>(limit);
                }
            }
            // Confirms and lists one ranked document; false when the search is to stop.
            const auto listOne = [&](const Xapian::MSetIterator& it) {
                if (control_.StopLevel() != 0 || (handler && handler->CheckForAbort() != 0)) {
                    return false;
                }
                if (request_.timeoutSeconds > 0 &&
                    std::chrono::steady_clock::now() - started >
                        std::chrono::seconds(request_.timeoutSeconds)) {
                    return false;
                }
                const Xapian::docid did = *it;
                DocMatch match;
                if (hitsLeft && !checked) {
                    match.matched = true;
                } else {
                    match = matcher.Match(did, !hitsLeft);
                }
                if (!match.matched) {
                    return true;
                }
                ResultItem item;
                decodeDocRecord(it.get_document().get_data(), item.record);
                const std::string& indexPath = opened[(did - 1) % opened.size()];
                // A remote index's names are those of the machine that serves it.
                item.name =
                    item.record.relative && !isRemoteIndex(indexPath)
                        ? (fs::absolute(indexPath) / item.record.name).lexically_normal().string()
                        : item.record.name;
                item.indexPath = indexPath == folderIndex.path ? std::string() : indexPath;
                if ((!include.empty() || !exclude.empty()) &&
                    !passesFilters(fs::path(item.name).filename().string(), item.name, include,
                                   exclude)) {
                    return true;
                }
                item.hits = std::move(match.hits);
                item.hitsByWord = std::move(match.hitsByWord);
                if (hitsLeft) {
                    item.hitReader = reader;
                    item.docId = did;
                }
                item.score = it.get_weight();
                ++fileCount;
                hitCount_ += static_cast<long long>(item.hits.size());
                if (handler != nullptr) {
                    handler->ReceiveHits(hitsText(item.hits));
                    handler->ReceiveHitCountByWord(hitsByWordText(item.hitsByWord));
                    handler->ReceiveFound(item.name, static_cast<int>(item.hits.size()));
                    handler->ReceiveFoundWithDetail(detailText(item));
                }
                items.push_back(std::move(item));
                return wanted == 0 || items.size() < wanted;
            };
            const Xapian::doccount total = db.get_doccount();
            Xapian::doccount first = 0;
            // Where every ranked document is listed (the query decides the request and no name
            // filter applies), the first slice is the number asked for; else a few more, since
            // some may be passed over.
            const Xapian::doccount least = !checked && include.empty() && exclude.empty() ? 1 : 16;
            Xapian::doccount slice = wanted > 0 ? std::max<Xapian::doccount>(
                                                      static_cast<Xapian::doccount>(wanted), least)
                                                : total;
            bool done = false;
            while (!done && first < total) {
                // The remote backend takes no decider: an index served by another machine is
                // matched there, and its part of the match is not cut short.
                const StopDecider decider(limits.stop);
                const Xapian::MSet mset =
                    enquire.get_mset(first, slice, nullptr, anyRemote ? nullptr : &decider);
                items.reserve(items.size() + mset.size());
                if (anyRemote) {
                    mset.fetch();  // the documents' records in one request, not one each
                }
                if (!hitsLeft || checked) {
                    std::vector<Xapian::docid> dids;
                    for (auto it = mset.begin(); it != mset.end(); ++it) {
                        dids.push_back(*it);
                    }
                    matcher.Prepare(std::move(dids), limits.stop);
                }
                for (auto it = mset.begin(); it != mset.end() && !done; ++it) {
                    done = !listOne(it);
                }
                if (mset.size() < slice) {
                    break;
                }
                first += mset.size();
                slice = std::min<Xapian::doccount>(slice * 4, total);
            }
        }
    } catch (const RequestTooBroad& e) {
        control_.AddError(e.what());  // nothing was searched
    } catch (const WorkStopped&) {
        // What was listed before stays, as when the listing stops.
        if (stopCheck.TimedOut() && items.empty()) {
            control_.AddError(timeLimitText(request_.timeoutSeconds));
        }
    } catch (const Xapian::Error& e) {
        control_.AddError("Search failed: " + e.get_description());
    }
    if (!request_.outputListName.empty()) {
        fs::path list(request_.outputListName);
        if (list.is_relative()) {
            const std::string folder =
                !settings->privateDir.empty() ? settings->privateDir : settings->homeDir;
            list = fs::path(folder.empty() ? "." : folder) / list;
        }
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        for (const ResultItem& item : items) {
            out << item.name << '\n';
        }
        if (!out) {
            control_.AddError("Unable to write the list of found files: " + list.string());
        }
    }
    core_->Log().Write("SearchJob found " + std::to_string(items.size()) + " documents");
    Finish(std::make_shared<SearchResults>(request_.request, std::move(items)));
}

}  // namespace tvxengine::detail
