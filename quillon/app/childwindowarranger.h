// The Window menu's arrangements carried out on the child windows of a QMdiArea; where each
// goes is decided by quillon/childwindowlayout.h.
//
// Hidden child windows are left alone. Minimised ones are the icons: Arrange Icons lines them
// along the bottom of the area; Cascade and the tiles arrange the others above them, restoring a
// maximised one first. A cascade follows the stacking order, so that the window in front ends
// at the front of the stair; the tiles follow the order the windows were opened in, the order
// of the Window menu's list.
#pragma once

class QMdiArea;

enum class ChildWindowArrangement { kCascade, kTileHorizontal, kTileVertical, kArrangeIcons };

void ArrangeChildWindows(QMdiArea& area, ChildWindowArrangement arrangement);
