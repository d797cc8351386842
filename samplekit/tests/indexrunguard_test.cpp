/*
 * Checks when an index run may go on and when it must leave the old index alone. Supply plays the
 * document source: a test sets its fields, hands it to IndexRunGuard::Observe and reads the
 * guard's answer and texts. The answers are 0 to go on, -1 to stop and keep the work done, and -2
 * to stop and undo it. The later tests work on real files and folders, to settle what counts as an
 * index that is there and which folders can be indexed.
 */
#include "samplekit/indexrunguard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "testsupport/tempfolder.h"

namespace samplekit {
namespace {

namespace fs = std::filesystem;

// What happened during a run, and what the job is answered then.
struct AnswerCase {
    const char* name;
    // True when the run would put a new index in the place of an existing one; an ordinary stop
    // then answers -2 instead of -1, since a partial index must not take the old one's place.
    bool replacesIndex;
    bool stop;
    bool stopImmediately;
    bool sourceEnded;
    bool sourceFailed;
    long long documents;  // handed out by the source when it ended
    // The answer once the supply has been observed in its final state.
    int answer;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

// A supply in the state a case gives it.
class Supply : public DocumentSupply {
public:
    bool Ended() const override { return ended; }
    const std::string& ReadError() const override { return readError; }
    long long DocumentsGiven() const override { return documents; }

