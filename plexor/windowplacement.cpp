/*
 * Loads and stores a window's placement through a profile, and shifts one that would lie off the
 * screen back onto it. Read and Write use the same section and key names, so a change to one must
 * be made in the other. PulledBack treats the two axes separately with pullSpanBack and works on a
 * copy, leaving its own object unchanged.
 */
#include "plexor/windowplacement.h"

#include "plexor/cplxprofile.h"

namespace {

const char kSection[] = "Window";
constexpr int kMissing = -1;

// Moves the span [start, end) so that start <= limit and end > low, keeping its length.
void pullSpanBack(int& start, int& end, int low, int limit) {
    if (start > limit) {
        // `end` moves first, since the distance needs the old `start`: 3000..3800 with limit 1888
        // shifts by 1112 to 1888..2688.
        end -= start - limit;
        start = limit;
    }
    // `end` is exclusive, so a span with end == low shows nothing and is moved too.
    if (end <= low) {
        end += low - start;
        start = low;
    }
}

}  // namespace

bool WindowPlacement::Read(const CPlxProfile& profile, WindowPlacement& placement) {
    WindowPlacement read;
    int* const fields[] = {&read.flags, &read.showCmd, &read.left,
                           &read.top,   &read.right,   &read.bottom};
    const char* const names[] = {"flags", "showCmd", "x1", "y1", "x2", "y2"};
    for (int i = 0; i < 6; ++i) {
        *fields[i] = profile.GetInt(kSection, names[i], kMissing);
        if (*fields[i] == kMissing)
            return false;
    }
    placement = read;
    return true;
}

bool WindowPlacement::Write(CPlxProfile& profile) const {
    return profile.WriteInt(kSection, "flags", flags) &&
           profile.WriteInt(kSection, "showCmd", showCmd) &&
           profile.WriteInt(kSection, "x1", left) && profile.WriteInt(kSection, "y1", top) &&
           profile.WriteInt(kSection, "x2", right) && profile.WriteInt(kSection, "y2", bottom);
}

WindowPlacement WindowPlacement::PulledBack(const ScreenArea& screen, int iconWidth,
                                            int iconHeight) const {
    WindowPlacement placement = *this;
    pullSpanBack(placement.left, placement.right, screen.left,
                 screen.left + screen.width - iconWidth);
    pullSpanBack(placement.top, placement.bottom, screen.top,
                 screen.top + screen.height - iconHeight);
    return placement;
}
