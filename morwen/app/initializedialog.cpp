/*
 * Passes the folders, logging and test messages in the fields to the engine, starts or stops it
 * and shows the message it gives. The dialog keeps no record of whether the engine runs: after
 * each action UpdateButtons asks the engine again. The engine is held by reference and must
 * outlive the dialog.
 */
#include "morwen/app/initializedialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/server.h"
#include "morwen/app/dialogparts.h"
#include "morwen/morwentext.h"

namespace morwen {

InitializeDialog::InitializeDialog(tvxengine::Server& engine,
                                   const samplekit::SampleFolders& folders, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("InitializeDlg"));
    setWindowTitle(QStringLiteral("Initialize Tolvenix DLL"));

    homeDir_ = Named(new QLineEdit(QString::fromStdString(folders.program)), "HomeDir");
    privateDir_ = Named(new QLineEdit(QString::fromStdString(folders.data)), "PrivateDir");
    sendTestError_ =
        Named(new QCheckBox(QStringLiteral("Send test error message")), "SendTestErrorCB");
    sendTestQuestion_ =
        Named(new QCheckBox(QStringLiteral("Send test question")), "SendTestQuestionCB");
    sendTestInfo_ =
        Named(new QCheckBox(QStringLiteral("Send test info message")), "SendTestInfoCB");
    // Without a data folder the name stays empty, as joining would give /debuglog.txt in the root
    // folder. A data folder /home/u/data gives /home/u/data/debuglog.txt.
    debugLogName_ =
        Named(new QLineEdit(folders.data.empty()
                                ? QString()
                                : QString::fromStdString(folders.data + "/debuglog.txt")),
              "DebugLogName");
    initializeButton_ = Named(new QPushButton(QStringLiteral("Initialize")), "InitializeButton");
    initializeButton_->setDefault(true);
    shutdownButton_ = Named(new QPushButton(QStringLiteral("Shutdown")), "ShutdownButton");
    auto* closeButton = Named(new QPushButton(QStringLiteral("Close")), "CloseButton");
    initStatus_ = Named(new QPlainTextEdit, "InitStatus");
    initStatus_->setReadOnly(true);

    auto* form = new QFormLayout;
    AddLabelled(form, "Home Directory", homeDir_);
    AddLabelled(form, "Private Directory", privateDir_);
    form->addRow(sendTestError_);
    form->addRow(sendTestQuestion_);
    form->addRow(sendTestInfo_);
    AddLabelled(form, "Debug log file", debugLogName_);
    AddLabelled(form, "Status", initStatus_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(initializeButton_);
    buttons->addWidget(shutdownButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, height());

    connect(initializeButton_, &QPushButton::clicked, this, &InitializeDialog::handleInitialize);
    connect(shutdownButton_, &QPushButton::clicked, this, &InitializeDialog::handleShutdown);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The engine may have been initialised before this dialog opened, so the buttons are matched
    // to it at once.
    UpdateButtons();
}

void InitializeDialog::handleInitialize() {
    Guarded(this, [this] {
        // The setters all come before Initialize, so that it runs with the values in the fields.
        // An exception from one of these calls skips the rest: Guarded shows it, and the buttons
        // stay as they were.
        engine_.SetDebugLogging(debugLogName_->text().toStdString(), 1);
        engine_.SetHomeDir(homeDir_->text().toStdString());
        engine_.SetPrivateDir(privateDir_->text().toStdString());
        engine_.SetSendTestError(sendTestError_->isChecked());
        engine_.SetSendTestInfo(sendTestInfo_->isChecked());
        engine_.SetSendTestQuestion(sendTestQuestion_->isChecked());
        engine_.Initialize();
        // The result is read back from the engine as a flag and a message, so a start that fails
        // without an exception still shows in the status box.
        initStatus_->setPlainText(
            QString::fromStdString(InitOutcomeText(engine_.Initialized(), engine_.InitMessage())));
        UpdateButtons();
    });
}

void InitializeDialog::handleShutdown() {
    Guarded(this, [this] {
        engine_.Shutdown();
        initStatus_->setPlainText(QString::fromStdString(engine_.InitMessage()));
        UpdateButtons();
    });
}

// Exactly one of the two buttons is enabled. While the engine says it is not initialised, as after
// a failed start, Initialize stays available for another try.
void InitializeDialog::UpdateButtons() {
    const bool initialized = engine_.Initialized();
    shutdownButton_->setEnabled(initialized);
    initializeButton_->setEnabled(!initialized);
}

}  // namespace morwen
