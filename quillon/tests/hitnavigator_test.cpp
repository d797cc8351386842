/*
 * Checks the stepping through a document's hits, which form a ring: the top of the document, then
 * hit 1 to the last hit, then the top again. The last hit is always addressed as "hit_last",
 * whatever its number. SetHitTotal changes the size of the ring without moving the current
 * position; Next and Previous move it, and Anchor and Script only report where it is.
 */
#include "quillon/hitnavigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

std::vector<std::string> Steps(HitNavigator& hits, bool forward, int count) {
    std::vector<std::string> anchors;
    for (int i = 0; i < count; ++i) {
        forward ? hits.Next() : hits.Previous();
        anchors.push_back(hits.Anchor());
    }
    return anchors;
}

TEST(HitNavigatorTest, NextGoesThroughTheHitsToTheLastAnchorThenToTheTop) {
    HitNavigator hits;
    hits.SetHitTotal(3);
    EXPECT_EQ(Steps(hits, true, 5),
              (std::vector<std::string>{"hit1", "hit2", "hit_last", "hit0", "hit1"}));
    EXPECT_EQ(hits.Script(), "gotoHit('hit1')");
}

TEST(HitNavigatorTest, PreviousGoesFromTheTopToTheLastHitWithTheSameRuleEverywhere) {
    HitNavigator hits;
    hits.SetHitTotal(3);
    EXPECT_EQ(Steps(hits, false, 5),
              (std::vector<std::string>{"hit_last", "hit2", "hit1", "hit0", "hit_last"}));
}

TEST(HitNavigatorTest, DocumentWithoutHitsStaysAtTheTop) {
    HitNavigator hits;
    EXPECT_EQ(Steps(hits, true, 2), (std::vector<std::string>{"hit0", "hit0"}));
    EXPECT_EQ(Steps(hits, false, 2), (std::vector<std::string>{"hit0", "hit0"}));
    hits.SetHitTotal(-4);
    EXPECT_EQ(hits.HitTotal(), 0);
}

TEST(HitNavigatorTest, CountsPastSixteenBitsStepLikeAnyOther) {
    HitNavigator hits;
    hits.SetHitTotal(40000);
    hits.Previous();
    EXPECT_EQ(hits.CurrentHit(), 40000);
    hits.Previous();
    EXPECT_EQ(hits.Anchor(), "hit39999");
    // Goes from 39999 down to 7231, crossing 32767, the largest signed 16-bit number.
    for (int i = 0; i < 32768; ++i)
        hits.Previous();
    EXPECT_EQ(hits.CurrentHit(), 39999 - 32768);
}

TEST(HitNavigatorTest, CurrentHitIsKeptAcrossDocumentsAndWrapsWhenPastTheNewTotal) {
    HitNavigator hits;
    hits.SetHitTotal(5);
    Steps(hits, true, 4);
    hits.SetHitTotal(2);
    EXPECT_EQ(hits.CurrentHit(), 4);
    // Position 4 is beyond the new total of 2, so Next goes to the top, not to a hit 5.
    hits.Next();
    EXPECT_EQ(hits.Anchor(), "hit0");
    Steps(hits, true, 3);
    hits.SetHitTotal(1);
    hits.Previous();
    EXPECT_EQ(hits.Anchor(), "hit_last");
}

}  // namespace
}  // namespace quillon
