// MainForm, "Data Source Demo": the engine's version and the buttons that open the index
// window and the search window (one of each at a time).
#pragma once

#include <QPointer>
#include <QWidget>

#include "samplekit/samplefolders.h"

class IndexForm;
class SearchForm;
class QCloseEvent;

namespace tvxengine {
class Server;
}

class MainForm : public QWidget {
    Q_OBJECT
public:
    MainForm(tvxengine::Server& engine, samplekit::SampleFolders folders,
             QWidget* parent = nullptr);

    // The open windows, or null.
    IndexForm* OpenIndexForm() const;
    SearchForm* OpenSearchForm() const;

protected:
    // While an index runs the close is passed to the index window (which stops the job at
    // once and closes itself) and refused here: the windows must outlive the running job.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleIndexClicked();
    void handleSearchClicked();

private:
    tvxengine::Server& engine_;
    samplekit::SampleFolders folders_;
    QPointer<IndexForm> indexForm_;
    QPointer<SearchForm> searchForm_;
};
