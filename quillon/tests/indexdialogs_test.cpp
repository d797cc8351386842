// The index and merge dialogs' decisions on real indexes: saved fields, the jobs they make,
// progress and outcome of a run, both ways of stopping one, and the runs that must not start or
// must not keep their work because an index would be replaced by an unfinished one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "engine/searchjob.h"
#include "engine/server.h"
#include "quillon/indexdialogfields.h"
#include "quillon/indexjobrunner.h"
#include "samplekit/demosettings.h"
#include "testsupport/tempfolder.h"

namespace quillon {
namespace {

// Each test gets a folder of its own for documents, indexes and settings, so tests may create,
// replace or halt indexes without touching one another's.
class IndexDialogsTest : public ::testing::Test {
protected:
    // Must run before a dialog's fields are loaded or saved, so that settings are read from and
    // written to the test's folder. A derived fixture with its own SetUp has to call this one.
    void SetUp() override { ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1); }
    void TearDown() override { ::unsetenv("TOLVENIX_REGISTRY_DIR"); }

    // Polls until the job ended, as the dialog's timer does; the last poll's progress.
    static IndexProgress RunToEnd(IndexJobRunner& runner) {
        IndexProgress progress;
        // Bounded, so that a job that never ends fails the check below instead of hanging the run.
        for (int i = 0; i < 2000 && !progress.done; ++i)
            progress = runner.Poll(50);
        EXPECT_TRUE(progress.done);
        // Once a poll has said done, the runner is free again, and a test may start its next job
        // on the same runner.
        EXPECT_FALSE(runner.Busy());
        return progress;
    }

    // Documents found for `request` in `index`.
    long long Found(const std::string& index, const std::string& request) {
        auto job = engine_.NewSearchJob();
        job->SetRequest(request);
        job->SetIndexesToSearch(index);
        // Runs the search to its end in this call. An index that cannot be searched fails the test
        // here, so a count of 0 really means that no document matched.
        EXPECT_TRUE(job->Execute()) << job->Errors().Text();
        return job->FileCount();
    }

    IndexDialogFields Fields(const std::string& index, const std::string& docs) {
        IndexDialogFields fields;
        fields.indexPath = (folder_ / index).string();
        fields.dirToIndex = (folder_ / docs).string();
        fields.excludeFilters = "*.exe *.dll";
        fields.create = false;  // each test says when it creates
        return fields;
    }

    testsupport::TempFolder folder_{"quillon-index"};
    tvxengine::Server engine_;
};

TEST_F(IndexDialogsTest, FirstStartLeavesCreateUncheckedAndExcludesPrograms) {
    // Nothing has been saved in this test's store yet, so these are the defaults.
    const IndexDialogFields fields = IndexDialogFields::Load();
    EXPECT_FALSE(fields.create);
    EXPECT_TRUE(fields.add);
    EXPECT_EQ(fields.indexPath, "");
    EXPECT_EQ(fields.excludeFilters, "*.exe *.dll");
    const MergeDialogFields merge = MergeDialogFields::Load();
    EXPECT_EQ(merge.targetIndexPath, "");
    EXPECT_FALSE(merge.clearTarget);
}

TEST_F(IndexDialogsTest, SavedFieldsComeBackAndTheIndexBecomesTheOneToSearch) {
    IndexDialogFields fields = Fields("index", "docs");
    fields.includeFilters = "*.txt";
    // An emptied filter must come back empty and not turn into the default "*.exe *.dll", so a
    // stored empty value has to differ from a setting that was never stored.
    fields.excludeFilters = "";
    fields.create = true;
    fields.Save();
    const IndexDialogFields loaded = IndexDialogFields::Load();
    EXPECT_EQ(loaded.indexPath, fields.indexPath);
    EXPECT_EQ(loaded.dirToIndex, fields.dirToIndex);
    EXPECT_EQ(loaded.includeFilters, "*.txt");
    EXPECT_EQ(loaded.excludeFilters, "");
    EXPECT_TRUE(loaded.create);
    // Save writes the index path a second time, under the setting that holds the indexes to
    // search.
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings",
                                                  "IndexesToSearch", ""),
              fields.indexPath);
    EXPECT_EQ(
        samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", "CreateIndex", ""),
        "1");

    MergeDialogFields merge;
    merge.targetIndexPath = "/t";
    // Only the second box is filled, which shows that the paths keep their boxes and do not move
    // up.
    merge.mergePaths[1] = "/b";
    merge.clearTarget = true;
    merge.Save();
    const MergeDialogFields mergeLoaded = MergeDialogFields::Load();
    EXPECT_EQ(mergeLoaded.targetIndexPath, "/t");
    EXPECT_EQ(mergeLoaded.mergePaths[1], "/b");
    EXPECT_TRUE(mergeLoaded.clearTarget);
}

