// The answers of tvxsearch's web search server (--serve): one SearchService kept for the
// server's whole life, so that the engine with its options and the results page template are
// made once and not for each request, and a ReplyCache of the replies to repeated searches.
//
// A search's reply (cmd=search, results that ran to their end) is kept under its form (the
// query string and a url-encoded POST body) with the stamp of its index (indexStamp), taken
// before the search; it is kept only when the stamp is the same after the search and the
// client still waits. Every request looks at the stamp of its index again, so a change of the
// index (an index job's commit, a compress, a new index in the folder) is seen by the next
// request. The index name is resolved for each request as before (a link that now leads out
// of the root is refused), and other commands (cmd=view) are never kept.
// answer() may be called from the server's worker threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tvxsearch/replycache.h"
#include "tvxsearch/searchservice.h"

namespace tvxsearch {

// The reply cache's bounds: a few hundred replies (an XML reply of 10 results with snippets
// is about 10 KB), 8 MB together.
constexpr size_t kCachedReplies = 256;
constexpr size_t kCachedReplyBytes = 8 * 1024 * 1024;

class WebSearch {
public:
    explicit WebSearch(ServiceSettings settings, size_t cachedReplies = kCachedReplies,
                       size_t cachedReplyBytes = kCachedReplyBytes);

    // Answers `method` on `target` as answerHttp does (cgi.h); `clientGone` turns true once
    // nobody waits for the answer, which stops its search. A HEAD comes as a GET (the server
    // leaves out the body).
    Reply answer(const std::string& method, const std::string& target,
                 const std::string& contentType, const std::string& body,
                 const std::function<bool()>& clientGone);

    const ReplyCache& cache() const { return cache_; }

private:
    SearchService service_;
    ReplyCache cache_;
};

}  // namespace tvxsearch
