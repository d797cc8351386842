// CResultsWindow: a search's results (frmSplitResults), a child of the main window: the list of
// found documents on the left, the chosen document in a web engine view on the right with its
// hits marked and linked, and a splitter between them.
//
// Double-clicking a row (and showing the results) opens that document; clicking the title above
// the browser goes to the next hit; the list's headers sort it both ways.
#pragma once

#include <QPrinter>
#include <QString>
#include <QWidget>
#include <memory>

#include "engine/searchresults.h"
#include "engine/server.h"
#include "quillon/cresultscontroller.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineView;

class CResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit CResultsWindow(tvxengine::Server& engine, QWidget* parent = nullptr);
    ~CResultsWindow() override;

    // Shows `results`: the title, the rows, and the first document.
    void ShowResults(std::shared_ptr<tvxengine::SearchResults> results);
    // Opens the document of the selected row.
    void OpenSelected();
    void GoToNextHit();
    void GoToPrevHit();
    // Runs a browser command of the main window's File menu (CMainWindow::BrowserCommand) on
    // the browser; returns an error text, or "" when it ran or the user cancelled it.
    QString ExecBrowserCommand(int command);

    quillon::CResultsController* Controller() { return controller_.get(); }
    // The results shown and the place in them of the selected row (-1 when none).
    std::shared_ptr<tvxengine::SearchResults> SharedResults() const;
    int SelectedTag() const;
    QWebEngineView* Browser() const { return htmlViewer_; }
    QTreeWidget* List() const { return list_; }

signals:
    // A page finished loading in the browser (for tests and the title).
    void documentLoaded(bool ok);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void handleHeaderClicked(int section);
    void handleLoadFinished(bool ok);

private:
    void FillList();
    void ShowDocument(const quillon::ShownDocument& shown);
    void GoToHit();
    // Shows the document of a hit step that leaves the shown one; its hit is gone to once it
    // has loaded.
    void OpenForHitMove(const quillon::CResultsController::HitMove& move);

    tvxengine::Server& engine_;
    std::unique_ptr<quillon::CResultsController> controller_;
    QLabel* listTitle_ = nullptr;
    QLabel* browserTitle_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QWebEngineView* htmlViewer_ = nullptr;
    QPrinter printer_;
    bool hitAfterLoad_ = false;
};