TEST(IndexesToMergeTest, QuotedPathsAfterASpaceExceptTheFirstBox) {
    auto list = [](const char* a, const char* b, const char* c) {
        MergeDialogFields fields;
        fields.mergePaths[0] = a;
        fields.mergePaths[1] = b;
        fields.mergePaths[2] = c;
        return fields.IndexesToMerge();
    };
    EXPECT_EQ(list("/a", "/b", "/c"), "\"/a\" \"/b\" \"/c\"");
    EXPECT_EQ(list("/a", "", "/c"), "\"/a\" \"/c\"");
    // The space belongs to each filled box after the first and does not depend on what stands
    // before it. With only the third box filled, the list therefore starts with a space; an empty
    // box adds neither quotes nor a space.
    EXPECT_EQ(list("", "", "/c"), " \"/c\"");
    EXPECT_EQ(list("", "", ""), "");
}

TEST(IndexStatusTextTest, EachStepHasItsText) {
    EXPECT_EQ(IndexStatusText(1, "", "", ""), "Opening index");
    EXPECT_EQ(IndexStatusText(2, "", "", ""), "Creating index");
    EXPECT_EQ(IndexStatusText(3, "", "", ""), "Checking files");
    // Only steps 4 and 5 use the file name, folder and type; the other steps have fixed texts.
    EXPECT_EQ(IndexStatusText(4, "a.txt", "/docs", "Text"), "a.txt in /docs (Text)");
    EXPECT_EQ(IndexStatusText(5, "a.txt", "/docs", "Text"),
              "a.txt in /docs (Text) (storing words)");
    EXPECT_EQ(IndexStatusText(6, "", "", ""), "Merging words into index");
    EXPECT_EQ(IndexStatusText(7, "", "", ""), "Compressing index");
    EXPECT_EQ(IndexStatusText(8, "", "", ""), "Indexing Complete");
    EXPECT_EQ(IndexStatusText(9, "", "", ""), "Verifying Index");
    EXPECT_EQ(IndexStatusText(10, "", "", ""), "Merging indexes");
    // Numbers outside 1 to 10 give an empty text even when a file is named.
    EXPECT_EQ(IndexStatusText(0, "x", "y", "z"), "");
    EXPECT_EQ(IndexStatusText(11, "x", "y", "z"), "");
}

TEST_F(IndexDialogsTest, IndexBuildsAddsCompressesAndVerifiesWithCounters) {
    folder_.write("docs/a.txt", "alpha beta gamma");
    folder_.write("docs/b.txt", "beta delta");
    // Holds "beta" too, so the counts of 2 below prove that the exclude filter kept it out.
    folder_.write("docs/skip.exe", "beta binary");
    IndexDialogFields fields = Fields("index", "docs");
    fields.create = true;
    IndexJobRunner runner;
    runner.Start(fields.MakeJob(engine_));
    EXPECT_TRUE(runner.Busy());
    IndexProgress progress = RunToEnd(runner);
    EXPECT_EQ(progress.status, "Indexing Complete");
    EXPECT_EQ(progress.percentDone, 100);
    EXPECT_EQ(progress.docsIndexed, 2);
    // Counts every occurrence, not distinct words: three in a.txt and two in b.txt make 5,
    // although "beta" is in both.
    EXPECT_EQ(progress.wordsInIndex, 5);
    EXPECT_EQ(Found(fields.indexPath, "beta"), 2);

    // Adding to it, compressed and verified.
    folder_.write("docs/c.txt", "epsilon beta");
    // With create off, the job works on the index already there. All three files are in the folder
    // now, and finding "beta" in exactly 3 documents shows that the first two were not stored
    // twice.
    fields.create = false;
    fields.compress = true;
    fields.verify = true;
    runner.Start(fields.MakeJob(engine_));
    progress = RunToEnd(runner);
    EXPECT_EQ(progress.status, "Indexing Complete");
    EXPECT_EQ(progress.docsIndexed, 3);
    EXPECT_EQ(Found(fields.indexPath, "beta"), 3);
}

