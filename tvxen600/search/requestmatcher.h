// A parsed request bound to the words of an index: the Xapian query that finds candidate
// documents, and the exact check that confirms each one and yields its hit positions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <xapian.h>

#include "tvxen600/api/servercore.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/search/requestwork.h"
#include "tvxen600/search/wordforms.h"

namespace tvxengine::detail {

// What one document holds of the request.
struct DocMatch {
    bool matched = false;
    std::vector<uint32_t> hits;             // word positions, ascending
    std::map<std::string, int> hitsByWord;  // request word => hits
};

// How documents are weighed against a request, wherever a list is ordered by relevance.
Xapian::BM25Weight rankingWeight();

class RequestMatcher {
public:
    // Binds `root` to `db`. Words with wildcards, fuzzy, phonic or stemmed forms become every
    // index word they stand for (at most the options' MaxWordsToRetrieve each). Notes on
    // features this engine lacks go to `notes`. Throws RequestTooBroad when the words stand for
    // more index words than `limits` allow, as soon as they do, and WorkStopped when
    // `limits.stop` ends the work.
    RequestMatcher(const RequestNode& root, const Xapian::Database& db,
                   const EngineSettings& settings, const MatchOptions& options,
                   std::vector<std::string>& notes, const RequestWorkLimits& limits);
    ~RequestMatcher();

    // False when no word of the request can be searched (all noise words, say).
    bool Searchable() const;
    const Xapian::Query& Query() const { return query_; }
    // The exact check of document `did` of the database given to the constructor. Without
    // `withHits`, a request that NeedsPositions not is decided without reading hit positions
    // (hits and hitsByWord stay empty).
    DocMatch Match(Xapian::docid did, bool withHits = true) const;
    // True when whether a document matches depends on where its words are (phrases, near).
    bool NeedsPositions() const;
    // True when every document that Query finds passes Match, so that the check may be left
    // out: no range read from document records, no near of more than two words, no phrase or
    // near on the right of a "not".
    bool QueryDecides() const { return queryDecides_; }
    // Finds out which of the documents `dids` hold which index words of the request, with one
    // pass over each word's posting list, so that Match need not read those documents' term
    // lists. Replaces what an earlier call found. Throws WorkStopped when `stop` (asked for each
    // index word) ends the work.
    void Prepare(std::vector<Xapian::docid> dids, const std::function<bool()>& stop = {});

    struct Node;
    // Which of the prepared documents hold each index word.
    struct Holders {
        std::vector<Xapian::docid> prepared;                                 // ascending
        std::unordered_map<std::string, std::vector<Xapian::docid>> byTerm;  // ascending
    };

private:
    const Xapian::Database& db_;
    std::unique_ptr<Node> root_;
    Xapian::Query query_;
    std::vector<std::string> terms_;  // every index word the request stands for
    Holders holders_;
    bool positional_ = false;
    bool queryDecides_ = false;
};

}  // namespace tvxengine::detail
