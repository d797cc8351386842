// A compress cut short at each of its instants, as a kill would cut it, and what the next
// search, verify, add and compress find there.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"
#include "tvxen600/index/indexrun.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

namespace fs = std::filesystem;
using tvxengine::detail::CompressStep;
using Names = std::set<std::string>;

// Thrown by the step observer to end a compress in mid-work. It carries no data, as the instant is
// known to whoever set the observer.
struct CutShort {};

// The names also become part of the test names, where GoogleTest accepts no blanks or punctuation.
const char* stepName(CompressStep step) {
    switch (step) {
        case CompressStep::kCopied:
            return "CopyWritten";
        case CompressStep::kMovedAside:
            return "BetweenTheMoves";
        case CompressStep::kReplaced:
            return "CopyInPlace";
    }
    return "Unknown";
}

}  // namespace

namespace tvxengine::detail {
// Found by argument-dependent lookup for readable test parameters.
void PrintTo(CompressStep step, std::ostream* out) {
    *out << stepName(step);
}
}  // namespace tvxengine::detail

namespace {

// Gives each test a fresh index of three documents. The index lies beside docs in one temporary
// folder, so whatever a cut compress leaves next to the index shows up in Entries().
class CompressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("docs/a.txt", "apple orchard");
        folder.write("docs/b.txt", "banana boat");
        folder.write("docs/c.txt", "cherry pie");
        ASSERT_TRUE(Job(true, true, false)->Execute());
    }
    // The observer is set through a free function and belongs to no server, so it would outlive
    // the fixture. Clearing it here also covers a test that ended before CutCompress could do so,
    // which would otherwise cut compresses in later tests.
    void TearDown() override { tvxengine::detail::observeCompressSteps(nullptr); }

    // Prepares a job without running it, so a test can still read DocsIndexed() and Errors() from
    // the job after Execute.
    std::unique_ptr<tvxengine::IndexJob> Job(bool create, bool add, bool compress,
                                             bool verify = false) {
        auto job = server.NewIndexJob();
        job->SetIndexPath(Index());
        job->SetToAddDir((folder / "docs").string());
        job->SetActionCreate(create);
        job->SetActionAdd(add);
        job->SetActionCompress(compress);
        job->SetActionVerify(verify);
        return job;
    }

    // Runs a compress that stops at instant `cut` and leaves its folders as they are there.
    void CutCompress(CompressStep cut) {
        tvxengine::detail::observeCompressSteps([cut](CompressStep step) {
            if (step == cut) {
                throw CutShort{};
            }
        });
        auto job = Job(false, false, true);
        // The result is ignored on purpose: what counts is the state of the folders, which the
        // tests examine next.
        job->Execute();
        tvxengine::detail::observeCompressSteps(nullptr);
    }

    std::string Index() const { return (folder / "index").string(); }

    // Lists the top level alone. A finished job leaves docs and index there; any further name is a
    // leftover of a compress.
    Names Entries() const {
        Names names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // A search error is recorded as a test failure but the names are still returned, so the
    // caller's comparison runs too.
    Names Found(const std::string& request) {
        const enginetest::Found found = enginetest::search(server, Index(), request);
        EXPECT_EQ(found.error, "") << request;
        return found.names;
    }

    testsupport::TempFolder folder{"tvxen600-compress"};
    tvxengine::Server server;
};

class CompressCutTest : public CompressFixture,
                        public ::testing::WithParamInterface<CompressStep> {};

TEST_P(CompressCutTest, SearchAndVerifyFindTheIndexAndChangeNothing) {
    CutCompress(GetParam());
    // Taken before the search, so that the comparison at the end covers both readers, the search
    // and the verify.
    const Names left = Entries();
    EXPECT_EQ(Found("apple or banana or cherry"), (Names{"a.txt", "b.txt", "c.txt"}));
    auto verify = Job(false, false, false, true);
    EXPECT_TRUE(verify->Execute()) << verify->Errors().Text();
    EXPECT_EQ(Entries(), left) << "a reader may not write where the index lies";
}

TEST_P(CompressCutTest, AddRecoversTheIndexInsteadOfStartingAnEmptyOne) {
    CutCompress(GetParam());
    folder.write("docs/d.txt", "date palm");
    auto add = Job(false, true, false);
    EXPECT_TRUE(add->Execute()) << add->Errors().Text();
    // The count is the three files of SetUp plus d.txt.
    EXPECT_EQ(add->DocsIndexed(), 4);
    EXPECT_EQ(Found("apple or banana or cherry or date"),
              (Names{"a.txt", "b.txt", "c.txt", "d.txt"}));
    // Recovery has to tidy up as well: neither the copy nor the index moved aside may remain
    // beside the folder.
    EXPECT_EQ(Entries(), (Names{"docs", "index"}));
}

TEST_P(CompressCutTest, NextCompressKeepsEveryDocument) {
    CutCompress(GetParam());
    // Compress and verify are asked for in one job, so success also means that the verify found no
    // fault.
    auto compress = Job(false, false, true, true);
    EXPECT_TRUE(compress->Execute()) << compress->Errors().Text();
    EXPECT_EQ(Found("apple or banana or cherry"), (Names{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Entries(), (Names{"docs", "index"}));
}

INSTANTIATE_TEST_SUITE_P(EveryInstant, CompressCutTest,
                         ::testing::Values(CompressStep::kCopied, CompressStep::kMovedAside,
                                           CompressStep::kReplaced),
                         [](const auto& testCase) {
                             return std::string(stepName(testCase.param));
                         });

using CompressFolderTest = CompressFixture;

// Between the moves someone made the index folder again and put a file in it: the job says
// where the index is instead of building a new one over it.
TEST_F(CompressFolderTest, AFolderHoldingOtherFilesIsNotBuiltOver) {
    CutCompress(CompressStep::kMovedAside);
    // At this instant the index has been moved away from its own name, so this write makes a new
    // index folder that holds nothing but the note.
    folder.write("index/notes.txt", "mine");

    auto add = Job(false, true, false);
    EXPECT_FALSE(add->Execute());
    // The message has to name the folder where the index now lies, so that the user can put it
    // back.
    EXPECT_NE(add->Errors().Text().find("index.compact-old"), std::string::npos)
        << add->Errors().Text();
    EXPECT_EQ(folder.read("index/notes.txt"), "mine");
    // A search under the usual path still finds the document, although the folder of that name
    // holds just the note.
    EXPECT_EQ(Found("apple"), Names{"a.txt"});
}

// Appending a suffix to "index/" would name something inside the index folder instead of a
// sibling. The job is set up by hand because Job() sets the path without the separator.
TEST_F(CompressFolderTest, APathEndingInASeparatorIsCompressedBesideItself) {
    auto job = server.NewIndexJob();
    job->SetIndexPath(Index() + "/");
    job->SetActionCompress(true);
    EXPECT_TRUE(job->Execute()) << job->Errors().Text();
    EXPECT_EQ(Entries(), (Names{"docs", "index"}));
    EXPECT_EQ(Found("cherry"), Names{"c.txt"});
}

}  // namespace
