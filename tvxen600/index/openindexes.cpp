#include "tvxen600/index/openindexes.h"

#include <cstdint>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tvxen600/index/indexfolder.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

struct IdleIndex {
    Xapian::Database db;
    fs::file_time_type stamp;
    uint64_t returned = 0;  // when it came back, in give-backs
};

class IndexPool {
public:
    // Moves a database of `folder` as it is at `stamp` into `db`; false when there is none.
    bool Take(const std::string& folder, fs::file_time_type stamp, Xapian::Database& db) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = idle_.find(folder);
        if (found == idle_.end()) {
            return false;
        }
        std::vector<IdleIndex>& list = found->second;
        // Databases of a folder that has been replaced since are of no further use.
        std::erase_if(list, [&](const IdleIndex& idle) { return idle.stamp != stamp; });
        bool taken = false;
        if (!list.empty()) {
            db = std::move(list.back().db);
            list.pop_back();
            taken = true;
        }
        if (list.empty()) {
            idle_.erase(found);
        }
        return taken;
    }

    void GiveBack(const std::string& folder, fs::file_time_type stamp, Xapian::Database db) {
        std::lock_guard<std::mutex> lock(mutex_);
        DropReplacedLocked(folder);
        std::vector<IdleIndex>& list = idle_[folder];
        std::erase_if(list, [&](const IdleIndex& idle) { return idle.stamp != stamp; });
        if (list.size() >= kIdleIndexesPerFolder) {
            return;
        }
        list.push_back(IdleIndex{std::move(db), stamp, ++returned_});
        // Over the bound of all folders, the database given back longest ago goes.
        while (CountLocked() > kIdleIndexesInAll) {
            auto oldestFolder = idle_.end();
            size_t oldestAt = 0;
            for (auto it = idle_.begin(); it != idle_.end(); ++it) {
                for (size_t i = 0; i < it->second.size(); ++i) {
                    if (oldestFolder == idle_.end() ||
                        it->second[i].returned < oldestFolder->second[oldestAt].returned) {
                        oldestFolder = it;
                        oldestAt = i;
                    }
                }
            }
            oldestFolder->second.erase(oldestFolder->second.begin() +
                                       static_cast<std::ptrdiff_t>(oldestAt));
            if (oldestFolder->second.empty()) {
                idle_.erase(oldestFolder);
            }
        }
    }

    size_t Count(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (folder.empty()) {
            return CountLocked();
        }
        const auto found = idle_.find(folder);
        return found != idle_.end() ? found->second.size() : 0;
    }

private:
    // Closes the databases of folders other than `but` that were removed or replaced, so that
    // their files do not stay on the disk while nobody searches them.
    void DropReplacedLocked(const std::string& but) {
        for (auto it = idle_.begin(); it != idle_.end();) {
            std::error_code ec;
            const fs::file_time_type now = fs::last_write_time(it->first, ec);
            if (it->first != but) {
                std::erase_if(it->second,
                              [&](const IdleIndex& idle) { return ec || idle.stamp != now; });
            }
            it = it->second.empty() ? idle_.erase(it) : std::next(it);
        }
    }

    size_t CountLocked() const {
        size_t count = 0;
        for (const auto& [folder, list] : idle_) {
            count += list.size();
        }
        return count;
    }

    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<IdleIndex>> idle_;
    uint64_t returned_ = 0;
};

// Lives as long as the process: searches may end while static objects are destroyed.
IndexPool& pool() {
    static IndexPool& shared = *new IndexPool;
    return shared;
}

}  // namespace

IndexLease::IndexLease(IndexLease&& other) noexcept
    : db_(std::move(other.db_)), folder_(std::move(other.folder_)), stamp_(other.stamp_) {
    other.folder_.clear();
}

IndexLease& IndexLease::operator=(IndexLease&& other) noexcept {
    if (this != &other) {
        GiveBack();
        db_ = std::move(other.db_);
        folder_ = std::move(other.folder_);
        stamp_ = other.stamp_;
        other.folder_.clear();
    }
    return *this;
}

IndexLease::~IndexLease() {
    GiveBack();
}

void IndexLease::GiveBack() {
    if (folder_.empty()) {
        return;
    }
    try {
        pool().GiveBack(folder_, stamp_, std::move(db_));
    } catch (...) {
        // Out of memory for the pool's list: the database is closed instead.
    }
    folder_.clear();
}

IndexLease leaseIndexForReading(const std::string& index) {
    IndexLease lease;
    if (isRemoteIndex(index)) {
        lease.db_ = openIndexForReading(index);
        return lease;
    }
    const std::string folder = readableIndexFolder(index);
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(folder, ec);
    if (ec || !holdsIndex(folder)) {
        lease.db_ = openIndexForReading(index);  // fails as it always did, or a stub file
        return lease;
    }
    Xapian::Database db;
    bool reused = pool().Take(folder, stamp, db);
    if (reused) {
        try {
            db.reopen();
        } catch (const Xapian::Error&) {
            reused = false;  // opened afresh below, which reports what is wrong
        }
    }
    lease.db_ = reused ? std::move(db) : Xapian::Database(folder);
    lease.folder_ = folder;
    lease.stamp_ = stamp;
    return lease;
}

size_t idleIndexCount(const std::string& index) {
    return pool().Count(index.empty() ? index : readableIndexFolder(index));
}

}  // namespace tvxengine::detail
