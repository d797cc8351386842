// What velmora's window tests share: a program started with its folders, its settings hive
// and its databases in a temporary folder, a connection prompt the test answers, the dialogs'
// controls by name, and searches of the indexes the dialogs build.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "samplekit/demosettings.h"
#include "samplekit/samplefolders.h"
#include "testsupport/tempfolder.h"
#include "velmora/app/cconnectiondialog.h"
#include "velmora/app/cindexdialog.h"
#include "velmora/app/cmaindialog.h"
#include "velmora/app/velmoraprogram.h"
#include "velmora/connectionchoice.h"

// GoogleTest finds this by the argument's namespace, so it has to stay in the global one, where
// QString lives. Without it a failed comparison would print the string as a list of characters.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace velmoratest {

// Thirty seconds is only the upper limit of a wait; each wait ends as soon as its condition holds.
constexpr int kTimeoutMs = 30000;
// The number of rows in the sample database. It must change together with that database, as the
// tests compare whole indexes with it.
constexpr int kSampleRows = 44;
// Finds every document of an index.
constexpr const char* kEveryRow = "not xyzzyqq";

// SetUp prepares only folders, environment and database. The program starts with the first
// StartProgram or OpenIndexDialog, which leaves a test room to save settings or set the fields
// below beforehand.
class VelmoraWindowsTest : public ::testing::Test {
protected:
    using ConnectionChoice = velmora::ConnectionChoice;

    void SetUp() override {
        std::filesystem::create_directories(folder_ / "registry");
        std::filesystem::create_directories(folder_ / "temp");
        std::filesystem::create_directories(folder_ / "data");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", (folder_ / "temp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs without
        // its database.
        ASSERT_TRUE(std::filesystem::exists(VELMORA_SAMPLE_DATABASE))
            << "the build makes the sample database " << VELMORA_SAMPLE_DATABASE;
        // The tests index a copy, so the database the build made stays out of their reach.
        std::filesystem::copy_file(VELMORA_SAMPLE_DATABASE, folder_ / "sample.db");
        choice_.sqliteFile = (folder_ / "sample.db").string();
    }
    void TearDown() override {
        // The program goes while the variables still point into the temporary folder, so whatever
        // it writes on its way out lands there too. Events still queued are handled before the
        // variables are cleared.
        program_.reset();
        QApplication::processEvents();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DATA_HOME");
    }

    std::string DefaultIndex() const { return (folder_ / "data" / "index").string(); }

    // Picks the prompt once, from connectionDialog_. The test's own prompt holds the fixture
    // itself, so changes to choice_ or duringPrompt_ made later still count at the next click on
    // Index.
    CMainDialog* StartProgram() {
        samplekit::SampleFolders folders;
        folders.program = folder_.string();
        folders.data = (folder_ / "data").string();
        folders.debugLog = (folder_ / "temp" / "debuglog.txt").string();
        folders.defaultIndex = DefaultIndex();
        ConnectionPrompt prompt = [this](const std::string& nameToOpen) {
            ++prompts_;
            EXPECT_EQ(nameToOpen, "");
            // Runs inside the click on Index, before the job starts; tests use it to queue what
            // should happen during the job.
            if (duringPrompt_)
                duringPrompt_();
            return cancelPrompt_ ? std::nullopt : std::optional<ConnectionChoice>(choice_);
        };
        // With the real dialog the test's prompt is dropped, so prompts_ stays 0 and duringPrompt_
        // is not called.
        if (connectionDialog_)
            prompt = VelmoraProgram::DialogPrompt(choice_.sqliteFile);
        program_ = std::make_unique<VelmoraProgram>(folders, prompt);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(program_->MainDialog(), kTimeoutMs));
        return program_->MainDialog();
    }

    template <typename T>
    static T* Child(QWidget* window, const char* name) {
        // Looks through all descendants for both the type and the object name, so a control of
        // another type under the right name also counts as missing.
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    CIndexDialog* OpenIndexDialog() {
        // Reuses a running program, so a test can call StartProgram itself first.
        CMainDialog* main = program_ ? program_->MainDialog() : StartProgram();
        QTest::mouseClick(Child<QPushButton>(main, "IndexButton"), Qt::LeftButton);
        // Asked for only after the click, which is what opens the dialog.
        CIndexDialog* dialog = main->IndexDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, kTimeoutMs));
        }
        return dialog;
    }

    // Clicks Index; the job runs to its end inside the click.
    static void RunIndex(CIndexDialog* dialog, const std::string& indexPath) {
        Child<QLineEdit>(dialog, "IndexPath")->setText(QString::fromStdString(indexPath));
        QTest::mouseClick(Child<QPushButton>(dialog, "IndexButton"), Qt::LeftButton);
    }

    // The names a search of `index` finds.
    std::vector<std::string> Search(const std::string& index, const std::string& request) {
        // Uses the program's own engine, so a program must have been started.
        auto job = program_->Engine().NewSearchJob();
        job->SetIndexesToSearch("\"" + index + "\"");
        job->SetRequest(request);
        job->Execute();
        std::vector<std::string> names;
        const auto results = job->Results();
        // Without results the loop does not run and the list is empty, just as for a search that
        // finds nothing.
        for (int i = 0; results && i < results->Count(); ++i) {
            // Selects document i; DocName then gives the name of the selected one.
            results->GetNthDoc(i);
            names.push_back(results->DocName());
        }
        return names;
    }

    static std::string Saved(const char* key) {
        // The default text tells a key that was never saved from one saved empty.
        return samplekit::DemoSettings::GetSetting(samplekit::kDemoApplication,
                                                   samplekit::kSettingsSection, key, "<none>");
    }

    // Builds the index of the sample's rows at `index` through the index dialog.
    void BuildGoodIndex(CIndexDialog* dialog, const std::string& index) {
        RunIndex(dialog, index);
        // A fatal failure here leaves only this function; the calling test goes on.
        ASSERT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    }

    testsupport::TempFolder folder_{"velmora-windows"};
    ConnectionChoice choice_;
    // The program's own connection dialog instead of the test's prompt.
    bool connectionDialog_ = false;
    bool cancelPrompt_ = false;
    std::function<void()> duringPrompt_;
    int prompts_ = 0;
    // Declared after folder_, so it would be destroyed before the folder even if TearDown had not
    // reset it.
    std::unique_ptr<VelmoraProgram> program_;
};

// Answers the connection dialog that the next modal loop shows with `button`.
inline void AnswerConnectionDialog(QDialogButtonBox::StandardButton button) {
    // Armed before the dialog exists: the zero timer fires once the dialog's own modal loop
    // processes events, while the caller is still blocked inside it.
    QTimer::singleShot(0, [button] {
        auto* dialog = qobject_cast<CConnectionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no connection dialog is shown";
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("Buttons"));
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    });
}

}  // namespace velmoratest
