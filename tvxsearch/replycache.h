// Replies to repeated searches, kept in memory by the web search server (websearch.h).
//
// Bounded: at most `maxEntries` replies and `maxBytes` bytes of them (keys and replies
// together); a reply larger than an eighth of `maxBytes` is not kept. Past a bound, the reply
// used longest ago goes.
//
// Each reply is kept with the folder of the index it was made from and the stamp that folder
// had (indexroot.h, indexStamp): find() gives it only while the folder carries the same stamp,
// and a lookup that sees a folder's new stamp drops every reply made from that folder before
// the change. Safe to call from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "tvxsearch/searchservice.h"

namespace tvxsearch {

class ReplyCache {
public:
    ReplyCache(size_t maxEntries, size_t maxBytes);
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    // The reply kept for `key` when it was made from `folder` as it is now (`stamp`).
    bool find(const std::string& key, const std::string& folder, const std::string& stamp,
              Reply& reply);
    // Keeps `reply` for `key`, made from `folder` when it carried `stamp`; replaces what was
    // kept for the key.
    void store(const std::string& key, const std::string& folder, const std::string& stamp,
               const Reply& reply);

    size_t entries() const;
    size_t bytes() const;
    uint64_t hits() const;

private:
    struct Entry {
        std::string key;
        std::string folder;
        std::string stamp;
        Reply reply;
        size_t bytes = 0;
    };
    using Entries = std::list<Entry>;  // the one used last first

    void eraseLocked(Entries::iterator entry);

    const size_t maxEntries_;
    const size_t maxBytes_;
    mutable std::mutex mutex_;
    Entries entries_;
    std::unordered_map<std::string, Entries::iterator> byKey_;
    size_t bytes_ = 0;
    uint64_t hits_ = 0;
};

}  // namespace tvxsearch
