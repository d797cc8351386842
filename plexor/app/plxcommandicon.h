// PlxCommandIcon: the toolbar pictures of the commands, drawn at run time.
//
// The program carries no image files: each picture is painted with QPainter in a 32-unit
// square and rendered at 16, 24 and 32 pixels, so the toolbar stays sharp at its normal (24)
// and large (32) button size. Commands without a picture of their own fall back to the
// style's standard icons where one fits, else to a null icon (the button shows its text).
#pragma once

#include <QIcon>

#include "plexor/plxcommand.h"

class QStyle;

struct PlxCommandIcon {
    static QIcon For(PlxCommand command, const QStyle* style);
};
