/*
 * Chooses the dialog font and measures its base units.
 */
#include "halvane/app/dialogfont.h"

#include <QFontMetrics>

QFont dialogFont() {
    QFont font("MS Shell Dlg");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

CDialogUnits dialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Adding one before halving rounds the average: 338 pixels give 13, then 14 / 2 = 7, for 6.5.
    return CDialogUnits((letters / 26 + 1) / 2, metrics.height());
}
