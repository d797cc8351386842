// CSearchDialog: the "Search" dialog (frmSearchDialog), modeless, owned by the main window.
//
// Its fields go to CSearchDialogController on every event; the word list follows the typed
// request and the options. A search runs on the engine's thread and a 250 ms timer polls it,
// so the windows stay responsive; while it runs, Search and Close are disabled and the dialog
// refuses to close. A search that found documents hands them over (resultsReady) and closes
// the dialog; the dialog deletes itself when closed.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "engine/searchresults.h"
#include "engine/server.h"
#include "quillon/csearchdialogcontroller.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTimer;

class CSearchDialog : public QDialog {
    Q_OBJECT
public:
    // How often a running search is polled.
    static constexpr int kPollMilliseconds = 250;

    CSearchDialog(tvxengine::Server& engine, QWidget* owner);
    ~CSearchDialog() override;

    // What the controls hold now.
    quillon::SearchDialogFields Fields() const;
    bool Searching() const { return controller_.Searching(); }

public slots:
    // Closing goes through closeEvent, whatever asks for it (Close, Escape, the title bar).
    void reject() override;

signals:
    void statusReported(const QString& text);
    void resultsReady(std::shared_ptr<tvxengine::SearchResults> results, const QString& request);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void handleSearch();
    void handleStop();
    void handlePoll();
    void handleRegularExpressionClicked();
    void handleUpdateWordList();

private:
    QCheckBox* AddCheckBox(const char* name, const QString& text);
    void OpenWordListIndex();
    void SetSearching(bool searching);

    quillon::CSearchDialogController controller_;
    QPlainTextEdit* searchRequest_ = nullptr;
    QPlainTextEdit* indexesToSearch_ = nullptr;
    QPlainTextEdit* wordList_ = nullptr;
    QCheckBox* fuzzySearch_ = nullptr;
    QSlider* fuzziness_ = nullptr;
    QLabel* fuzzinessLabel_ = nullptr;
    QCheckBox* stemming_ = nullptr;
    QCheckBox* phonic_ = nullptr;
    QCheckBox* naturalLanguage_ = nullptr;
    QCheckBox* synonyms_ = nullptr;
    QCheckBox* userSynonyms_ = nullptr;
    QCheckBox* wordNetSynonyms_ = nullptr;
    QCheckBox* wordNetRelated_ = nullptr;
    QCheckBox* regularExpression_ = nullptr;
    QCheckBox* showMatches_ = nullptr;
    QCheckBox* optimizeSearch_ = nullptr;
    QLineEdit* maxFilesToRetrieve_ = nullptr;
    QLineEdit* autoStopLimit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QTimer* pollTimer_ = nullptr;
};
