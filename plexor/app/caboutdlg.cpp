/*
 * Builds the About box: an icon, a text and a default OK button in one row, where OK closes the
 * dialog as accepted.
 */
#include "plexor/app/caboutdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("IDD_100");
    setWindowTitle("About plexor");

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* text = new QLabel("plexor ", this);
    text->setObjectName("IDC_STATIC");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("IDOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    // The stretch of 1 gives spare width to the text.
    row->addWidget(text, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    // Takes the larger of the layout's wish and 235 by 55 in each direction, and keeps the user
    // from resizing it.
    setFixedSize(sizeHint().expandedTo(QSize(235, 55)));
}
