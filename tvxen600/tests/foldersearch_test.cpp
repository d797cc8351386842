// Searching a folder without an index finds, ranks and marks what an indexed search would.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/indexjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::Server;

// What one search gave, copied out so that it outlives the job. Entries of names and hits with the
// same index belong to the same document.
struct Listing {
    std::vector<std::string> names;  // in result order
    std::vector<std::string> hits;
    std::vector<std::string> errors;
};

// Searches an index, a folder or both; an empty string leaves that source out. The result of
// Execute is not checked, as callers look at the collected errors instead.
Listing run(Server& server, const std::string& request, const std::string& indexes,
            const std::string& folder, const std::string& include = "",
            const std::string& exclude = "") {
    auto job = server.NewSearchJob();
    job->SetRequest(request);
    job->SetIndexesToSearch(indexes);
    job->SetDirToSearch(folder);
    job->SetIncludeFilters(include);
    job->SetExcludeFilters(exclude);
    job->Execute();
    Listing listing;
    auto results = job->Results();
    for (int i = 0; i < results->Count(); ++i) {
        // Selects the document that DocName and DocHits then describe, so it has to come first in
        // the loop.
        results->GetNthDoc(i);
        listing.names.push_back(results->DocName());
        listing.hits.push_back(results->DocHits());
    }
    for (int i = 0; i < job->Errors().Count(); ++i) {
        listing.errors.push_back(job->Errors().Item(i));
    }
    return listing;
}

// Each test gets its own folder, server and index, built from the same four files. The job has no
// filters, so the log file is indexed as well.
class FolderSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        docs = folder.Path("docs");
        folder.Write("docs/a.txt", "apple pie and apple tart with pear");
        folder.Write("docs/b.html",
                     "<html><title>Fruit</title><body><p>apple &amp; pear</p></body></html>");
        folder.Write("docs/sub/c.txt", "pear only, no other fruit");
        folder.Write("docs/skip.log", "apple in a log file");
        auto job = server.NewIndexJob();
        job->SetIndexPath(folder.Path("index"));
        job->SetActionCreate(true);
        job->SetActionAdd(true);
        job->SetToAddDir(docs);
        job->Execute();
    }
    // Declared before the server and so destroyed after it: the files outlast the server that uses
    // them.
    TempFolder folder;
    Server server;
    std::string docs;
};

TEST_F(FolderSearchTest, FindsWhatTheIndexedSearchFinds) {
    for (const std::string request :
         {"apple", "apple and pear", "pear not apple", "fruit", "\"apple pie\"", "pe*"}) {
        const Listing indexed = run(server, request, folder.Path("index"), "");
        const Listing direct = run(server, request, "", docs);
        // Two empty listings would also be equal, so the indexed search must find something first.
        EXPECT_FALSE(indexed.names.empty()) << request;
        // Compared as lists, so the ranking has to agree and not only the set of documents.
        EXPECT_EQ(direct.names, indexed.names) << request;
        EXPECT_EQ(direct.hits, indexed.hits) << request;
        EXPECT_TRUE(direct.errors.empty()) << request << ": " << direct.errors.front();
    }
}

TEST_F(FolderSearchTest, FiltersAndIndexesTogether) {
    const Listing filtered = run(server, "apple", "", docs, "*.txt *.html", "");
    EXPECT_EQ(filtered.names.size(), 2u);  // a.txt and b.html; not skip.log
    // An index and a folder are searched together; a document in both is listed from each.
    const Listing both = run(server, "fruit", folder.Path("index"), folder.Path("docs/sub"));
    // The index gives b.html, by its title, and c.txt; the subfolder gives c.txt again, which
    // makes three.
    EXPECT_EQ(both.names.size(), 3u);
}

TEST_F(FolderSearchTest, AMissingFolderIsAnErrorAndNothingIsLeftBehind) {
    const Listing missing = run(server, "apple", "", folder.Path("nowhere"));
    EXPECT_TRUE(missing.names.empty());
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].find("nowhere"), std::string::npos);

    // The temporary index goes when the search is done.
    const std::string tmp = folder.Path("tmp");
    std::filesystem::create_directories(tmp);
    // The variable holds for the whole process, so it is removed right after the search, before
    // any check.
    setenv("TMPDIR", tmp.c_str(), 1);
    const Listing found = run(server, "apple", "", docs);
    unsetenv("TMPDIR");
    // a.txt, b.html and skip.log hold the word; c.txt does not.
    EXPECT_EQ(found.names.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
