/*
 * Main window of the engine demo: it holds the engine handle, opens a modal dialog for each job
 * and shows the engine's own messages in message boxes. The constructor starts the logs and sets
 * the buttons from the engine's state. Initializing registers this window as the message handler,
 * and once that dialog closes the status text and the buttons are read again from the engine. The
 * destructor detaches the handler and then shuts the engine down.
 */
#include "morwen/app/demodialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <system_error>

#include "engine/server.h"
#include "morwen/app/dialogparts.h"
#include "morwen/app/indexdialog.h"
#include "morwen/app/initializedialog.h"
#include "morwen/app/optionsdialog.h"
#include "morwen/app/searchdialog.h"
#include "morwen/morwentext.h"

namespace morwen {

namespace {

// The engine's log of errors only (flag 4096) and its general log (flag 2), both in the user's
// data folder, which is made for them.
void StartEngineLogs(tvxengine::Server& engine, const samplekit::SampleFolders& folders) {
    // Without a data folder there is nowhere to write, so neither log is turned on.
    if (folders.data.empty())
        return;
    // The error_code overload reports a failed folder creation here instead of throwing a
    // filesystem error; the result is not examined, and logging is requested either way.
    std::error_code ignored;
    std::filesystem::create_directories(folders.data, ignored);
    engine.SetDebugLogging(folders.data + "/tvxerror.txt", 4096);
    engine.SetDebugLogging(folders.data + "/debuglog.txt", 2);
}

// Blocks in a nested event loop until the user answers. With standard buttons, exec returns the
// value of the one pressed, which is why the cast is valid.
QMessageBox::StandardButton ShowMessage(QWidget* parent, QMessageBox::Icon icon,
                                        const std::string& message,
                                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QStringLiteral("morwen"), QString::fromStdString(message), buttons,
                    parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

DemoDialog::DemoDialog(EngineHandle engine, QWidget* parent)
    : QDialog(parent),
      engine_(std::move(engine)),
      folders_(samplekit::SampleFolders::ForProgram("morwen")) {
    setObjectName(QStringLiteral("DemoDialog"));
    setWindowTitle(QStringLiteral("Tolvenix Text Retrieval Engine Demo"));

    // The layout gives the widgets added to it this dialog as parent, so Qt deletes them with the
    // dialog and the plain new calls need no matching delete.
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Tolvenix Text Retrieval Engine")), 0, 0, 1, 3);
    layout->addWidget(
        new QLabel(QStringLiteral("Runs the engine's jobs synchronously: the engine reports "
                                  "progress through the dialogs' status callbacks and its own "
                                  "messages through this dialog.")),
        1, 0, 1, 3);

    auto* versionButton =
        Named(new QPushButton(QStringLiteral("Get Engine Version")), "VersionButton");
    version_ = Named(new QLineEdit(QStringLiteral("Not Loaded")), "Version");
    version_->setReadOnly(true);
    auto* versionLabel = new QLabel(QStringLiteral("Version"));
    versionLabel->setBuddy(version_);
    layout->addWidget(versionButton, 2, 0);
    layout->addWidget(versionLabel, 2, 1);
    layout->addWidget(version_, 2, 2);

    auto* initializeButton =
        Named(new QPushButton(QStringLiteral("Initialize/Shutdown...")), "InitializeButton");
    // Pressing Enter in the window starts with initialization, which the index, search and options
    // buttons depend on.
    initializeButton->setDefault(true);
    initStatus_ = Named(new QLineEdit, "InitStatus");
    initStatus_->setReadOnly(true);
    auto* statusLabel = new QLabel(QStringLiteral("Status"));
    statusLabel->setBuddy(initStatus_);
    layout->addWidget(initializeButton, 3, 0);
    layout->addWidget(statusLabel, 3, 1);
    layout->addWidget(initStatus_, 3, 2);

    indexButton_ = Named(new QPushButton(QStringLiteral("Build Index...")), "IndexButton");
    searchButton_ = Named(new QPushButton(QStringLiteral("Search...")), "SearchButton");
    optionsButton_ = Named(new QPushButton(QStringLiteral("Options...")), "OptionsButton");
    layout->addWidget(indexButton_, 4, 0);
    layout->addWidget(searchButton_, 5, 0);
    layout->addWidget(optionsButton_, 6, 0);
    // Column 2 takes the spare width, so the version and status fields grow when the window is
    // widened.
    layout->setColumnStretch(2, 1);
    resize(560, height());

    connect(versionButton, &QPushButton::clicked, this, &DemoDialog::handleVersion);
    connect(initializeButton, &QPushButton::clicked, this, &DemoDialog::handleInitialize);
    connect(indexButton_, &QPushButton::clicked, this, &DemoDialog::handleIndex);
    connect(searchButton_, &QPushButton::clicked, this, &DemoDialog::handleSearch);
    connect(optionsButton_, &QPushButton::clicked, this, &DemoDialog::handleOptions);

    // Uses the member, since the engine parameter was moved from in the initializer list. The
    // handle must not be null, as it is dereferenced here.
    StartEngineLogs(*engine_, folders_);
    UpdateButtons();
}

// The handler is cleared first so that messages sent during Shutdown cannot reach a dialog that is
// being destroyed.
DemoDialog::~DemoDialog() {
    engine_->SetMessageHandler(nullptr);
    engine_->Shutdown();
}

// Returns to the caller only after the user closes the box, so the engine waits meanwhile; the
// same holds for the information message and the question.
void DemoDialog::ReceiveErrorMessage(const std::string& message) {
    ShowMessage(this, QMessageBox::Critical, message, QMessageBox::Ok);
}

void DemoDialog::ReceiveInfoMessage(const std::string& message) {
    ShowMessage(this, QMessageBox::Information, message, QMessageBox::Ok);
}

// Only Yes counts as consent: No, Cancel and closing the box, which Qt treats as Cancel, all
// return false.
bool DemoDialog::ReceiveQuestion(const std::string& message) {
    return ShowMessage(this, QMessageBox::Question, message,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) ==
           QMessageBox::Yes;
}

// The button for this stays enabled whether or not the engine is initialized, unlike the three job
// buttons.
void DemoDialog::handleVersion() {
    version_->setText(QString::fromStdString(
        EngineVersionLine(engine_->MajorVersion(), engine_->MinorVersion(), engine_->Build())));
}

// The handler is set before the dialog opens so that messages raised while initializing are shown.
// It stays set afterwards, so later index and search jobs report here too. The status and buttons
// are refreshed however the dialog was closed.
void DemoDialog::handleInitialize() {
    engine_->SetMessageHandler(this);
    InitializeDialog dialog(*engine_, folders_, this);
    dialog.exec();
    initStatus_->setText(QString::fromStdString(engine_->InitMessage()));
    UpdateButtons();
}

void DemoDialog::handleIndex() {
    IndexDialog dialog(*engine_, this);
    dialog.exec();
}

// The search window lives only for this call, while the view folder and opener are members and so
// outlast each search.
void DemoDialog::handleSearch() {
    SearchDialog dialog(*engine_, viewFolder_, opener_, this);
    dialog.exec();
}

void DemoDialog::handleOptions() {
    OptionsDialog dialog(*engine_, this);
    dialog.exec();
}

// Must run after anything that may change the engine's state: a shutdown has to disable these
// buttons again just as initialization enables them.
void DemoDialog::UpdateButtons() {
    const bool initialized = engine_->Initialized();
    searchButton_->setEnabled(initialized);
    indexButton_->setEnabled(initialized);
    optionsButton_->setEnabled(initialized);
}

}  // namespace morwen
