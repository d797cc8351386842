// The font of halvane's dialogs ("MS Shell Dlg" at 8 points, or the sans-serif face the font
// configuration puts in its place) and the dialog units it gives.
#pragma once

#include <QFont>

#include "halvane/cdialogunits.h"

QFont dialogFont();

// The base units of `font` measured as the system measures a dialog font: the width of the
// 52 letters A-Z and a-z averaged (rounded), and the font's height.
CDialogUnits dialogUnits(const QFont& font);
