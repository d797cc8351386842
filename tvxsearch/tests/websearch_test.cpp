// The web search server's answers (WebSearch) on real indexes built by the program's own
// index builder: a repeated search comes from the reply cache, a change of the index is seen by
// the next request, and what may not be kept is not.
#include "tvxsearch/websearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/tempfolder.h"
#include "tvxsearch/collection.h"
#include "tvxsearch/indexroot.h"

namespace tvxsearch {
namespace {

namespace fs = std::filesystem;

// Builds or brings up to date the index INDEX of the folder DOCS, both below `folder`.
void buildIndex(const testsupport::TempFolder& folder, const std::string& index,
                const std::string& docs) {
    ASSERT_EQ(buildCollectionIndex((folder / index).string(), (folder / docs).string(), "", ""),
              "");
}

class WebSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("docs/apple.txt", "apple pie with apples and cream");
        folder.write("docs/pear.txt", "pear tart and more pears");
        buildIndex(folder, "root/idx", "docs");
        settings.indexRoot = (folder / "root").string();
        settings.scriptName = "/";
    }

    static Reply get(
        WebSearch& search, const std::string& target,
        const std::function<bool()>& gone = [] { return false; }) {
        return search.answer("GET", target, "", "", gone);
    }

    testsupport::TempFolder folder{"tvxsearch-websearch"};
    ServiceSettings settings;
    const std::string cream = "/?index=idx&returnXml=Yes&request=cream";
};

TEST_F(WebSearchTest, ARepeatedSearchComesFromTheCache) {
    WebSearch search(settings);
    const Reply first = get(search, cream);
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("count=\"1\""), std::string::npos) << first.body;
    EXPECT_EQ(search.cache().hits(), 0u);

    const Reply again = get(search, cream);
    EXPECT_EQ(search.cache().hits(), 1u);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.contentType, first.contentType);
    EXPECT_EQ(again.body, first.body);

    // Another form (another word, the HTML page, other options) is searched.
    for (const std::string other :
         {"/?index=idx&returnXml=Yes&request=pear", "/?index=idx&request=cream",
          "/?index=idx&returnXml=Yes&request=cream&count=1"}) {
        SCOPED_TRACE(other);
        const Reply reply = get(search, other);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(search.cache().hits(), 1u);
    }
    EXPECT_NE(get(search, "/?index=idx&returnXml=Yes&request=pear").body.find("pear.txt"),
              std::string::npos);
    EXPECT_EQ(search.cache().hits(), 2u);
}

// The same request after a change of its index gets the new answer.
struct IndexChange {
    const char* name;
    std::function<void(const testsupport::TempFolder&)> change;
    const char* found;      // a document the search finds only after the change
    const char* countText;  // the count after the change
};

void PrintTo(const IndexChange& change, std::ostream* out) {
    *out << change.name;
}

class WebSearchIndexChangeTest : public WebSearchTest,
                                 public ::testing::WithParamInterface<IndexChange> {};

