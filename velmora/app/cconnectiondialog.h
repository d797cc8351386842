// CConnectionDialog: the prompt that asks which database to index. An SQLite file (the sample
// database by default) or a PostgreSQL server: a host name or socket folder, port, database,
// user and password. The password field shows no text and its content is not kept anywhere
// after the dialog is gone.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "velmora/connectionchoice.h"

class QLineEdit;
class QRadioButton;
class QSpinBox;

class CConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // `sqliteFile` fills the SQLite file box.
    CConnectionDialog(const std::string& sqliteFile, QWidget* parent = nullptr);

    velmora::ConnectionChoice Choice() const;

    // Shows the dialog modally; no value when it is cancelled.
    static std::optional<velmora::ConnectionChoice> Ask(const std::string& sqliteFile,
                                                        QWidget* parent);

private slots:
    void handleBrowse();
    void handleKindChanged();

private:
    QRadioButton* sqliteChoice_;
    QRadioButton* postgresChoice_;
    QLineEdit* sqliteFile_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
};
