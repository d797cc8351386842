/*
 * Builds a form with two exclusive choices, an SQLite file or a PostgreSQL server, and turns what
 * was entered into a ConnectionChoice. Ask is the whole round trip: it runs the form modally and
 * reads it through Choice only after OK. The SQLite radio button is the single source of truth for
 * the kind; handleKindChanged enables the matching fields from it, and Choice reads the same
 * button.
 */
#include "velmora/app/cconnectiondialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using velmora::ConnectionChoice;

namespace {

// The parent owns the returned widget; the object name lets other code find it with findChild.
QLineEdit* NamedLineEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

CConnectionDialog::CConnectionDialog(const std::string& sqliteFile, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(QStringLiteral("Choose a database"));

    sqliteChoice_ = new QRadioButton(QStringLiteral("SQLite database file"), this);
    sqliteChoice_->setObjectName(QStringLiteral("SqliteChoice"));
    // Checked before its toggled signal is connected, because handleKindChanged uses the server
    // fields, which do not exist yet at this point.
    sqliteChoice_->setChecked(true);
    sqliteFile_ = NamedLineEdit("SqliteFile", this);
    sqliteFile_->setText(QString::fromStdString(sqliteFile));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(sqliteFile_);
    fileRow->addWidget(browse);

    // Radio buttons with the same parent exclude each other, so checking this one unchecks
    // sqliteChoice_. That is why connecting the toggled signal of one button is enough.
    postgresChoice_ = new QRadioButton(QStringLiteral("PostgreSQL server"), this);
    postgresChoice_->setObjectName(QStringLiteral("PostgresChoice"));
    host_ = NamedLineEdit("Host", this);
    host_->setPlaceholderText(QStringLiteral("host name, or the folder of the server's socket"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("Port"));
    // Port 0 cannot be entered, so Choice yields a port from 1 to 65535.
    port_->setRange(1, 65535);
    port_->setValue(5432);
    database_ = NamedLineEdit("Database", this);
    user_ = NamedLineEdit("User", this);
    password_ = NamedLineEdit("Password", this);
    password_->setEchoMode(QLineEdit::Password);
    auto* server = new QFormLayout;
    server->addRow(QStringLiteral("Host or socket folder"), host_);
    server->addRow(QStringLiteral("Port"), port_);
    server->addRow(QStringLiteral("Database"), database_);
    server->addRow(QStringLiteral("User"), user_);
    server->addRow(QStringLiteral("Password"), password_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sqliteChoice_);
    layout->addLayout(fileRow);
    layout->addWidget(postgresChoice_);
    layout->addLayout(server);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &CConnectionDialog::handleBrowse);
    connect(sqliteChoice_, &QRadioButton::toggled, this, &CConnectionDialog::handleKindChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No toggle has reached the slot so far, so this first call disables the server fields to
    // match the preselected SQLite choice.
    handleKindChanged();
}

// Copies the fields of both kinds, since disabled boxes keep their text. The caller must look at
// kind to know which of them apply.
ConnectionChoice CConnectionDialog::Choice() const {
    ConnectionChoice choice;
    choice.kind = sqliteChoice_->isChecked() ? ConnectionChoice::Kind::kSqlite
                                             : ConnectionChoice::Kind::kPostgres;
    choice.sqliteFile = sqliteFile_->text().toStdString();
    choice.host = host_->text().toStdString();
    choice.port = port_->value();
    choice.database = database_->text().toStdString();
    choice.user = user_->text().toStdString();
    choice.password = password_->text().toStdString();
    return choice;
}

std::optional<ConnectionChoice> CConnectionDialog::Ask(const std::string& sqliteFile,
                                                       QWidget* parent) {
    CConnectionDialog dialog(sqliteFile, parent);
    // exec runs its own event loop and returns when the dialog is accepted or rejected. The dialog
    // is a local object, so the values are copied out before it is destroyed.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

void CConnectionDialog::handleBrowse() {
    // Exceptions stop here because Qt does not support throwing from a slot through its event
    // loop.
    try {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("SQLite database file"), sqliteFile_->text(),
            QStringLiteral("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)"));
        // The file dialog returns an empty string when it is cancelled; the path already in the
        // box then stays.
        if (!file.isEmpty())
            sqliteFile_->setText(file);
    } catch (...) {
    }
}

void CConnectionDialog::handleKindChanged() {
    const bool sqlite = sqliteChoice_->isChecked();
    sqliteFile_->setEnabled(sqlite);
    // The casts give the braced list one element type, which it needs because a QSpinBox pointer
    // and a QLineEdit pointer differ.
    for (QWidget* field : {static_cast<QWidget*>(host_), static_cast<QWidget*>(port_),
                           static_cast<QWidget*>(database_), static_cast<QWidget*>(user_),
                           static_cast<QWidget*>(password_)})
        field->setEnabled(!sqlite);
}
