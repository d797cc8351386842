// SearchForm: searches one index and shows a found file as RTF, its hits bold and dark red.
#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;
class QListWidget;
class QTextEdit;

namespace tvxengine {
class SearchResults;
class Server;
}  // namespace tvxengine

class SearchForm : public QDialog {
    Q_OBJECT
public:
    SearchForm(tvxengine::Server& engine, QWidget* parent);
    ~SearchForm() override;

public slots:
    // Escape closes the window the same way as its close button.
    void reject() override;

private slots:
    void handleSearchClicked();
    void handleFoundListClicked(int row);

private:
    tvxengine::Server& engine_;
    QLineEdit* request_ = nullptr;
    QLineEdit* indexPath_ = nullptr;
    QListWidget* foundList_ = nullptr;
    QTextEdit* fileRtf_ = nullptr;
    // The results of the last search, until the next one.
    std::shared_ptr<tvxengine::SearchResults> results_;
};
