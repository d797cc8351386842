// quillon's index and merge dialogs under a real display, over a good index that a run would
// make anew: a folder to index that is not there, or a source index that cannot be read, starts
// no run, and the status says the index is unchanged; the index still finds what it found.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "engine/searchjob.h"
#include "engine/server.h"
#include "quillon/app/cindexdialog.h"
#include "quillon/app/cmergedialog.h"
#include "quillon/app/quillonprogram.h"
#include "quillon/tests/testindex.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"

namespace {

namespace fs = std::filesystem;

// An upper limit in milliseconds; the waits return as soon as their condition holds.
constexpr int kTimeoutMs = 30000;

// Gives every test its own folder with a good index of three documents, and a way to count them
// again after the dialog has been used.
class KeptIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "registry");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
        // BuildIndex returns an error text, empty when the index was built.
        ASSERT_EQ(quillontest::BuildIndex(folder_, {{"alpha.txt", "fox one"},
                                                    {"beta.txt", "a lazy fox"},
                                                    {"gamma.txt", "cats and a fox"}}),
                  "");
        // Proves the starting count, so that a 3 at the end of a test means the index was kept.
        ASSERT_EQ(Documents(), 3);
    }
    // The variables belong to the whole process and would otherwise still name this test's folder
    // in the next one.
    void TearDown() override {
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
    }

    std::string Index() const { return (folder_ / "index").string(); }

    // Documents of the index: each holds "fox".
    long long Documents() {
        // Each call searches the index again with a new job. A failed search is reported by
        // EXPECT_TRUE, and the count is still returned.
        auto job = engine_.NewSearchJob();
        job->SetRequest("fox");
        job->SetIndexesToSearch(Index());
        EXPECT_TRUE(job->Execute()) << job->Errors().Text();
        return job->FileCount();
    }

    // ASSERT_NE leaves just this helper when the box is missing; the test itself goes on with the
    // failure recorded.
    static void SetText(QWidget* dialog, const char* name, const std::string& text) {
        auto* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setText(QString::fromStdString(text));
    }
    static QString Status(QWidget* dialog) {
        return dialog->findChild<QLineEdit*>(QStringLiteral("Status"))->text();
    }
    static void Click(QWidget* dialog, const char* button) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the engine goes before the folder that holds its
    // index.
    testsupport::TempFolder folder_{"quillon-kept-index"};
    tvxengine::Server engine_;
};

TEST_F(KeptIndexTest, MakingTheIndexAnewFromAMissingFolderStartsNoRun) {
    CIndexDialog dialog(engine_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kTimeoutMs));
    SetText(&dialog, "IndexPath", Index());
    // This path is not created anywhere in the test.
    const std::string missing = (folder_ / "moved-away").string();
    SetText(&dialog, "DirToIndex", missing);
    dialog.findChild<QCheckBox*>(QStringLiteral("CreateCB"))->setChecked(true);
    dialog.findChild<QCheckBox*>(QStringLiteral("AddCB"))->setChecked(true);
    Click(&dialog, "IndexButton");
    // With no run started this holds at once. Should a run start after all, waiting for its end
    // makes the count below show what it did to the index.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, kTimeoutMs));
    EXPECT_EQ(Status(&dialog).toStdString(),
              "Folder to index not found: " + missing + "; the index is unchanged.");
    EXPECT_EQ(Documents(), 3);
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("IndexButton"))->isEnabled());
}

TEST_F(KeptIndexTest, MakingATargetAnewFromAnUnreadableSourceStartsNoMerge) {
    // The owner is declared first so that the dialog is destroyed before it; a parent destroyed
    // first would try to delete a child that lives on the stack.
    QWidget owner;
    CMergeDialog dialog(engine_, &owner);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kTimeoutMs));
    SetText(&dialog, "TargetIndexPath", Index());
    // The folder does not exist, so the one source given cannot be read as an index.
    SetText(&dialog, "MergePath1", (folder_ / "no-index").string());
    dialog.findChild<QCheckBox*>(QStringLiteral("ClearTargetCB"))->setChecked(true);
    Click(&dialog, "StartButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Busy(); }, kTimeoutMs));
    const std::string status = Status(&dialog).toStdString();
    // The reason for the failure is not compared word for word: the status has to name the source
    // and end with the promise about the index.
    EXPECT_NE(status.find("no-index"), std::string::npos) << status;
    EXPECT_TRUE(Status(&dialog).endsWith(QStringLiteral("; the index is unchanged."))) << status;
    EXPECT_EQ(Documents(), 3);
}

}  // namespace

int main(int argc, char** argv) {
    // Listing the tests opens no window, so it works without a display; running them without one
    // ends with an exit code of its own.
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    QuillonProgram::PrepareWebEngine();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
