// CMainDialog: "ADO Demo", the program's main window: the engine's version and the buttons
// that open the index and search dialogs.
//
// Escape closes it as its title-bar button does. Closing it closes the dialogs it opened; while
// an index job runs, the close is put off: the job is stopped at once (its index left as it
// was), and the window closes when the index dialog has closed after the job.
#pragma once

#include <QDialog>
#include <QPointer>

#include "velmora/app/sampleadodatasource.h"

class CIndexDialog;
class CSearchDialog;

namespace tvxengine {
class Server;
}

class CMainDialog : public QDialog {
    Q_OBJECT
public:
    CMainDialog(tvxengine::Server& engine, std::string defaultIndex, ConnectionPrompt prompt,
                QWidget* parent = nullptr);
    ~CMainDialog() override;

    // The dialogs the buttons opened last (null once closed).
    CIndexDialog* IndexDialog() const;
    CSearchDialog* SearchDialog() const;

public slots:
    // Escape closes the program's window as its close button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void handleIndex();
    void handleSearch();

private:
    tvxengine::Server& engine_;
    std::string defaultIndex_;
    ConnectionPrompt prompt_;
    QPointer<CIndexDialog> indexDialog_;
    QPointer<CSearchDialog> searchDialog_;
    bool closeAfterJob_ = false;
};
