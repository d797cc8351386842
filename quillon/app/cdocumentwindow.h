// CDocumentWindow: a small web browser child window (frmRetrievedFile) with an address box and
// a toolbar that also steps through the hits of a converted document. It shows reports and
// the empty browser windows of File, New; the files it is handed lie in its own private
// temporary folder, which goes when the window closes.
#pragma once

#include <QString>
#include <QWidget>

#include "quillon/hitnavigator.h"
#include "samplekit/privatetempfolder.h"

class QAction;
class QComboBox;
class QTimer;
class QToolBar;
class QWebEngineView;

class CDocumentWindow : public QWidget {
    Q_OBJECT
public:
    explicit CDocumentWindow(QWidget* parent = nullptr);
    ~CDocumentWindow() override;

    // Shows `tempFile` with `originalFile` as the caption while it is displayed; its hit steps
    // run from 0 to `hitCount`.
    void ShowFile(const QString& originalFile, const QString& tempFile, int hitCount);
    // Opens `address` (File, New opens "about:blank").
    void Navigate(const QString& address);

    // Where the files this window shows are written.
    samplekit::PrivateTempFolder& TempFolder() { return tempFolder_; }
    QWebEngineView* Browser() const { return browser_; }
    quillon::HitNavigator& Hits() { return hits_; }

    void GoToNextHit();
    void GoToPrevHit();

signals:
    void documentLoaded(bool ok);

private slots:
    void handleLoadFinished(bool ok);
    void handleUrlChanged(const QUrl& url);
    void handleTimer();
    void handleAddressChosen(int index);

private:
    QString Location() const;
    void UpdateCaption();
    void GoToHit();
    void StartTimer();

    QToolBar* toolBar_ = nullptr;
    QComboBox* address_ = nullptr;
    QWebEngineView* browser_ = nullptr;
    QTimer* timer_ = nullptr;
    QString startingAddress_;
    QString originalFile_;
    QString tempFile_;
    bool addingAddress_ = false;
    bool loading_ = false;
    quillon::HitNavigator hits_;
    samplekit::PrivateTempFolder tempFolder_{"quillon-documents-"};
};