TEST_F(IndexDialogsTest, EngineErrorsFollowTheOutcomeEachAfterASpace) {
    IndexDialogFields fields = Fields("index", "no-such-folder");
    fields.create = true;
    IndexJobRunner runner;
    runner.Start(fields.MakeJob(engine_));
    const IndexProgress progress = RunToEnd(runner);
    // A folder that does not exist does not keep the runner from running the job, and the outcome
    // still begins with the completion text. The error's wording is the engine's, so the test only
    // requires that something follows the space.
    EXPECT_EQ(progress.status.rfind("Indexing Complete ", 0), 0u) << progress.status;
    EXPECT_GT(progress.status.size(), std::string("Indexing Complete ").size());
}

// Halting can only be tested while a job is still running. The 3000 files give it enough work that
// a stop requested right after the start comes in time.
class StopTest : public IndexDialogsTest {
protected:
    // An index of one document, and a folder of many more to add to it.
    void SetUp() override {
        // Sets the settings folder, which this override would otherwise leave out.
        IndexDialogsTest::SetUp();
        folder_.write("first/one.txt", "original words");
        IndexDialogFields fields = Fields("index", "first");
        fields.create = true;
        IndexJobRunner runner;
        runner.Start(fields.MakeJob(engine_));
        ASSERT_EQ(RunToEnd(runner).status, "Indexing Complete");
        for (int i = 0; i < 3000; ++i)
            folder_.write("more/doc" + std::to_string(i) + ".txt",
                          "added words number " + std::to_string(i) + " zebra");
    }
};

TEST_F(StopTest, StopImmediatelyLeavesTheIndexAsItWasAndWinsOverStop) {
    IndexJobRunner runner;
    runner.Start(Fields("index", "more").MakeJob(engine_));
    // The milder request comes first on purpose: the immediate one must still take effect after
    // it.
    runner.RequestStop();
    runner.RequestStopImmediately();
    const IndexProgress progress = RunToEnd(runner);
    EXPECT_EQ(progress.status, "Indexing halted, index not updated");
    EXPECT_EQ(Found((folder_ / "index").string(), "zebra"), 0);
    EXPECT_EQ(Found((folder_ / "index").string(), "original"), 1);
}

TEST_F(StopTest, StopKeepsTheWorkDone) {
    IndexJobRunner runner;
    runner.Start(Fields("index", "more").MakeJob(engine_));
    runner.RequestStop();
    const IndexProgress progress = RunToEnd(runner);
    EXPECT_EQ(progress.status, "Indexing halted, index partially updated");
    EXPECT_EQ(Found((folder_ / "index").string(), "original"), 1);
    // How many files were stored before the stop depends on timing and may be none, so only the
    // upper limit is checked.
    EXPECT_LT(Found((folder_ / "index").string(), "zebra"), 3000);
}

TEST_F(StopTest, EitherStopOfARunThatMakesTheIndexAnewLeavesItAsItWas) {
    // With create on, keeping partial work would mean losing the old document. An ordinary stop
    // must therefore end like an immediate one, with the status "index not updated" and not
    // "partially updated".
    for (const bool immediately : {false, true}) {
        IndexDialogFields fields = Fields("index", "more");
        fields.create = true;
        IndexJobRunner runner;
        runner.Start(fields.MakeJob(engine_));
        if (immediately)
            runner.RequestStopImmediately();
        else
            runner.RequestStop();
        const IndexProgress progress = RunToEnd(runner);
        EXPECT_EQ(progress.status, "Indexing halted, index not updated") << immediately;
        EXPECT_EQ(Found((folder_ / "index").string(), "original"), 1) << immediately;
        EXPECT_EQ(Found((folder_ / "index").string(), "zebra"), 0) << immediately;
    }
}

TEST_F(IndexDialogsTest, MakingAnIndexAnewNeedsAFolderItCanRead) {
    folder_.write("docs/a.txt", "alpha");
    folder_.write("a-file.txt", "not a folder");
    IndexDialogFields fields = Fields("index", "docs");
    fields.create = true;
    // No index lies at the path yet, so there is nothing to lose, and even the folder that does
    // not exist, tried next, is accepted.
    EXPECT_EQ(fields.StartProblem(), "") << "a new index may start from anything";
    fields.dirToIndex = (folder_ / "missing").string();
    EXPECT_EQ(fields.StartProblem(), "");
    IndexJobRunner runner;
    fields.dirToIndex = (folder_ / "docs").string();
    // From here on an index exists at the path, and the same fields are judged differently.
    runner.Start(fields.MakeJob(engine_));
    ASSERT_EQ(RunToEnd(runner).status, "Indexing Complete");

    // Over the index now there.
    const std::string missing = (folder_ / "missing").string();
    fields.dirToIndex = missing;
    EXPECT_EQ(fields.StartProblem(),
              "Folder to index not found: " + missing + "; the index is unchanged.");
    // The path exists but is a file, so checking for existence alone would not be enough.
    fields.dirToIndex = (folder_ / "a-file.txt").string();
    EXPECT_NE(fields.StartProblem(), "");
    fields.dirToIndex = "";
    EXPECT_EQ(fields.StartProblem(), "No folder to index was given; the index is unchanged.");
    // Create without add asks for an empty index, so the empty folder field no longer matters.
    fields.add = false;
    EXPECT_EQ(fields.StartProblem(), "") << "making it empty is what was asked for";
    fields.add = true;
    fields.create = false;
    fields.dirToIndex = missing;
    EXPECT_EQ(fields.StartProblem(), "") << "adding nothing takes nothing away";
    fields.create = true;
    fields.dirToIndex = (folder_ / "docs").string();
    EXPECT_EQ(fields.StartProblem(), "");
}

