#include "quillon/hitnavigator.h"

namespace quillon {

void HitNavigator::Next() {
    // A current hit past the total (kept from a longer document) also goes to the top.
    currentHit_ = currentHit_ >= hitTotal_ ? 0 : currentHit_ + 1;
}

void HitNavigator::Previous() {
    currentHit_ = currentHit_ <= 0 || currentHit_ > hitTotal_ ? hitTotal_ : currentHit_ - 1;
}

std::string HitNavigator::Anchor() const {
    if (hitTotal_ > 0 && currentHit_ == hitTotal_)
        return "hit_last";
    return "hit" + std::to_string(currentHit_);
}

std::string HitNavigator::Script() const {
    return "gotoHit('" + Anchor() + "')";
}

}  // namespace quillon