    bool ended = false;
    std::string readError;
    long long documents = 0;
};

class IndexRunGuardAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(IndexRunGuardAnswerTest, AnIndexIsReplacedOnlyByAFinishedNewOne) {
    const AnswerCase& c = GetParam();
    IndexRunGuard guard(c.replacesIndex);
    EXPECT_EQ(guard.Answer(), 0) << "a run goes on until something happens";
    if (c.stop)
        guard.RequestStop();
    if (c.stopImmediately)
        guard.RequestStopImmediately();
    Supply supply;
    // Set while the supply is still running, so that a count of 0 is seen not to pass for an empty
    // source before the end.
    supply.documents = c.documents;
    guard.Observe(supply);
    // Stop requests take effect without the supply, so those cases have their final answer
    // already. The others still expect 0: "ReplacingFromAnEmptySourceKeepsTheOldIndex" turns to -2
    // only after the second Observe.
    EXPECT_EQ(guard.Answer(), c.stop || c.stopImmediately ? c.answer : 0)
        << "a supply that has not ended decides nothing";
    supply.ended = c.sourceEnded;
    // An empty text stands for a source without a read error.
    supply.readError = c.sourceFailed ? "the disk went away" : "";
    guard.Observe(supply);
    EXPECT_EQ(guard.Answer(), c.answer);
    // Only the user's requests count here; a failed or empty source answers -2 and leaves this
    // false.
    EXPECT_EQ(guard.StopRequested(), c.stop || c.stopImmediately);
    const char* const halted[] = {"Indexing halted, index not updated",
                                  "Indexing halted, index partially updated", ""};
    // Adding 2 maps the answers -2, -1 and 0 to the places 0, 1 and 2 of the array.
    EXPECT_EQ(guard.HaltedText(), halted[c.answer + 2]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexRunGuardAnswerTest,
    ::testing::Values(
        // name, replaces, stop, immediately, ended, failed, documents, answer
        AnswerCase{"NewIndexGoesOn", false, false, false, false, false, 0, 0},
        AnswerCase{"NewIndexStopKeepsTheWorkDone", false, true, false, false, false, 0, -1},
        AnswerCase{"NewIndexStopImmediatelyUndoes", false, false, true, false, false, 0, -2},
        AnswerCase{"NewIndexFromAnEmptySourceIsMade", false, false, false, true, false, 0, 0},
        AnswerCase{"NewIndexFromAFailedSourceIsUndone", false, false, false, true, true, 3, -2},
        AnswerCase{"ReplacingGoesOnWhileTheSourceGives", true, false, false, true, false, 5, 0},
        AnswerCase{"ReplacingStopKeepsTheOldIndex", true, true, false, false, false, 0, -2},
        AnswerCase{"ReplacingStopImmediatelyKeepsTheOldIndex", true, false, true, false, false, 0,
                   -2},
        AnswerCase{"ReplacingFromAnEmptySourceKeepsTheOldIndex", true, false, false, true, false, 0,
                   -2},
        AnswerCase{"ReplacingFromAFailedSourceKeepsTheOldIndex", true, false, false, true, true, 7,
                   -2},
        AnswerCase{"BothStopsStopAtOnce", false, true, true, false, false, 0, -2}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) {
        // This becomes part of the test's name, so the case names must be unique and made of
        // letters, digits and underscores.
        return std::string(param.param.name);
    });

// One supply is changed step by step and shown to three guards, each of which keeps the end it
// saw.
TEST(IndexRunGuardTest, TheEndSaysWhyTheIndexIsUnchanged) {
    Supply supply;
    supply.ended = true;
    IndexRunGuard replacing(true);
    replacing.Observe(supply);
    EXPECT_TRUE(replacing.SourceGaveNothing());
    EXPECT_FALSE(replacing.SourceFailed());
    // Without a read error, the caller's own text gives the reason.
    EXPECT_EQ(replacing.OutcomeText("No rows"), "No rows; the index is unchanged.");

    supply.readError = "Cannot read \"/d/b.txt\": No such file or directory";
    supply.documents = 4;
    IndexRunGuard failing(false);
    failing.Observe(supply);
    EXPECT_TRUE(failing.SourceFailed());
    // The read error takes the place of "No rows", and the four documents handed out before it do
    // not save the run.
    EXPECT_EQ(failing.OutcomeText("No rows"),
              "Cannot read \"/d/b.txt\": No such file or directory; the index is unchanged.");
    // Asked again after the supply went on: the first end stands.
    supply.readError.clear();
    failing.Observe(supply);
    EXPECT_EQ(failing.Answer(), -2);

    IndexRunGuard finished(true);
    supply.documents = 2;
    // The supply has ended with two documents and no error, so even a replacing run has nothing to
    // report.
    finished.Observe(supply);
    EXPECT_EQ(finished.OutcomeText("No rows"), "");
    // A stop still counts after the supply's end; as this run replaces an index, the text says
    // that it was not updated.
    finished.RequestStop();
    EXPECT_EQ(finished.OutcomeText("No rows"), "Indexing halted, index not updated");
}

class IndexPathTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the tests share no folder member.
    testsupport::TempFolder folder_{"samplekit-guard"};
};

TEST_F(IndexPathTest, OnlyAFolderWithSomethingInItHoldsAnIndex) {
    fs::create_directories(folder_ / "empty");
    folder_.write("index/iamglass", "x");
    folder_.write("plain-file", "x");
    EXPECT_FALSE(HoldsIndex(""));
    EXPECT_FALSE(HoldsIndex((folder_ / "missing").string()));
    EXPECT_FALSE(HoldsIndex((folder_ / "missing" / "deeper").string()));
    EXPECT_FALSE(HoldsIndex((folder_ / "empty").string()));
    EXPECT_TRUE(HoldsIndex((folder_ / "index").string()));
    EXPECT_TRUE(HoldsIndex((folder_ / "index").string() + "/"));
    // A file with something in it counts as well, although it is no folder.
    EXPECT_TRUE(HoldsIndex((folder_ / "plain-file").string()));
    // Under a file, no folder can be.
    EXPECT_FALSE(HoldsIndex((folder_ / "plain-file" / "index").string()));
}

// The index path itself is missing here; a filled sibling named with ".compact-old" or
// ".compact-tmp" is enough.
TEST_F(IndexPathTest, AnIndexMovedAsideByACompressCutShortStillCounts) {
    folder_.write("moved.compact-old/iamglass", "x");
    EXPECT_TRUE(HoldsIndex((folder_ / "moved").string()));
    folder_.write("copied.compact-tmp/iamglass", "x");
    // The closing slash has to go before the suffix is added: "copied/" must lead to
    // "copied.compact-tmp".
    EXPECT_TRUE(HoldsIndex((folder_ / "copied").string() + "/"));
}

TEST_F(IndexPathTest, ACreatingRunReplacesOnlyAnIndexThatIsThere) {
    folder_.write("index/iamglass", "x");
    const std::string index = (folder_ / "index").string();
    EXPECT_TRUE(IndexRunGuard::ReplacesIndex(index, true));
    EXPECT_FALSE(IndexRunGuard::ReplacesIndex(index, false)) << "adding keeps what is there";
    EXPECT_FALSE(IndexRunGuard::ReplacesIndex((folder_ / "new").string(), true));
}

// An empty text means that the folder can be used. A plain file gets the same message as a missing
// path, while an empty path has a message of its own.
TEST_F(IndexPathTest, AFolderToIndexMustBeAListableFolder) {
    fs::create_directories(folder_ / "docs");
    folder_.write("file.txt", "x");
    EXPECT_EQ(FolderToIndexProblem((folder_ / "docs").string()), "");
    EXPECT_EQ(FolderToIndexProblem(""), "No folder to index was given");
    const std::string missing = (folder_ / "missing").string();
    EXPECT_EQ(FolderToIndexProblem(missing), "Folder to index not found: " + missing);
    const std::string file = (folder_ / "file.txt").string();
    EXPECT_EQ(FolderToIndexProblem(file), "Folder to index not found: " + file);
}

TEST(IndexUnchangedTextTest, TheReasonComesFirst) {
    EXPECT_EQ(IndexUnchangedText("No database was chosen"),
              "No database was chosen; the index is unchanged.");
}

}  // namespace
}  // namespace samplekit
