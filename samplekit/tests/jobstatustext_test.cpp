/*
 * Checks the status texts and the stop answers word for word, since windows show the texts as they
 * are and the job acts on the numbers.
 */
#include "samplekit/jobstatustext.h"

#include <gtest/gtest.h>

namespace samplekit {
namespace {

TEST(JobStatusTextTest, NamedStepsHaveTextsAndOthersLeaveTheStatus) {
    EXPECT_EQ(StepStatusText(2), "Creating index");
    EXPECT_EQ(StepStatusText(3), "Checking files");
    EXPECT_EQ(StepStatusText(5), "Storing words");
    EXPECT_EQ(StepStatusText(6), "Merging");
    EXPECT_EQ(StepStatusText(7), "Compressing");
    EXPECT_EQ(StepStatusText(8), "Done");
    // 1 and 4 are gaps among the named steps, the others lie outside them; each must give no
    // value, which differs from an empty text that would wipe the status.
    for (int step : {-1, 0, 1, 4, 9})
        EXPECT_FALSE(StepStatusText(step).has_value()) << step;
}

TEST(JobStatusTextTest, FileInfoSaysDoneOnlyAtAHundredPercent) {
    EXPECT_EQ(FileInfoStatusText("/d/a.txt", 0), "Indexing /d/a.txt...");
    EXPECT_EQ(FileInfoStatusText("/d/a.txt", 99), "Indexing /d/a.txt...");
    EXPECT_EQ(FileInfoStatusText("/d/a.txt", 100), "Indexing /d/a.txt... Done");
}

TEST(JobStatusTextTest, ARunWithErrorsSaysHowManyAndTheFirst) {
    EXPECT_EQ(DoneWithErrorsText(1, "Not indexed /d/x.pdf: damaged"),
              "Done, with an error: Not indexed /d/x.pdf: damaged");
    // A count above 999 shows that the number goes through GroupedCount.
    EXPECT_EQ(DoneWithErrorsText(1234, "Unable to read /d/y: Permission denied"),
              "Done, with 1,234 errors; the first: Unable to read /d/y: Permission denied");
}

TEST(JobStatusTextTest, AnImmediateStopWinsOverAStop) {
    EXPECT_EQ(AbortAnswer(false, false), 0);
    EXPECT_EQ(AbortAnswer(true, false), -1);
    EXPECT_EQ(AbortAnswer(false, true), -2);
    // With both flags set, the immediate stop decides.
    EXPECT_EQ(AbortAnswer(true, true), -2);
}

TEST(JobStatusTextTest, VersionDigitsDropTheSign) {
    EXPECT_EQ(EngineVersionDigits(6, 0, 12), "6.0 (12)");
    // The minus is dropped just as the blank of a positive number is, so -3 shows as 3.
    EXPECT_EQ(EngineVersionDigits(6, 40, -3), "6.40 (3)");
}

}  // namespace
}  // namespace samplekit
