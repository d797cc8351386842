/*
 * Builds a fixed-size modal box whose measures are dialog units, so that it grows and shrinks with
 * the dialog font.
 */
#include "halvane/app/caboutdlg.h"

#include <QLabel>
#include <QPushButton>

#include "halvane/app/dialogfont.h"
#include "halvane/app/halvaneicon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("IDD_ABOUTBOX");
    setWindowTitle("About Halvane");
    setFont(dialogFont());
    // Needs the font set just above: measured earlier, the units would belong to the inherited
    // font and the layout would not fit the text.
    const CDialogUnits units = dialogUnits(font());
    auto place = [&units](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(units.toPixelsX(x), units.toPixelsY(y), units.toPixelsX(width),
                            units.toPixelsY(height));
    };

    auto* icon = new QLabel(this);
    icon->setObjectName("IDR_MAINFRAME");
    icon->setPixmap(halvaneIcon().pixmap(32, 32));
    place(icon, 11, 17, 20, 20);
    auto* text = new QLabel("Halvane Version 1.0", this);
    text->setObjectName("IDC_STATIC");
    place(text, 40, 10, 119, 8);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("IDOK");
    ok->setDefault(true);
    place(ok, 178, 7, 50, 16);
    // Accepting ends the exec() that shows the box.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The children have fixed places and no layout, so a resized box would not rearrange them.
    setFixedSize(units.toPixelsX(235), units.toPixelsY(55));
    setModal(true);
}
