/*
 * Keeps replies in a list ordered by last use, with a map from key to list position for the
 * lookup. The list, the map and the byte total describe the same entries and change together under
 * one mutex. Public methods take the lock themselves; eraseLocked expects its caller to hold it.
 */
#include "tvxsearch/replycache.h"

#include <iterator>
#include <new>

namespace tvxsearch {

namespace {

// What an entry costs beside its texts: the list node, the map's entry, the strings' heads.
constexpr size_t kEntryOverhead = 256;

size_t sizeOf(const std::string& key, const std::string& folder, const std::string& stamp,
              const Reply& reply) {
    // The key counts twice because both the list entry and the map hold a copy.
    return kEntryOverhead + 2 * key.size() + folder.size() + stamp.size() +
           reply.contentType.size() + reply.body.size();
}

}  // namespace

ReplyCache::ReplyCache(size_t maxEntries, size_t maxBytes)
    : maxEntries_(maxEntries), maxBytes_(maxBytes) {}

bool ReplyCache::find(const std::string& key, const std::string& folder, const std::string& stamp,
                      Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = byKey_.find(key);
    if (found == byKey_.end()) {
        return false;
    }
    const Entries::iterator entry = found->second;
    if (entry->folder == folder && entry->stamp != stamp) {
        // The index has changed since: nothing made from it before stays.
        for (auto it = entries_.begin(); it != entries_.end();) {
            // Taken before the erase, which makes the iterator to the erased entry invalid.
            const auto next = std::next(it);
            if (it->folder == folder && it->stamp != stamp) {
                eraseLocked(it);
            }
            it = next;
        }
        return false;
    }
    if (entry->folder != folder) {
        return false;  // the name now leads to another index
    }
    // Moves the entry to the front without copying it, so the iterator in byKey_ stays valid.
    entries_.splice(entries_.begin(), entries_, entry);
    reply = entry->reply;
    ++hits_;
    return true;
}

void ReplyCache::store(const std::string& key, const std::string& folder, const std::string& stamp,
                       const Reply& reply) {
    const size_t size = sizeOf(key, folder, stamp, reply);
    std::lock_guard<std::mutex> lock(mutex_);
    // The old reply goes even when the new one turns out too large to keep, so the key cannot go
    // on giving the outdated one.
    if (const auto found = byKey_.find(key); found != byKey_.end()) {
        eraseLocked(found->second);
    }
    // With maxBytes of 8 MB, a reply over 1 MB is not kept. This also means that a reply that
    // passes fits once enough others have gone.
    if (maxEntries_ == 0 || size > maxBytes_ / 8) {
        return;
    }
    while (!entries_.empty() && (entries_.size() >= maxEntries_ || bytes_ + size > maxBytes_)) {
        eraseLocked(std::prev(entries_.end()));
    }
    // Out of memory, the reply is simply not kept.
    try {
        entries_.push_front(Entry{key, folder, stamp, reply, size});
    } catch (const std::bad_alloc&) {
        return;
    }
    // If the map cannot take the key, the list entry is taken back, so the two still match. The
    // bytes are added only after both succeeded.
    try {
        byKey_.emplace(key, entries_.begin());
    } catch (const std::bad_alloc&) {
        entries_.pop_front();
        return;
    }
    bytes_ += size;
}

void ReplyCache::eraseLocked(Entries::iterator entry) {
    bytes_ -= entry->bytes;
    // The map goes first: the key it is given lives in the list entry, which the next line
    // destroys.
    byKey_.erase(entry->key);
    entries_.erase(entry);
}

size_t ReplyCache::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

size_t ReplyCache::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

uint64_t ReplyCache::hits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_;
}

}  // namespace tvxsearch
