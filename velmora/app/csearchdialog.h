// CSearchDialog: "Search". Runs the request over the index and adds the name of every found
// row (at most 100) to "Retrieved Records"; the list keeps the earlier searches' names.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace tvxengine {
class Server;
}

class CSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSearchDialog(tvxengine::Server& engine, QWidget* parent = nullptr);

private slots:
    void handleSearch();

private:
    tvxengine::Server& engine_;
    QLineEdit* request_;
    QLineEdit* indexPath_;
    QListWidget* foundList_;
};
