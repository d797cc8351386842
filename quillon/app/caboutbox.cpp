/*
 * Fills a modal dialog once, in its constructor, with values read from the engine. The engine is
 * not kept and the boxes are not refreshed, so current values need a new dialog. Two helpers build
 * the read-only boxes, and the buttons either close the dialog or try to start the system
 * information program.
 */
#include "quillon/app/caboutbox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plexor/app/qtentryguard.h"
#include "quillon/systeminfo.h"
#include "samplekit/demotext.h"

namespace {

// Read-only rather than disabled, so the text can still be selected and copied. The parent owns
// the box, and the caller only places it.
QLineEdit* ReadOnlyBox(const char* name, const std::string& text, QWidget* parent) {
    auto* box = new QLineEdit(QString::fromStdString(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

// Without wrapping, each line of a report stays on one row and long ones scroll sideways.
QPlainTextEdit* ReadOnlyText(const char* name, const std::string& text, QWidget* parent) {
    auto* box = new QPlainTextEdit(QString::fromStdString(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

}  // namespace

CAboutBox::CAboutBox(tvxengine::Server& engine, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About quillon"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("quillon"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    // Scaled from the label's own font, so the title follows the user's text size: 10 points
    // become 15.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto* description = new QLabel(
        QStringLiteral("Sample application demostrating use of the Microsoft WebBrowser control "
                       "to display search results with the Tolvenix Text Retrieval Engine."),
        this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    layout->addWidget(description);

    auto* version = new QLabel(QString::fromStdString(samplekit::EngineVersionText(
                                   engine.MajorVersion(), engine.MinorVersion(), engine.Build())),
                               this);
    version->setObjectName(QStringLiteral("lblEngineVersion"));
    layout->addWidget(version);

    // Created without a parent: addLayout below hands it to the dialog's layout, which then owns
    // it.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("'Home' Directory"),
                 ReadOnlyBox("HomeDir", engine.HomeDir(), this));
    form->addRow(QStringLiteral("'Private' Directory"),
                 ReadOnlyBox("PrivateDir", engine.PrivateDir(), this));
    form->addRow(QStringLiteral("Tolvenix Engine Status"),
                 ReadOnlyBox("EngineStatus", engine.StatusText(), this));
    form->addRow(QStringLiteral("Allocated Objects List"),
                 ReadOnlyText("AllocatedObjectsList", engine.AllocatedObjects(), this));
    form->addRow(QStringLiteral("Initialization Results"),
                 ReadOnlyText("InitReport", engine.InitResults().Text(), this));
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted signal is not connected, so the role only decides where the button is
    // placed; closing comes from the clicked connection below.
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter presses this button unless another button has the focus.
    ok->setDefault(true);
    // ActionRole neither accepts nor rejects, so the dialog stays open after a click.
    QPushButton* sysInfo =
        buttons->addButton(QStringLiteral("&System Info..."), QDialogButtonBox::ActionRole);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(sysInfo, &QPushButton::clicked, this, &CAboutBox::handleSysInfo);
    layout->addWidget(buttons);
}

// Only a false result from StartSystemInfo produces a message; on success the dialog shows nothing
// further.
void CAboutBox::handleSysInfo() {
    GuardQtEntry("CAboutBox::handleSysInfo", [&] {
        if (!quillon::StartSystemInfo())
            QMessageBox::information(
                this, windowTitle(),
                QStringLiteral("System Information Is Unavailable At This Time"));
    });
}