TEST_P(WebSearchIndexChangeTest, TheNextRequestGetsTheNewAnswer) {
    WebSearch search(settings);
    const Reply before = get(search, cream);
    ASSERT_NE(before.body.find("count=\"1\""), std::string::npos) << before.body;
    ASSERT_EQ(get(search, cream).body, before.body);
    ASSERT_EQ(search.cache().hits(), 1u);

    GetParam().change(folder);
    const Reply after = get(search, cream);
    EXPECT_EQ(after.status, 200);
    EXPECT_NE(after.body.find(GetParam().countText), std::string::npos) << after.body;
    EXPECT_NE(after.body.find(GetParam().found), std::string::npos) << after.body;
    EXPECT_EQ(search.cache().hits(), 1u) << "the reply of the old index was given";
    EXPECT_EQ(search.cache().entries(), 1u) << "the old index's reply stayed beside the new one";
    // ... and that new answer is kept in turn.
    EXPECT_EQ(get(search, cream).body, after.body);
    EXPECT_EQ(search.cache().hits(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WebSearchIndexChangeTest,
    ::testing::Values(IndexChange{"a document added and the index brought up to date",
                                  [](const testsupport::TempFolder& f) {
                                      f.write("docs/cake.txt", "cake with cream and cream");
                                      buildIndex(f, "root/idx", "docs");
                                  },
                                  "cake.txt", "count=\"2\""},
                      IndexChange{"the index made anew from other documents",
                                  [](const testsupport::TempFolder& f) {
                                      f.write("other/scone.txt", "scone and cream");
                                      fs::remove_all(f / "root/idx");
                                      buildIndex(f, "root/idx", "other");
                                  },
                                  "scone.txt", "count=\"1\""},
                      IndexChange{"the index replaced by another one moved into its place",
                                  [](const testsupport::TempFolder& f) {
                                      f.write("other/scone.txt", "scone and cream");
                                      f.write("other/tea.txt", "tea with cream");
                                      buildIndex(f, "root/next", "other");
                                      fs::rename(f / "root/idx", f / "root/old");
                                      fs::rename(f / "root/next", f / "root/idx");
                                  },
                                  "tea.txt", "count=\"2\""}));

// The index a name stands for is looked up for each request: a name that now leads out of the
// root is refused, though its reply was kept.
TEST_F(WebSearchTest, AKeptReplyDoesNotOutliveItsIndexName) {
    folder.write("outside/docs/apple.txt", "apple and cream kept outside");
    buildIndex(folder, "outside/idx", "outside/docs");
    WebSearch search(settings);
    ASSERT_EQ(get(search, cream).status, 200);
    fs::rename(folder / "root/idx", folder / "root/was");
    fs::create_directory_symlink(folder / "outside/idx", folder / "root/idx");
    const Reply reply = get(search, cream);
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body.find("apple.txt"), std::string::npos) << reply.body;
    EXPECT_EQ(search.cache().hits(), 0u);
}

// What is not kept: a search stopped because its client went (its partial answer), a search
// with an error, a missing index, and a document shown with its hits (cmd=view).
TEST_F(WebSearchTest, KeepsOnlyTheResultsOfWholeSearches) {
    WebSearch search(settings);
    const Reply stopped = get(search, cream, [] { return true; });
    EXPECT_NE(stopped.body.find("count=\"0\""), std::string::npos) << stopped.body;
    const Reply awaited = get(search, cream);
    EXPECT_NE(awaited.body.find("count=\"1\""), std::string::npos)
        << "the stopped search's answer was kept: " << awaited.body;

    const std::string document = (folder / "docs/apple.txt").string();
    for (const std::string& target :
         {"/?index=idx&returnXml=Yes&request=" + std::string("apple%20and%20("),
          std::string("/?index=none&returnXml=Yes&request=cream"),
          "/?index=idx&cmd=view&request=cream&doc=" + document}) {
        SCOPED_TRACE(target);
        const size_t kept = search.cache().entries();
        const Reply first = get(search, target);
        const Reply second = get(search, target);
        EXPECT_EQ(second.body, first.body);
        EXPECT_EQ(search.cache().entries(), kept);
    }
    EXPECT_EQ(search.cache().hits(), 0u);
}

TEST_F(WebSearchTest, KeepsAtMostItsBoundOfReplies) {
    WebSearch search(settings, 2, 1024 * 1024);
    for (const char* word : {"cream", "pear", "apple"}) {
        get(search, std::string("/?index=idx&returnXml=Yes&request=") + word);
    }
    EXPECT_EQ(search.cache().entries(), 2u);
    get(search, cream);  // the first one went
    EXPECT_EQ(search.cache().hits(), 0u);
    get(search, "/?index=idx&returnXml=Yes&request=apple");
    EXPECT_EQ(search.cache().hits(), 1u);
}

// The server's worker threads share one WebSearch: each gets the answer to its own request.
TEST_F(WebSearchTest, AnswersSeveralThreadsAtOnce) {
    WebSearch search(settings, 4, 1024 * 1024);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cream", "apple.txt"}, {"pear", "pear.txt"}, {"tart", "pear.txt"},
        {"pie", "apple.txt"},   {"more", "pear.txt"}, {"apples", "apple.txt"}};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                const auto& [word, file] = cases[static_cast<size_t>(t + i) % cases.size()];
                const Reply reply = get(search, "/?index=idx&returnXml=Yes&request=" + word);
                if (reply.status != 200 || reply.body.find(file) == std::string::npos ||
                    reply.body.find("count=\"1\"") == std::string::npos) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(search.cache().hits(), 0u);
}

// The stamp that tells an index's versions apart: the same while nothing changes, another
// after each change, none where there is no index.
TEST_F(WebSearchTest, TheIndexStampFollowsEachChange) {
    const std::string index = (folder / "root/idx").string();
    const std::string first = indexStamp(index);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(indexStamp(index), first);
    EXPECT_EQ(indexStamp(index + "/"), first);

    // Two quick updates, each a commit of its own.
    folder.write("docs/one.txt", "one more");
    buildIndex(folder, "root/idx", "docs");
    const std::string second = indexStamp(index);
    folder.write("docs/two.txt", "two more");
    buildIndex(folder, "root/idx", "docs");
    const std::string third = indexStamp(index);
    EXPECT_NE(second, first);
    EXPECT_NE(third, second);

    // A compress cut between its two moves: the previous copy is the index read.
    fs::rename(index, index + ".compact-old");
    const std::string aside = indexStamp(index);
    EXPECT_FALSE(aside.empty());
    EXPECT_NE(aside, third);

    fs::create_directories(folder / "root/empty");
    EXPECT_EQ(indexStamp((folder / "root/empty").string()), "");
    EXPECT_EQ(indexStamp((folder / "root/missing").string()), "");
}

}  // namespace
}  // namespace tvxsearch
