// CFileInfoWindow: "File Info" (frmFileInfo), what the engine knows of one found document: its
// name, details and hits, and on request its hit byte offsets or its text with hits marked.
// One window serves every request; each ShowFileInfo replaces its contents.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/searchresults.h"
#include "engine/server.h"
#include "quillon/cfileinfocontroller.h"

class QLineEdit;
class QPlainTextEdit;

class CFileInfoWindow : public QDialog {
    Q_OBJECT
public:
    CFileInfoWindow(tvxengine::Server& engine, QWidget* owner);
    ~CFileInfoWindow() override;

    // Fills the window for item `index` of `results`, which it keeps until it closes.
    void ShowFileInfo(std::shared_ptr<tvxengine::SearchResults> results, int index);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleGetText();
    void handleGetHitByteOffsets();

private:
    tvxengine::Server& engine_;
    std::unique_ptr<quillon::CFileInfoController> controller_;
    QLineEdit* docName_ = nullptr;
    QPlainTextEdit* docFields_ = nullptr;
    QLineEdit* hits_ = nullptr;
    QPlainTextEdit* textInfo_ = nullptr;
};