TEST_F(IndexDialogsTest, MakingAMergeTargetAnewNeedsEverySourceReadable) {
    folder_.write("docs/a.txt", "alpha");
    IndexDialogFields source = Fields("source", "docs");
    source.create = true;
    IndexJobRunner runner;
    runner.Start(source.MakeJob(engine_));
    ASSERT_EQ(RunToEnd(runner).status, "Indexing Complete");

    MergeDialogFields merge;
    merge.targetIndexPath = (folder_ / "target").string();
    merge.clearTarget = true;
    EXPECT_EQ(merge.StartProblem(engine_), "") << "a new target may start from nothing";
    // The target now holds an index that clearing would destroy, so a merge without sources is
    // refused.
    merge.targetIndexPath = source.indexPath;  // an index lies there
    EXPECT_EQ(merge.StartProblem(engine_), "No index to merge; the index is unchanged.");
    merge.mergePaths[1] = source.indexPath;
    EXPECT_EQ(merge.StartProblem(engine_), "");
    // One readable source does not make up for an unreadable one: the whole merge is refused, and
    // the message names the path at fault.
    merge.mergePaths[2] = (folder_ / "no-index").string();
    const std::string problem = merge.StartProblem(engine_);
    EXPECT_NE(problem.find("no-index"), std::string::npos) << problem;
    // The middle of the message may vary, so only its end is compared; the expected ending is 25
    // characters long.
    EXPECT_EQ(problem.substr(problem.size() - 25), "; the index is unchanged.") << problem;
    merge.clearTarget = false;
    EXPECT_EQ(merge.StartProblem(engine_), "") << "merging into the index keeps what it holds";
}

TEST_F(IndexDialogsTest, StopRequestsWithoutAJobAreIgnored) {
    IndexJobRunner runner;
    // The request must not be remembered: if it were, the job started below would halt at once
    // instead of completing.
    runner.RequestStopImmediately();
    folder_.write("docs/a.txt", "alpha");
    IndexDialogFields fields = Fields("index", "docs");
    fields.create = true;
    runner.Start(fields.MakeJob(engine_));
    EXPECT_EQ(RunToEnd(runner).status, "Indexing Complete");
}

TEST_F(IndexDialogsTest, MergeOfThreeIndexesIntoANewTarget) {
    const char* words[] = {"red", "green", "blue"};
    MergeDialogFields merge;
    for (int i = 0; i < 3; ++i) {
        const std::string docs = "docs" + std::to_string(i);
        // The three files share the name d.txt but lie in different folders. The merge must keep
        // them as three documents, which the count for "shared" checks; each colour word belongs
        // to one source only.
        folder_.write(docs + "/d.txt", std::string("shared ") + words[i]);
        IndexDialogFields fields = Fields("index" + std::to_string(i), docs);
        fields.create = true;
        IndexJobRunner runner;
        runner.Start(fields.MakeJob(engine_));
        ASSERT_EQ(RunToEnd(runner).status, "Indexing Complete");
        merge.mergePaths[i] = fields.indexPath;
    }
    merge.targetIndexPath = (folder_ / "merged").string();
    merge.clearTarget = true;
    IndexJobRunner runner;
    // A merge runs on the same runner as an indexing job and ends with the same completion text.
    runner.Start(merge.MakeJob(engine_));
    const IndexProgress progress = RunToEnd(runner);
    EXPECT_EQ(progress.status, "Indexing Complete");
    EXPECT_EQ(Found(merge.targetIndexPath, "shared"), 3);
    EXPECT_EQ(Found(merge.targetIndexPath, "green"), 1);
}

}  // namespace
}  // namespace quillon
