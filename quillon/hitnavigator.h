// HitNavigator: steps through the hits of the document a window shows.
//
// The converted document holds the anchor "hit0" at its top, "hit1" to "hitN" at its hits and
// "hit_last" at the last one. Next goes from the last hit back to the top; previous goes from
// the top to the last hit: one wrap rule for every window. Counters are 32-bit, so documents
// with more than 32,767 hits step like any other. The current hit is kept when another
// document is shown, as the windows keep it.
#pragma once

#include <string>

namespace quillon {

class HitNavigator {
public:
    // A new document with `hitTotal` hits (negative counts as 0).
    void SetHitTotal(int hitTotal) { hitTotal_ = hitTotal < 0 ? 0 : hitTotal; }
    int HitTotal() const { return hitTotal_; }
    int CurrentHit() const { return currentHit_; }

    // Moves to hit `hit`, kept within 0 and the total.
    void SetCurrentHit(int hit) { currentHit_ = hit < 0 ? 0 : hit > hitTotal_ ? hitTotal_ : hit; }
    // At the last hit (or past it), or at the top.
    bool AtLastHit() const { return currentHit_ >= hitTotal_; }
    bool AtTop() const { return currentHit_ <= 0; }

    // The next hit; after the last one, the top (0).
    void Next();
    // The previous hit; before the top, the last hit.
    void Previous();

    // The anchor of the current hit: "hit_last" for the last hit, else "hit" and its number
    // ("hit0" is the top of the document).
    std::string Anchor() const;
    // The script that moves a document window's page there: "gotoHit('hit3')".
    std::string Script() const;

private:
    int currentHit_ = 0;
    int hitTotal_ = 0;
};

}  // namespace quillon
