// Index databases kept open between searches: a later search sees what index jobs wrote since,
// a replaced folder is opened afresh, and the pool stays within its bounds.
#include <gtest/gtest.h>

#include <xapian.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "tvxen600/index/indexfolder.h"
#include "tvxen600/index/openindexes.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

namespace fs = std::filesystem;
using tvxengine::detail::IndexLease;
using tvxengine::detail::leaseIndexForReading;
using Names = std::set<std::string>;

// A Xapian database at `path` holding one document with each of `words`.
void writeIndex(const std::string& path, const std::vector<std::string>& words, int flags) {
    Xapian::WritableDatabase db(path, flags);
    for (const std::string& word : words) {
        Xapian::Document doc;
        doc.add_posting(word, 1);
        db.add_document(doc);
    }
    db.commit();
}

TEST(OpenIndexes, LeaseSeesCommitsMadeWhileItsDatabaseWaitedInThePool) {
    enginetest::TempFolder temp;
    const std::string index = temp.Path("index");
    writeIndex(index, {"alpha"}, Xapian::DB_CREATE);
    {
        const IndexLease lease = leaseIndexForReading(index);
        EXPECT_EQ(lease.Database().get_doccount(), 1u);
    }
    // A writer beside the pooled reader, as an index job adding files.
    writeIndex(index, {"beta", "gamma"}, Xapian::DB_OPEN);
    const IndexLease lease = leaseIndexForReading(index);
    EXPECT_EQ(lease.Database().get_doccount(), 3u);
    EXPECT_EQ(lease.Database().get_termfreq("gamma"), 1u);
}

TEST(OpenIndexes, ReplacedFolderIsOpenedAfresh) {
    enginetest::TempFolder temp;
    const std::string index = temp.Path("index");
    writeIndex(index, {"alpha", "beta"}, Xapian::DB_CREATE);
    { const IndexLease lease = leaseIndexForReading(index); }
    // As a compress does: a new copy is written beside the index and moved into its place.
    const std::string copy = tvxengine::detail::compactedCopyFolder(index);
    writeIndex(copy, {"delta"}, Xapian::DB_CREATE);
    fs::rename(index, tvxengine::detail::previousCopyFolder(index));
    {
        // Between the two moves the previous copy is read.
        const IndexLease lease = leaseIndexForReading(index);
        EXPECT_EQ(lease.Database().get_termfreq("beta"), 1u);
    }
    fs::rename(copy, index);
    fs::remove_all(tvxengine::detail::previousCopyFolder(index));
    const IndexLease lease = leaseIndexForReading(index);
    EXPECT_EQ(lease.Database().get_doccount(), 1u);
    EXPECT_EQ(lease.Database().get_termfreq("delta"), 1u);
    EXPECT_EQ(lease.Database().get_termfreq("beta"), 0u);
}

TEST(OpenIndexes, LeasesAtOnceAreSeparateAndThePoolKeepsFewOfThem) {
    enginetest::TempFolder temp;
    std::vector<std::string> indexes;
    for (int i = 0; i < 5; ++i) {
        indexes.push_back(temp.Path("index" + std::to_string(i)));
        writeIndex(indexes.back(), {"alpha"}, Xapian::DB_CREATE);
    }
    {
        std::vector<IndexLease> leases;
        for (int i = 0; i < 6; ++i) {
            leases.push_back(leaseIndexForReading(indexes[0]));
        }
        // Each lease has a database of its own: reading one leaves the others where they were.
        Xapian::PostingIterator a = leases[0].Database().postlist_begin("alpha");
        Xapian::PostingIterator b = leases[1].Database().postlist_begin("alpha");
        ++a;
        EXPECT_EQ(a, leases[0].Database().postlist_end("alpha"));
        EXPECT_EQ(*b, 1u);
    }
    EXPECT_EQ(tvxengine::detail::idleIndexCount(indexes[0]),
              tvxengine::detail::kIdleIndexesPerFolder);
    {
        std::vector<IndexLease> leases;
        for (int round = 0; round < 4; ++round) {
            for (const std::string& index : indexes) {
                leases.push_back(leaseIndexForReading(index));
            }
        }
    }
    EXPECT_EQ(tvxengine::detail::idleIndexCount(), tvxengine::detail::kIdleIndexesInAll);
    // The databases of a removed index are closed at the next give-back.
    for (const std::string& index : indexes) {
        fs::remove_all(index);
    }
    writeIndex(temp.Path("last"), {"alpha"}, Xapian::DB_CREATE);
    { const IndexLease lease = leaseIndexForReading(temp.Path("last")); }
    EXPECT_EQ(tvxengine::detail::idleIndexCount(), 1u);
}

TEST(OpenIndexes, MissingIndexFailsAsWithoutThePool) {
    enginetest::TempFolder temp;
    EXPECT_THROW(leaseIndexForReading(temp.Path("none")), Xapian::DatabaseOpeningError);
}

// Through the engine: searches of one index between index jobs that add to it, remove it and
// make it again, and compress it, each find what the index holds at that moment.
TEST(OpenIndexes, SearchesBetweenIndexJobsFindTheIndexAsItIsNow) {
    enginetest::TempFolder temp;
    tvxengine::Server server;
    const std::string index = temp.Path("index");
    temp.Write("docs/one.txt", "apple pear");
    ASSERT_EQ(enginetest::buildIndex(server, index, temp.Path("docs")), "");
    EXPECT_EQ(enginetest::search(server, "\"" + index + "\"", "apple").names, Names{"one.txt"});

    temp.Write("docs/two.txt", "apple plum");
    {
        auto job = server.NewIndexJob();
        job->SetIndexPath(index);
        job->SetActionAdd(true);
        job->SetToAddDir(temp.Path("docs"));
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    }
    EXPECT_EQ(enginetest::search(server, "\"" + index + "\"", "apple").names,
              (Names{"one.txt", "two.txt"}));

    {
        auto job = server.NewIndexJob();
        job->SetIndexPath(index);
        job->SetActionCompress(true);
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    }
    EXPECT_EQ(enginetest::search(server, "\"" + index + "\"", "plum").names, Names{"two.txt"});

    temp.Write("other/three.txt", "apple cherry");
    fs::remove_all(index);
    ASSERT_EQ(enginetest::buildIndex(server, index, temp.Path("other")), "");
    const enginetest::Found found = enginetest::search(server, "\"" + index + "\"", "apple");
    EXPECT_EQ(found.names, Names{"three.txt"}) << found.error;
}

}  // namespace
