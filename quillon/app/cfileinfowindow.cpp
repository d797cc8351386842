/*
 * Shows one search result in a modeless dialog and fetches the file's text or its hit offsets on
 * request. ShowFileInfo creates a controller for the result and fills the boxes from it; both
 * buttons then work through that controller. Closing the window drops it, so ShowFileInfo has to
 * be called again before the buttons do anything.
 */
#include "quillon/app/cfileinfowindow.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>

#include "plexor/app/qtentryguard.h"

CFileInfoWindow::CFileInfoWindow(tvxengine::Server& engine, QWidget* owner)
    : QDialog(owner), engine_(engine) {
    setObjectName(QStringLiteral("frmFileInfo"));
    setWindowTitle(QStringLiteral("File Info"));
    // The owner stays usable, so ShowFileInfo can be called for another result while this window
    // is open.
    setModal(false);
    // Left editable, like the hits box: handleGetText reads both back.
    docName_ = new QLineEdit(this);
    docName_->setObjectName(QStringLiteral("DocName"));
    docFields_ = new QPlainTextEdit(this);
    docFields_->setObjectName(QStringLiteral("DocFields"));
    docFields_->setLineWrapMode(QPlainTextEdit::NoWrap);
    hits_ = new QLineEdit(this);
    hits_->setObjectName(QStringLiteral("Hits"));
    textInfo_ = new QPlainTextEdit(this);
    textInfo_->setObjectName(QStringLiteral("TextInfo"));
    auto* getText = new QPushButton(QStringLiteral("Get File Text"), this);
    getText->setObjectName(QStringLiteral("GetTextButton"));
    auto* getOffsets = new QPushButton(QStringLiteral("Get Hit Byte Offsets"), this);
    getOffsets->setObjectName(QStringLiteral("GetHitByteOffsetsButton"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Filename"), docName_);
    form->addRow(QStringLiteral("Fields"), docFields_);
    form->addRow(QStringLiteral("Hits"), hits_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(getText);
    buttons->addWidget(getOffsets);
    buttons->addStretch();
    // A row without a label spans both columns.
    form->addRow(buttons);
    form->addRow(textInfo_);
    connect(getText, &QPushButton::clicked, this, &CFileInfoWindow::handleGetText);
    connect(getOffsets, &QPushButton::clicked, this, &CFileInfoWindow::handleGetHitByteOffsets);
}

CFileInfoWindow::~CFileInfoWindow() = default;

// The new controller is built before the old one is released, so if its construction throws, the
// previous one stays in place.
void CFileInfoWindow::ShowFileInfo(std::shared_ptr<tvxengine::SearchResults> results, int index) {
    controller_ =
        std::make_unique<quillon::CFileInfoController>(engine_, std::move(results), index);
    const quillon::FileInfoFields fields = controller_->Fields();
    docFields_->setPlainText(QString::fromStdString(fields.docFields));
    docName_->setText(QString::fromStdString(fields.docName));
    hits_->setText(QString::fromStdString(fields.hits));
    // Any text or offsets still shown belong to the previous result.
    textInfo_->clear();
}

// Uses the name and hits as they now stand in the boxes, including the user's edits.
void CFileInfoWindow::handleGetText() {
    GuardQtEntry("CFileInfoWindow::handleGetText", [&] {
        if (controller_)
            textInfo_->setPlainText(QString::fromStdString(controller_->FileText(
                docName_->text().toStdString(), hits_->text().toStdString())));
    });
}

// Unlike the text request, this takes nothing from the boxes, so edits there do not change the
// offsets.
void CFileInfoWindow::handleGetHitByteOffsets() {
    GuardQtEntry("CFileInfoWindow::handleGetHitByteOffsets", [&] {
        if (controller_)
            textInfo_->setPlainText(QString::fromStdString(controller_->HitByteOffsets()));
    });
}

// Closing a dialog normally just hides it, so without the reset the controller would live on until
// the window is destroyed.
void CFileInfoWindow::closeEvent(QCloseEvent* event) {
    controller_.reset();  // the results go with the window
    QDialog::closeEvent(event);
}
