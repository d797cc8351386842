// Databases of local indexes kept open between the searches of one process, so that a search
// does not pay for opening an index and finds Xapian's block cache of the last one warm.
//
// A Xapian::Database must not be used by two threads at once: a search takes one out of the
// pool (an IndexLease) and gives it back when the lease ends. Each database is brought up to
// the index's latest commit (reopen) when taken out, so a search sees what an index job wrote
// since. A folder that was replaced as a whole (a compress moves a new copy into its place, an
// index job may remove and make it again) is told apart by its modification time; its pooled
// databases are dropped. Indexes served over tcp:// are opened for each search, as are those
// that cannot be looked at (they fail to open as they would without the pool).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <xapian.h>

namespace tvxengine::detail {

class IndexLease {
public:
    IndexLease() = default;
    IndexLease(IndexLease&& other) noexcept;
    IndexLease& operator=(IndexLease&& other) noexcept;
    IndexLease(const IndexLease&) = delete;
    IndexLease& operator=(const IndexLease&) = delete;
    // Gives the database back to the pool.
    ~IndexLease();

    const Xapian::Database& Database() const { return db_; }

private:
    friend IndexLease leaseIndexForReading(const std::string& index);
    void GiveBack();

    Xapian::Database db_;
    std::string folder_;  // empty: not pooled
    std::filesystem::file_time_type stamp_{};
};

// Opens the index `index` for reading as openIndexForReading does, taking a database of a local
// index from the pool when one is there. Throws Xapian::Error as openIndexForReading does.
IndexLease leaseIndexForReading(const std::string& index);

// How many databases of the index `index` (of all indexes when "") wait in the pool now.
size_t idleIndexCount(const std::string& index = std::string());

// The most databases the pool keeps of one index folder, and of all folders.
inline constexpr size_t kIdleIndexesPerFolder = 4;
inline constexpr size_t kIdleIndexesInAll = 16;

}  // namespace tvxengine::detail
