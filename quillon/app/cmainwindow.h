// CMainWindow: quillon's main window (frmMain), an MDI parent with menus, toolbar and status
// bar. It owns no engine: the one engine of the program's life is handed in.
//
// The placement is read when the window is made and written when it closes (not while
// minimised), in twips at the screen's resolution. A new search's results replace the open
// results window (ShowResults).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>

#include "engine/searchresults.h"
#include "engine/server.h"

class QMdiArea;
class QStatusBar;
class QToolBar;
class CDocumentWindow;
class CFileInfoWindow;
class CIndexDialog;
class CMergeDialog;
class CSearchDialog;
class CResultsWindow;

class CMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainWindow(tvxengine::Server& engine, QWidget* parent = nullptr);
    ~CMainWindow() override;

    tvxengine::Server& Engine() { return engine_; }
    QMdiArea* MdiArea() const { return mdiArea_; }

    // Sets the status text (panel 1 of the status bar).
    void ReportStatus(const QString& text);
    QString StatusText() const;

    // Closes the open results window and opens one for `results`, captioned with the request.
    void ShowResults(std::shared_ptr<tvxengine::SearchResults> results, const std::string& request);
    // The open results window, or null.
    CResultsWindow* Results() const;
    // The search dialog, opening it (modeless) when it is not open.
    CSearchDialog* OpenSearchDialog();
    CSearchDialog* SearchDialog() const;
    // The index dialog (modeless, a window of its own) and the merge dialog (modeless, owned
    // by this window), opened when not open.
    CIndexDialog* OpenIndexDialog();
    CMergeDialog* OpenMergeDialog();
    // The selected result's file information (View, File Info) and a report dialog for it
    // (Report!); nothing without a results window.
    void ShowFileInfo();
    void MakeReport();
    CFileInfoWindow* FileInfoWindow() const;
    // The document window every report is shown in, opened when not open.
    CDocumentWindow* ReportWindow();
    // A new document window on `address` (File, New: "about:blank").
    CDocumentWindow* NewDocumentWindow(const QString& address);

    // Browser command numbers of the File menu, run on the results window's browser.
    enum BrowserCommand { kSaveAs = 4, kPrint = 6, kPrintPreview = 7, kPageSetup = 8 };
    void ExecBrowserCommand(int command);

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleOpen();
    void handleNewWindow();
    void handleAbout();
    void handleHelp();

private:
    void CreateMenus();
    void CreateToolBar();
    void ApplySavedPlacement();
    void SavePlacement() const;
    void CodeGoesHere(const QString& what);
    // Adds `window` to the MDI area as a child window and shows it.
    void AddChild(QWidget* window);

    tvxengine::Server& engine_;
    QMdiArea* mdiArea_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QPointer<CSearchDialog> searchDialog_;
    QPointer<CIndexDialog> indexDialog_;
    QPointer<CMergeDialog> mergeDialog_;
    QPointer<CFileInfoWindow> fileInfoWindow_;
    QPointer<CDocumentWindow> reportWindow_;
    QPointer<CResultsWindow> theResults_;
};
