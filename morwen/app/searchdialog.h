// SearchDialog: a live word list, a synchronous search whose found documents arrive through the
// dialog's status callbacks, and found documents converted to HTML, text or RTF and opened.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "engine/jobstatushandler.h"
#include "morwen/app/fileopener.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace samplekit {
class PrivateTempFolder;
}

namespace tvxengine {
class Server;
class SearchJob;
class WordListBuilder;
}  // namespace tvxengine

namespace morwen {

class SearchDialog : public QDialog, public tvxengine::JobStatusHandler {
    Q_OBJECT
public:
    // Converted documents go into `viewFolder`, which outlives the dialog (a viewer may still
    // be reading them), and are opened with `opener`.
    SearchDialog(tvxengine::Server& engine, samplekit::PrivateTempFolder& viewFolder,
                 FileOpener opener, QWidget* parent = nullptr);
    ~SearchDialog() override;

    // The job's callbacks.
    void ReceiveSearching(const std::string& what) override;
    void ReceiveHits(const std::string& hits) override;
    void ReceiveHitCountByWord(const std::string& counts) override;
    void ReceiveFound(const std::string& what, int hitCount) override;
    void ReceiveFoundWithDetail(const std::string& detail) override;
    int CheckForAbort() override;

    // Converts the selected found document to `format` (morwen::ViewFormat) and opens it;
    // nothing without a selection.
    void ViewFile(int format);

    bool Searching() const { return searching_; }

public slots:
    // Every close attempt saves the indexes and the request; none closes during a search.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void handleSearch();
    void handleStop();
    void handleRequestChanged();
    void handleResultsInMemoryClicked();

private:
    void OpenWordListIndex();
    void SaveSettings() const;
    void ShowError(const QString& text);

    tvxengine::Server& engine_;
    samplekit::PrivateTempFolder& viewFolder_;
    FileOpener opener_;
    std::unique_ptr<tvxengine::WordListBuilder> wordListBuilder_;
    std::unique_ptr<tvxengine::SearchJob> searchJob_;
    bool stopRequested_ = false;
    bool searching_ = false;
    std::string lastHits_;
    std::string lastHitCountsByWord_;
    size_t detailBytes_ = 0;  // written into FoundDetail by this search
    bool detailFull_ = false;
    bool listFull_ = false;

    QPlainTextEdit* searchRequest_ = nullptr;
    QPlainTextEdit* wordList_ = nullptr;
    QCheckBox* fuzzySearch_ = nullptr;
    QCheckBox* stemming_ = nullptr;
    QCheckBox* phonicSearch_ = nullptr;
    QCheckBox* naturalLanguage_ = nullptr;
    QCheckBox* synonyms_ = nullptr;
    QCheckBox* userSynonyms_ = nullptr;
    QCheckBox* wordNetSynonyms_ = nullptr;
    QCheckBox* wordNetRelated_ = nullptr;
    QSlider* fuzziness_ = nullptr;
    QLineEdit* indexesToSearch_ = nullptr;
    QLineEdit* maxFilesToRetrieve_ = nullptr;
    QCheckBox* resultsInMemory_ = nullptr;
    QLineEdit* timeoutSeconds_ = nullptr;
    QLineEdit* dirToSearch_ = nullptr;
    QLineEdit* includeFilters_ = nullptr;
    QLineEdit* excludeFilters_ = nullptr;
    QPlainTextEdit* searchStatus_ = nullptr;
    QListWidget* foundList_ = nullptr;
    QPlainTextEdit* foundDetail_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
};

}  // namespace morwen
