// morwen's dialogs under a real display: start-up before initialising, initialising and shutting
// down with the engine's test messages answered, the indexing options both ways, a synchronous
// index with its status steps and both stops, an index left as it was when no finished new one
// takes its place, searches with their callbacks, and found documents converted and opened in
// each format. The index, the documents, the settings hive and the
// temporary and data folders lie in a test folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/indexjob.h"
#include "engine/options.h"
#include "engine/searchjob.h"
#include "engine/server.h"
#include "engine/serverfactory.h"
#include "morwen/app/demodialog.h"
#include "morwen/app/indexdialog.h"
#include "morwen/app/initializedialog.h"
#include "morwen/app/optionsdialog.h"
#include "morwen/app/searchdialog.h"
#include "morwen/morwentext.h"
#include "samplekit/demosettings.h"
#include "samplekit/privatetempfolder.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"

// Qt texts in gtest messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;
using morwen::DemoDialog;
using morwen::IndexDialog;
using morwen::OptionsDialog;
using morwen::SearchDialog;

// Long enough for a slow shared machine; a script that waits longer has lost its window.
constexpr qint64 kScriptDeadlineMs = 60000;

// Answers modal windows as they come up: each step waits for an active modal window that it
// matches, then acts on it from the event loop (so that a window the action opens runs its own
// loop while the script goes on). Steps that never come up fail the test at the deadline, and
// every modal window is then closed so that the test ends.
class ModalScript : public QObject {
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    // Polls every 20 ms. A script has to be filled before the click that opens the first window,
    // because such a click does not return while a modal window runs its own loop.
    ModalScript() {
        clock_.start();
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }
    // Steps left over mean that a window the test counted on was not shown.
    ~ModalScript() override {
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " modal window(s) never came up";
    }

    // Steps are matched strictly in the order they were added; a window that belongs to a later
    // step has to wait until the ones before it are done.
    ModalScript& Then(Match match, Act act) {
        steps_.push_back({std::move(match), std::move(act)});
        return *this;
    }

    // Answers a message box that shows `icon` with `button`, keeping its text.
    ModalScript& AnswerBox(QMessageBox::Icon icon, QMessageBox::StandardButton button) {
        return Then(
            [icon](QWidget* w) {
                // A modal window that is no message box gives a null pointer here, so the step
                // goes on waiting.
                auto* box = qobject_cast<QMessageBox*>(w);
                return box != nullptr && box->icon() == icon;
            },
            [this, button](QWidget* w) {
                // The match has already checked the type, so the static cast holds.
                auto* box = static_cast<QMessageBox*>(w);
                // The text is taken before the click, which closes the box.
                texts.push_back(box->text());
                QTest::mouseClick(box->button(button), Qt::LeftButton);
            });
    }

    // Acts on the modal dialog named `name`.
    ModalScript& OnDialog(const char* name, Act act) {
        return Then([name](QWidget* w) { return w->objectName() == QLatin1String(name); },
                    std::move(act));
    }

    std::vector<QString> texts;  // the texts of the message boxes answered

private:
    struct Step {
        Match match;
        Act act;
    };
    // Handles at most one step per tick and returns at once when nothing is left, so a finished
    // script can stay alive beside a new one.
    void Poll() {
        if (steps_.empty() || acting_)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // The time runs from the construction of the script, not from the last step, so the limit
        // covers the whole sequence.
        if (clock_.elapsed() > kScriptDeadlineMs) {
            ADD_FAILURE() << "a modal window did not come up; active: "
                          << (modal ? modal->objectName().toStdString() : "none");
            // Emptied so that the destructor does not report the same failure again. Closing the
            // windows lets the blocked click in the test return.
            steps_.clear();
            while (QWidget* open = QApplication::activeModalWidget())
                open->close();
            return;
        }
        if (modal == nullptr || !steps_.front().match(modal))
            return;
        // Moved out first, as pop_front destroys the step; the lambda below then keeps a copy of
        // its own.
        Act act = std::move(steps_.front().act);
        steps_.pop_front();
        // Keeps the next ticks from taking another step before this action has started.
        acting_ = true;
        QTimer::singleShot(0, modal, [this, act, modal] {
            // Cleared before the action and not after it: the action may click a button that opens
            // another modal window, and the step for that window has to be polled while the action
            // is still waiting inside the click.
            acting_ = false;
            act(modal);
        });
    }

    std::deque<Step> steps_;
    QTimer timer_;
    QElapsedTimer clock_;
    bool acting_ = false;
};

// Searches all descendants of the window by object name. A missing widget is reported by name, but
// the null pointer is still returned, so a caller that uses it directly relies on the name being
// right.
template <class Widget>
Widget* Find(QWidget* window, const char* name) {
    auto* widget = window->findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << "no " << name;
    return widget;
}

// A real mouse click, so the slot has run when this returns. The ASSERT macros leave this function
// only, not the test that called it. The check for a disabled button matters because such a button
// would ignore the click without a word.
void Click(QWidget* window, const char* button) {
    QPushButton* target = Find<QPushButton>(window, button);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isEnabled()) << button << " is disabled";
    QTest::mouseClick(target, Qt::LeftButton);
}

// True once no modal window is open (within a few seconds).
bool NoModalWindowLeft() {
    // qWaitFor keeps the event loop running while it waits, which the closing windows need, and
    // returns as soon as the condition holds.
    return QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000);
}

// Clicks a check box or radio button on its indicator (a wide one takes no click far right of
// its text).
void ClickIndicator(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    // Half the height is used for both coordinates: a box 20 pixels high is clicked at (10, 10),
    // close to its left edge.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(button->height() / 2, button->height() / 2));
}

// Toggles the box: called on one that is already ticked, it clears it.
void Check(QWidget* window, const char* name) {
    ClickIndicator(Find<QCheckBox>(window, name));
}

// Unlike a check box, a radio button that is already chosen stays chosen when clicked.
void Choose(QWidget* window, const char* name) {
    ClickIndicator(Find<QRadioButton>(window, name));
}

// Looks for a line edit first and then for a plain text box. The text is set through the widget,
// so change signals fire as if it had been typed, but no focus event does.
void SetText(QWidget* window, const char* name, const std::string& text) {
    if (auto* line = window->findChild<QLineEdit*>(QLatin1String(name)))
        line->setText(QString::fromStdString(text));
    else if (auto* box = window->findChild<QPlainTextEdit*>(QLatin1String(name)))
        box->setPlainText(QString::fromStdString(text));
    else
        ADD_FAILURE() << "no text box " << name;
}

// Reads either kind of box. An unknown name fails the test and gives an empty text, so the caller
// can go on.
QString TextOf(QWidget* window, const char* name) {
    if (auto* line = window->findChild<QLineEdit*>(QLatin1String(name)))
        return line->text();
    if (auto* box = window->findChild<QPlainTextEdit*>(QLatin1String(name)))
        return box->toPlainText();
    ADD_FAILURE() << "no text box " << name;
    return {};
}

// Three documents with "fox" (one whose name holds " ["), one without.
const std::vector<std::pair<std::string, std::string>> kDocuments = {
    {"alpha.txt", "the quick fox jumps. another fox here. a third fox"},
    {"beta.txt", "a lazy fox and a sleeping dog"},
    {"notes [draft].txt", "draft notes about a fox"},
    {"gamma.txt", "cats only, nothing else here"},
};

// Gives each test a folder of its own: gtest makes a new fixture object per test, and folder_ is a
// member of it.
class MorwenWindowsTest : public ::testing::Test {
protected:
    // The variables point the settings, temporary files and user data into the test folder. They
    // have to be set before a test makes an engine or a dialog, so derived fixtures call this
    // first.
    void SetUp() override {
        fs::create_directories(folder_ / "registry");
        fs::create_directories(folder_ / "temp");
        fs::create_directories(folder_ / "data");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", (folder_ / "temp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        for (const auto& [name, content] : kDocuments)
            folder_.write("docs/" + name, content);
    }
    // Removes the variables; values they may have had before the test are not put back.
    void TearDown() override {
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DATA_HOME");
    }

    std::string Docs() const { return (folder_ / "docs").string(); }
    std::string IndexPath() const { return (folder_ / "index").string(); }

    // An initialised engine on the test folders, as the initialise dialog leaves it.
    std::unique_ptr<tvxengine::Server> InitializedEngine() const {
        // EXPECT is used here because the ASSERT macros need a void function. A failed start is
        // reported with the engine's own message, and the engine is returned all the same.
        auto engine = std::make_unique<tvxengine::Server>();
        engine->SetHomeDir(folder_.string());
        engine->SetPrivateDir((folder_ / "data" / "private").string());
        EXPECT_EQ(engine->Initialize(), 0) << engine->InitMessage();
        return engine;
    }

    // Indexes the documents (or `folder`) into the test index without the dialogs.
    void BuildIndex(tvxengine::Server& engine, const std::string& folder = "") const {
        // Create and add are both set, so the run makes the index anew and fills it. An empty
        // `folder` stands for the four documents written in SetUp.
        auto job = engine.NewIndexJob();
        job->SetIndexPath(IndexPath());
        job->SetActionCreate(true);
        job->SetActionAdd(true);
        job->SetToAddDir(folder.empty() ? Docs() : folder);
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    }

    // The number of documents of the test index that hold `word`.
    long long DocumentsWith(tvxengine::Server& engine, const std::string& word) const {
        // Counts files and not hits: "fox" occurs five times in kDocuments, three of them in
        // alpha.txt, and gives 3 here.
        auto job = engine.NewSearchJob();
        job->SetIndexesToSearch(IndexPath());
        job->SetRequest(word);
        job->Execute();
        return job->FileCount();
    }

    testsupport::TempFolder folder_{"morwen-windows"};
};

// --- main dialog ------------------------------------------------------------------------------

DemoDialog* NewDemoDialog() {
    // The dialog deletes itself once closed, so a test ends with close() and must not use the
    // pointer after that.
    auto* dialog = new DemoDialog(morwen::EngineHandle(tvxNewServer(), tvxDeleteServer));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
}

// Initialize is not called in this test, so the version and the log file have to come from an
// engine that is merely constructed.
TEST_F(MorwenWindowsTest, BeforeInitialisingOnlyTheVersionAndInitialiseWork) {
    DemoDialog* dialog = NewDemoDialog();
    EXPECT_EQ(dialog->windowTitle(), "Tolvenix Text Retrieval Engine Demo");
    for (const char* name : {"SearchButton", "IndexButton", "OptionsButton"})
        EXPECT_FALSE(Find<QPushButton>(dialog, name)->isEnabled()) << name;
    EXPECT_TRUE(Find<QPushButton>(dialog, "InitializeButton")->isDefault());
    EXPECT_EQ(TextOf(dialog, "Version"), "Not Loaded");
    Click(dialog, "VersionButton");
    EXPECT_EQ(TextOf(dialog, "Version"), " 6. 0 (Build  1)");
    // The engine's logs lie in the user's data folder.
    EXPECT_TRUE(fs::exists(folder_ / "data" / "tolvenix" / "morwen" / "debuglog.txt"));
    dialog->close();
}

// One answer to the engine's test question, with the words the debug log must then hold. The name
// becomes the suffix of the test's name.
struct QuestionCase {
    const char* name;
    QMessageBox::StandardButton answer;
    const char* logged;
};

// gtest finds this by argument type and prints the name in its messages in place of the raw bytes
// of the struct.
void PrintTo(const QuestionCase& c, std::ostream* out) {
    *out << c.name;
}

class InitializeTest : public MorwenWindowsTest,
                       public ::testing::WithParamInterface<QuestionCase> {};

// Goes through the initialise dialog twice, first to start the engine and then to shut it down,
// and looks at the main dialog's buttons after each.
TEST_P(InitializeTest, TestMessagesAreShownAndOnlyYesAnswersTheQuestionTrue) {
    DemoDialog* dialog = NewDemoDialog();
    const std::string log = (folder_ / "init-log.txt").string();
    const std::string privateDir = (folder_ / "data" / "tolvenix" / "morwen").string();
    // Filled inside the script and checked after the dialog has closed, when its widgets can no
    // longer be asked.
    QString statusAfterInitialize;
    bool shutdownEnabled = false;
    // The first step's click on InitializeButton stays inside the message boxes while the three
    // later steps answer them. When it returns, the boxes are done and the status is final.
    ModalScript script;
    script
        .OnDialog(
            "InitializeDlg",
            [&](QWidget* init) {
                EXPECT_EQ(init->windowTitle(), "Initialize Tolvenix DLL");
                EXPECT_EQ(TextOf(init, "PrivateDir").toStdString(), privateDir);
                EXPECT_FALSE(Find<QPushButton>(init, "ShutdownButton")->isEnabled());
                SetText(init, "DebugLogName", log);
                // The boxes are ticked in the order in which the steps below expect the messages:
                // error, information, question.
                for (const char* box : {"SendTestErrorCB", "SendTestInfoCB", "SendTestQuestionCB"})
                    Check(init, box);
                Click(init, "InitializeButton");  // the message boxes come up inside
                statusAfterInitialize = TextOf(init, "InitStatus");
                shutdownEnabled = Find<QPushButton>(init, "ShutdownButton")->isEnabled();
                Click(init, "CloseButton");
            })
        .AnswerBox(QMessageBox::Critical, QMessageBox::Ok)
        .AnswerBox(QMessageBox::Information, QMessageBox::Ok)
        .AnswerBox(QMessageBox::Question, GetParam().answer);
    Click(dialog, "InitializeButton");
    EXPECT_TRUE(NoModalWindowLeft());

    // ASSERT, because the lines below index into the vector.
    ASSERT_EQ(script.texts.size(), 3u);
    EXPECT_EQ(script.texts[0], "This is a test error message from the Tolvenix Engine");
    EXPECT_EQ(script.texts[1], "This is a test info message from the Tolvenix Engine");
    EXPECT_EQ(script.texts[2], "This is a test question from the Tolvenix Engine");
    EXPECT_TRUE(statusAfterInitialize.startsWith("OK: ")) << statusAfterInitialize.toStdString();
    EXPECT_TRUE(shutdownEnabled);
    // Cancel has to be logged as "answered no", so closing the question without an answer does not
    // count as consent.
    EXPECT_NE(testsupport::readFile(log).find(GetParam().logged), std::string::npos)
        << testsupport::readFile(log);
    EXPECT_EQ(TextOf(dialog, "InitStatus").toStdString(), dialog->Engine().InitMessage());
    for (const char* name : {"SearchButton", "IndexButton", "OptionsButton"})
        EXPECT_TRUE(Find<QPushButton>(dialog, name)->isEnabled()) << name;

    // Shutting down disables the job buttons again once the dialog is closed.
    QString statusAfterShutdown;
    // The first script is still alive, but it has no steps left and ignores the windows of this
    // round.
    ModalScript shutdown;
    shutdown.OnDialog("InitializeDlg", [&](QWidget* init) {
        // An engine that is already initialised must be shut down before it can be initialised
        // again.
        EXPECT_FALSE(Find<QPushButton>(init, "InitializeButton")->isEnabled());
        Click(init, "ShutdownButton");
        statusAfterShutdown = TextOf(init, "InitStatus");
        init->close();
    });
    Click(dialog, "InitializeButton");
    EXPECT_TRUE(NoModalWindowLeft());
    // Both texts come from the engine: the dialog shows the message it left after the shutdown.
    EXPECT_EQ(statusAfterShutdown.toStdString(), dialog->Engine().InitMessage());
    EXPECT_FALSE(dialog->Engine().Initialized());
    for (const char* name : {"SearchButton", "IndexButton", "OptionsButton"})
        EXPECT_FALSE(Find<QPushButton>(dialog, name)->isEnabled()) << name;
    dialog->close();
}

INSTANTIATE_TEST_SUITE_P(Answers, InitializeTest,
                         ::testing::Values(QuestionCase{"Yes", QMessageBox::Yes, "answered yes"},
                                           QuestionCase{"No", QMessageBox::No, "answered no"},
                                           QuestionCase{"Cancel", QMessageBox::Cancel,
                                                        "answered no"}),
                         [](const auto& c) { return std::string(c.param.name); });

// Points the home folder at a path that does not exist. The error box opens inside the click on
// InitializeButton, so its step comes second in the script although the dialog's own step is still
// running.
TEST_F(MorwenWindowsTest, AFailedInitialisationSaysSoAndKeepsTheJobButtonsOff) {
    DemoDialog* dialog = NewDemoDialog();
    QString status;
    ModalScript script;
    script
        .OnDialog("InitializeDlg",
                  [&](QWidget* init) {
                      SetText(init, "HomeDir", (folder_ / "no such folder").string());
                      Click(init, "InitializeButton");
                      status = TextOf(init, "InitStatus");
                      // The button has to stay usable so that the user can correct the folder and
                      // try again.
                      EXPECT_TRUE(Find<QPushButton>(init, "InitializeButton")->isEnabled());
                      init->close();
                  })
        .AnswerBox(QMessageBox::Critical, QMessageBox::Ok);
    Click(dialog, "InitializeButton");
    EXPECT_TRUE(NoModalWindowLeft());
    EXPECT_TRUE(status.startsWith("Failed: ")) << status.toStdString();
    EXPECT_FALSE(Find<QPushButton>(dialog, "SearchButton")->isEnabled());
    dialog->close();
}

TEST_F(MorwenWindowsTest, TheJobButtonsOpenTheirDialogs) {
    DemoDialog* dialog = NewDemoDialog();
    // Initialises the engine directly, which the main dialog does not notice by itself.
    dialog->Engine().SetHomeDir(folder_.string());
    ASSERT_EQ(dialog->Engine().Initialize(), 0);
    // The buttons follow the engine once the initialise dialog has been shown.
    ModalScript script;
    script.OnDialog("InitializeDlg", [](QWidget* init) { init->close(); })
        .OnDialog("IndexDialog", [](QWidget* w) { w->close(); })
        .OnDialog("SearchDialog", [](QWidget* w) { w->close(); })
        .OnDialog("OptionsDialog", [](QWidget* w) { w->close(); });
    // The buttons are clicked in the order of the script's steps. With two of them swapped, the
    // first step would wait for the wrong window until the deadline.
    for (const char* button : {"InitializeButton", "IndexButton", "SearchButton", "OptionsButton"})
        Click(dialog, button);
    dialog->close();
}

// --- options ----------------------------------------------------------------------------------

TEST_F(MorwenWindowsTest, OptionsAreShownEditedSavedAndReadBack) {
    // Seeds the options through the engine, edits them in the dialog and reads them back through
    // the engine, so showing and saving are checked apart from each other.
    auto engine = InitializedEngine();
    {
        auto options = engine->NewOptions();
        options->SetBinaryFiles(1);
        options->SetHyphens(7);  // outside 1 to 3: shown as "All three"
        options->SetIndexNumbers(0);
        options->SetAlphabet("alpha.txt");
        options->Save();
    }
    {
        OptionsDialog dialog(*engine);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Indexing Options");
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "FilterText")->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "HyphensAllThree")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&dialog, "IndexNumbers")->isChecked());
        EXPECT_EQ(TextOf(&dialog, "AlphabetName"), "alpha.txt");

        Choose(&dialog, "DoNotIndex");
        Choose(&dialog, "HyphensAsSpaces");
        // The box starts clear because the option was saved as 0, so this one click ticks it, and
        // 1 is expected below.
        Check(&dialog, "IndexNumbers");
        SetText(&dialog, "AlphabetName", "letters.txt");
        SetText(&dialog, "StemmingRulesFile", "rules.xml");
        SetText(&dialog, "NoiseWordFile", "noise.txt");
        Click(&dialog, "OkButton");
        // OK closes the dialog as well as saving.
        EXPECT_FALSE(dialog.isVisible());
    }
    // A fresh options object shows what the engine holds, not what the dialog had in its controls.
    auto saved = engine->NewOptions();
    EXPECT_EQ(saved->BinaryFiles(), 3);
    EXPECT_EQ(saved->Hyphens(), 3);
    EXPECT_EQ(saved->IndexNumbers(), 1);
    EXPECT_EQ(saved->Alphabet(), "letters.txt");
    EXPECT_EQ(saved->StemmingRulesFile(), "rules.xml");
    EXPECT_EQ(saved->NoiseWordList(), "noise.txt");

    // Each radio choice is written as its value, and read back into the same choice.
    struct Choice {
        // A pair of radio buttons, one from each group, with the numbers the engine must hold
        // after OK.
        const char* binary;
        int binaryValue;
        const char* hyphens;
        int hyphensValue;
    };
    // The hyphen value 3, HyphensAsSpaces, was covered by the edit above, so these rounds take 1,
    // 2 and 4.
    for (const Choice& c : {Choice{"FilterText", 1, "IgnoreHyphens", 1},
                            Choice{"IndexCompletely", 2, "HyphensAsSearchable", 2},
                            Choice{"DoNotIndex", 3, "HyphensAllThree", 4}}) {
        {
            OptionsDialog dialog(*engine);
            dialog.show();
            Choose(&dialog, c.binary);
            Choose(&dialog, c.hyphens);
            Click(&dialog, "OkButton");
        }
        EXPECT_EQ(engine->NewOptions()->BinaryFiles(), c.binaryValue) << c.binary;
        EXPECT_EQ(engine->NewOptions()->Hyphens(), c.hyphensValue) << c.hyphens;
        // Not shown, as the constructor alone has to set the buttons from the saved options.
        OptionsDialog again(*engine);
        EXPECT_TRUE(Find<QRadioButton>(&again, c.binary)->isChecked()) << c.binary;
        EXPECT_TRUE(Find<QRadioButton>(&again, c.hyphens)->isChecked()) << c.hyphens;
    }

    // Cancel leaves the options alone.
    OptionsDialog dialog(*engine);
    dialog.show();
    // The alphabet was last saved as "letters.txt" and the rounds above did not touch it, so that
    // name must still be there after Cancel.
    SetText(&dialog, "AlphabetName", "ignored.txt");
    Click(&dialog, "CancelButton");
    EXPECT_EQ(engine->NewOptions()->Alphabet(), "letters.txt");
}

// --- index ------------------------------------------------------------------------------------

TEST_F(MorwenWindowsTest, IndexingShowsEachStepAndFileAndKeepsTheFields) {
    auto engine = InitializedEngine();
    // Saved before the dialog is made, so the ticked box below shows that the dialog reads its
    // settings while it is constructed.
    samplekit::DemoSettings::SaveSetting("TolvenixEngineDemo6", "Settings", "CreateIndex", "1");
    IndexDialog dialog(*engine);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Index");
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "CreateCB")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "AddCB")->isChecked());
    EXPECT_FALSE(Find<QPushButton>(&dialog, "StopButton")->isEnabled());
    SetText(&dialog, "IndexPath", IndexPath());
    SetText(&dialog, "DirToIndex", Docs());
    SetText(&dialog, "IncludeFilters", "*.txt");
    // gamma.txt passes the include filter and is then taken out by this one, which leaves three
    // documents for the index.
    SetText(&dialog, "ExcludeFilters", "gamma*");

    // Collects every status text in order. The job runs inside the click, so a signal is the way
    // to look at the dialog in the middle of the run.
    std::vector<QString> shown;
    bool stopsEnabled = false;
    bool closeEnabled = true;
    auto* status = Find<QLineEdit>(&dialog, "Status");
    QObject::connect(status, &QLineEdit::textChanged, [&](const QString& text) {
        shown.push_back(text);
        // Each change overwrites both flags, so the checks below judge the last text, "Done". Even
        // then the stop buttons must be on and the close button off, because the job has not
        // returned yet.
        stopsEnabled = Find<QPushButton>(&dialog, "StopButton")->isEnabled() &&
                       Find<QPushButton>(&dialog, "StopImmediatelyButton")->isEnabled();
        closeEnabled = Find<QPushButton>(&dialog, "CloseButton")->isEnabled();
        // Closing is refused while the job runs.
        dialog.close();
    });
    Click(&dialog, "IndexButton");  // returns when the job has ended

    const std::string alpha = (folder_ / "docs" / "alpha.txt").string();
    // Looks for an exact text anywhere in the list. The order is not checked, apart from "Done" as
    // the last one.
    auto showed = [&](const std::string& text) {
        return std::find(shown.begin(), shown.end(), QString::fromStdString(text)) != shown.end();
    };
    for (const char* step : {"Creating index", "Checking files", "Storing words", "Done"})
        EXPECT_TRUE(showed(step)) << step;
    EXPECT_TRUE(showed("Indexing " + alpha + "..."));
    EXPECT_TRUE(showed("Indexing " + alpha + "... Done"));
    EXPECT_FALSE(showed("Indexing " + (folder_ / "docs" / "gamma.txt").string() + "..."));
    EXPECT_EQ(shown.back(), "Done");
    EXPECT_TRUE(stopsEnabled);
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(dialog.isVisible()) << "a close during the job was refused";
    EXPECT_EQ(Find<QProgressBar>(&dialog, "ProgressBar1")->value(), 100);
    EXPECT_FALSE(Find<QPushButton>(&dialog, "StopButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(&dialog, "CloseButton")->isEnabled());
    // alpha.txt, beta.txt and the draft are in. The zero for "cats" on the next line confirms that
    // gamma.txt was left out of the index, not just out of the status.
    EXPECT_EQ(DocumentsWith(*engine, "fox"), 3);
    EXPECT_EQ(DocumentsWith(*engine, "cats"), 0);

    // Steps without a text of their own leave the status alone.
    const QString before = status->text();
    // Called directly, without a job.
    dialog.ReceiveStep(4);
    dialog.ReceiveStep(1);
    EXPECT_EQ(status->text(), before);

    // Every close attempt writes the fields.
    Find<QCheckBox>(&dialog, "CreateCB")->setChecked(false);
    Click(&dialog, "CloseButton");
    EXPECT_FALSE(dialog.isVisible());
    // The fallback "?" tells a key that was not written from one saved as an empty text.
    auto saved = [](const char* key) {
        return samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", key, "?");
    };
    EXPECT_EQ(saved("IndexPath"), IndexPath());
    // The index path is saved under the search dialog's key too, so a search dialog opened next
    // starts with the index just made.
    EXPECT_EQ(saved("IndexesToSearch"), IndexPath());
    EXPECT_EQ(saved("ToAddDir"), Docs());
    EXPECT_EQ(saved("ToAddIncludeFilters"), "*.txt");
    EXPECT_EQ(saved("ToAddExcludeFilters"), "gamma*");
    // The setting was "1" at the start of the test, so this value comes from the box cleared
    // above.
    EXPECT_EQ(saved("CreateIndex"), "0");
    IndexDialog reopened(*engine);
    EXPECT_EQ(TextOf(&reopened, "DirToIndex").toStdString(), Docs());
    EXPECT_FALSE(Find<QCheckBox>(&reopened, "CreateCB")->isChecked());
}

// One way to stop a run. The answer tells the job what to do with its work so far: -1 ends it and
// keeps that work, -2 ends it and leaves the index as it was before.
struct StopCase {
    const char* name;
    bool create;                       // the run makes the index anew
    std::vector<const char*> buttons;  // clicked once two new files are indexed
    int answer;                        // CheckForAbort then
    long long documentsAfter;          // documents with "fox" once the job ended
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class IndexStopTest : public MorwenWindowsTest, public ::testing::WithParamInterface<StopCase> {};

// Starts from an index with one "fox" document, adds a folder with five more and stops after the
// second. The count afterwards tells the outcomes apart: 1 + 2 = 3 if the work is kept, 1 if it is
// dropped.
TEST_P(IndexStopTest, TheStopButtonsAnswerTheAbortQuestion) {
    auto engine = InitializedEngine();
    folder_.write("first/first.txt", "the first fox");
    BuildIndex(*engine, (folder_ / "first").string());
    for (int i = 1; i <= 5; ++i)
        folder_.write("more/more" + std::to_string(i) + ".txt",
                      "another fox number " + std::to_string(i));

    IndexDialog dialog(*engine);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SetText(&dialog, "IndexPath", IndexPath());
    SetText(&dialog, "DirToIndex", (folder_ / "more").string());
    Find<QCheckBox>(&dialog, "CreateCB")->setChecked(GetParam().create);
    // Without a click on a stop button the answer is to go on.
    EXPECT_EQ(dialog.CheckForAbort(), 0);

    int done = 0;
    int answer = 0;
    QObject::connect(Find<QLineEdit>(&dialog, "Status"), &QLineEdit::textChanged,
                     [&](const QString& text) {
                         // The counter moves only for texts that end in "... Done", because ||
                         // skips its right side otherwise. The buttons are clicked at the second
                         // such text and not again at later ones.
                         if (!text.endsWith("... Done") || ++done != 2)
                             return;
                         for (const char* button : GetParam().buttons)
                             Click(&dialog, button);
                         // Asked here directly, in the middle of the run, because the answer the
                         // job itself gets cannot be seen from outside.
                         answer = dialog.CheckForAbort();
                     });
    Click(&dialog, "IndexButton");
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_EQ(DocumentsWith(*engine, "fox"), GetParam().documentsAfter);
    EXPECT_FALSE(dialog.Busy());
}

// StopButton answers -1 for a run that adds to an index, but -2 for one that makes it anew. When
// both buttons were clicked, the stronger answer wins.
INSTANTIATE_TEST_SUITE_P(
    Stops, IndexStopTest,
    ::testing::Values(
        StopCase{"StopKeepsTheWorkDone", false, {"StopButton"}, -1, 3},
        StopCase{"StopImmediatelyLeavesTheIndexAsItWas", false, {"StopImmediatelyButton"}, -2, 1},
        StopCase{"BothStopsStopAtOnce", false, {"StopButton", "StopImmediatelyButton"}, -2, 1},
        // Half a new index is not the index: the one there stays.
        StopCase{"StopOfANewIndexOverTheOldKeepsTheOld", true, {"StopButton"}, -2, 1}),
    [](const auto& c) { return std::string(c.param.name); });

// Making an index anew replaces the old one, so a source folder that is missing has to be noticed
// before the old index is given up.
TEST_F(MorwenWindowsTest, AnIndexIsNotMadeAnewFromAFolderThatCannotBeRead) {
    auto engine = InitializedEngine();
    folder_.write("first/first.txt", "the first fox");
    BuildIndex(*engine, (folder_ / "first").string());
    IndexDialog dialog(*engine);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SetText(&dialog, "IndexPath", IndexPath());
    const std::string missing = (folder_ / "missing").string();
    SetText(&dialog, "DirToIndex", missing);
    Find<QCheckBox>(&dialog, "CreateCB")->setChecked(true);
    Find<QCheckBox>(&dialog, "AddCB")->setChecked(true);
    Click(&dialog, "IndexButton");
    // The text must also say that the index is unchanged; the count below checks that this is
    // true.
    EXPECT_EQ(TextOf(&dialog, "Status").toStdString(),
              "Folder to index not found: " + missing + "; the index is unchanged.");
    EXPECT_EQ(DocumentsWith(*engine, "fox"), 1);
    EXPECT_FALSE(dialog.Busy());
    // A refused run has to leave the dialog ready for another try with a corrected folder.
    EXPECT_TRUE(Find<QPushButton>(&dialog, "IndexButton")->isEnabled());
}

// A run that goes to its end with errors of the engine says so, with the first of them.
TEST_F(MorwenWindowsTest, ARunThatEndsWithErrorsSaysSoInsteadOfDone) {
    // Unlike the test before, these runs add to an existing index, so the job goes ahead and the
    // error appears in its final status.
    auto engine = InitializedEngine();
    folder_.write("first/first.txt", "the first fox");
    BuildIndex(*engine, (folder_ / "first").string());
    // One readable document lies beside one that cannot be read, to show that the bad file does
    // not keep the good one out of the index.
    folder_.write("second/fox.txt", "a second fox");
    const std::string notPdf =
        folder_.write("second/not-a.pdf", "%PDF-1.4\nthis is no PDF at all\n").string();
    const std::string missing = (folder_ / "missing").string();
    // Both cases work on the same index, one after the other. The first adds fox.txt, which makes
    // 1 + 1 = 2 documents. The second adds nothing, so its 2 depends on the first having run.
    const struct {
        const char* name;
        std::string folder;
        std::string status;
        long long foxes;  // documents with "fox" afterwards
    } cases[] = {
        {"ADocumentThatCannotBeIndexed", (folder_ / "second").string(),
         "Done, with an error: Not indexed " + notPdf + ": not a readable PDF file", 2},
        {"AFolderToAddThatIsNotThere", missing,
         "Done, with an error: Folder to index not found: " + missing, 2},
    };
    for (const auto& c : cases) {
        // Puts the name of the case into each failure message inside the loop.
        SCOPED_TRACE(c.name);
        IndexDialog dialog(*engine);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        SetText(&dialog, "IndexPath", IndexPath());
        SetText(&dialog, "DirToIndex", c.folder);
        // Both boxes are set in each round, so the outcome does not depend on settings an earlier
        // dialog saved.
        Find<QCheckBox>(&dialog, "CreateCB")->setChecked(false);
        Find<QCheckBox>(&dialog, "AddCB")->setChecked(true);
        Click(&dialog, "IndexButton");
        EXPECT_EQ(TextOf(&dialog, "Status").toStdString(), c.status);
        EXPECT_EQ(DocumentsWith(*engine, "fox"), c.foxes);
    }
}

// --- search -----------------------------------------------------------------------------------

// A search dialog whose opener records what it was asked to open.
class SearchDialogTest : public MorwenWindowsTest {
protected:
    // The order is fixed: the environment first, then the engine and its index, then the saved
    // settings, and the dialog last, because its constructor loads the indexes and the request
    // from these settings.
    void SetUp() override {
        MorwenWindowsTest::SetUp();
        engine_ = InitializedEngine();
        BuildIndex(*engine_);
        samplekit::DemoSettings::SaveSetting("TolvenixEngineDemo6", "Settings", "IndexesToSearch",
                                             IndexPath());
        samplekit::DemoSettings::SaveSetting("TolvenixEngineDemo6", "Settings", "Request", "fox");
        viewFolder_ = std::make_unique<samplekit::PrivateTempFolder>("morwen-test-view-");
        dialog_ =
            std::make_unique<SearchDialog>(*engine_, *viewFolder_, [this](const std::string& p) {
                opened_.push_back(p);
                return openerWorks_;
            });
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    }
    // The dialog holds references to the view folder and the engine, so it goes first. The engine
    // is a member and lives until the fixture itself is destroyed.
    void TearDown() override {
        dialog_.reset();
        viewFolder_.reset();
        MorwenWindowsTest::TearDown();
    }

    QListWidget* Found() { return Find<QListWidget>(dialog_.get(), "FoundList"); }

    // Runs `action` once, when the search reports the first index it searches.
    void WhileSearching(std::function<void()> action) {
        auto* status = Find<QPlainTextEdit>(dialog_.get(), "SearchStatus");
        // Shared with the lambda, which stays connected after this function has returned. The flag
        // is set before the action runs, since the action may change the status again. The
        // connection lasts as long as the dialog, but does nothing in later searches.
        auto once = std::make_shared<bool>(false);
        QObject::connect(status, &QPlainTextEdit::textChanged, dialog_.get(),
                         [status, once, action] {
                             // "Starting Search", which the dialog sets before the job runs, does
                             // not have this prefix, so the action takes place inside Execute.
                             if (*once || !status->toPlainText().startsWith("Searching "))
                                 return;
                             *once = true;
                             action();
                         });
    }

    // Selects the found entry of `document` and clicks `button`; the converted file's text.
    std::string View(const std::string& document, const char* button) {
        // The " [" after the name ends the document part of an entry, so a path that merely begins
        // with the same letters does not match.
        const QList<QListWidgetItem*> items =
            Found()->findItems(QString::fromStdString(document + " ["), Qt::MatchStartsWith);
        EXPECT_EQ(items.size(), 1) << document;
        // An ASSERT cannot be used in a function that returns a value, so it leaves by hand before
        // items[0] is read.
        if (items.size() != 1)
            return {};
        Found()->setCurrentItem(items[0]);
        // Compared with the count after the click, so that a path recorded by an earlier view is
        // not taken for this one.
        const size_t before = opened_.size();
        Click(dialog_.get(), button);
        EXPECT_EQ(opened_.size(), before + 1);
        return opened_.size() == before + 1 ? testsupport::readFile(opened_.back()) : "";
    }

    std::unique_ptr<tvxengine::Server> engine_;
    std::unique_ptr<samplekit::PrivateTempFolder> viewFolder_;
    std::unique_ptr<SearchDialog> dialog_;
    std::vector<std::string> opened_;
    bool openerWorks_ = true;
};

// Checks what the constructor does with the saved settings, and then the two ways the word list
// follows the user: by a changed request and by leaving the index box.
TEST_F(SearchDialogTest, LoadsTheSavedSearchWithItsWordList) {
    EXPECT_EQ(dialog_->windowTitle(), "Search");
    EXPECT_EQ(TextOf(dialog_.get(), "SearchStatus").toStdString(),
              "WordListBuilder index open: " + IndexPath());
    EXPECT_EQ(TextOf(dialog_.get(), "SearchRequest"), "fox");
    // 3 is the number of documents with the word; its occurrences add up to 5.
    EXPECT_TRUE(TextOf(dialog_.get(), "WordList").contains("fox 3"))
        << TextOf(dialog_.get(), "WordList").toStdString();
    EXPECT_FALSE(Find<QPushButton>(dialog_.get(), "StopButton")->isEnabled());

    // A request change lists the words around its last word.
    SetText(dialog_.get(), "SearchRequest", "cats");
    EXPECT_TRUE(TextOf(dialog_.get(), "WordList").contains("cats 1"))
        << TextOf(dialog_.get(), "WordList").toStdString();

    // Leaving the index box opens what it names.
    dialog_->activateWindow();
    // Focus events are delivered to widgets of the active window, so without this wait the focus
    // change below might not reach the dialog's event filter.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    auto* indexes = Find<QLineEdit>(dialog_.get(), "IndexesToSearch");
    indexes->setFocus();
    // Changing the text alone opens nothing. The old index stays open until the focus moves to the
    // request box on the next line.
    indexes->setText(QString::fromStdString(IndexPath() + "-none"));
    Find<QPlainTextEdit>(dialog_.get(), "SearchRequest")->setFocus();
    EXPECT_EQ(TextOf(dialog_.get(), "SearchStatus"), "WordListBuilder index not open");
}

TEST_F(SearchDialogTest, ResultsInMemoryFillsOnlyAnUnlimitedFileCount) {
    auto* maxFiles = Find<QLineEdit>(dialog_.get(), "MaxFilesToRetrieve");
    EXPECT_EQ(maxFiles->text(), "0");
    // Has to be a real click, because the dialog listens to clicked, which setChecked does not
    // send.
    Check(dialog_.get(), "ResultsInMemoryCB");
    EXPECT_EQ(maxFiles->text(), "256");
    Check(dialog_.get(), "ResultsInMemoryCB");  // unchecked: left alone
    maxFiles->setText("50");
    // The third click ticks the box again. The count is 50 by now, not 0, so it must survive.
    Check(dialog_.get(), "ResultsInMemoryCB");
    EXPECT_EQ(maxFiles->text(), "50");
}

TEST_F(SearchDialogTest, ASearchListsEachFoundDocumentWithItsHitsAndDetails) {
    // This also raises the file count from 0 to 256, which is still well above the three documents
    // that match.
    Check(dialog_.get(), "ResultsInMemoryCB");
    bool closeEnabledDuringSearch = true;
    // Runs within the search, where the dialog has to refuse to close; after the run it must still
    // be visible.
    WhileSearching([&] {
        closeEnabledDuringSearch = Find<QPushButton>(dialog_.get(), "CloseButton")->isEnabled();
        dialog_->close();  // refused while the search runs
    });
    Click(dialog_.get(), "SearchButton");
    EXPECT_FALSE(closeEnabledDuringSearch);
    EXPECT_TRUE(dialog_->isVisible());

    ASSERT_EQ(Found()->count(), 3);
    const QString alphaEntry = QString::fromStdString((folder_ / "docs" / "alpha.txt").string());
    const QList<QListWidgetItem*> alpha =
        Found()->findItems(alphaEntry + " [", Qt::MatchStartsWith);
    ASSERT_EQ(alpha.size(), 1);
    EXPECT_TRUE(alpha[0]->text().endsWith("]"));
    // An entry for three hits has one blank before the bracket and two between the positions.
    // Blanks in the folder's own path are added on both sides of the comparison.
    EXPECT_EQ(alpha[0]->text().count(' '), alphaEntry.count(' ') + 3) << "three hit positions";
    // 3 hits in alpha.txt and one each in the other two make 5.
    EXPECT_EQ(TextOf(dialog_.get(), "SearchStatus"), "Search complete.   3 files with  5 hits");
    const QString detail = TextOf(dialog_.get(), "FoundDetail");
    EXPECT_EQ(detail.count("Hit Counts by Word: "), 3);
    EXPECT_EQ(detail.count("Hit Byte Offsets: "), 3);
    EXPECT_TRUE(detail.contains("fox")) << detail.toStdString();
    EXPECT_FALSE(Find<QPushButton>(dialog_.get(), "StopButton")->isEnabled());

    // The most files the box allows.
    SetText(dialog_.get(), "MaxFilesToRetrieve", "1");
    Click(dialog_.get(), "SearchButton");
    // It is 1 and not 4, which also shows that a new search empties the list first.
    EXPECT_EQ(Found()->count(), 1);
}

TEST_F(SearchDialogTest, ATimeLimitEndsASearchThatTakesLonger) {
    // The limit is 1 second and the timer below sleeps for 1.5, so the time is up before a
    // document is reported. The sleep runs on the dialog's thread, inside the job's call to
    // CheckForAbort, and so holds up the search itself.
    SetText(dialog_.get(), "TimeoutSeconds", "1");
    // The first question whether to stop (which lets this timer in) comes after the limit.
    WhileSearching([] { QTimer::singleShot(0, [] { QThread::msleep(1500); }); });
    Click(dialog_.get(), "SearchButton");
    EXPECT_EQ(Found()->count(), 0);
    EXPECT_TRUE(TextOf(dialog_.get(), "SearchStatus").startsWith("Search complete."))
        << TextOf(dialog_.get(), "SearchStatus").toStdString();

    // The same delay without a limit finds all three documents, so the empty list above is due to
    // the limit and not to the sleep. The first action has used up its flag and does not sleep
    // again.
    SetText(dialog_.get(), "TimeoutSeconds", "0");
    WhileSearching([] { QTimer::singleShot(0, [] { QThread::msleep(1500); }); });
    Click(dialog_.get(), "SearchButton");
    EXPECT_EQ(Found()->count(), 3);
}

TEST_F(SearchDialogTest, StopSearchEndsTheSearch) {
    // The click falls into the first status callback, before a document has been found, so the
    // list must stay empty.
    WhileSearching([&] { Click(dialog_.get(), "StopButton"); });
    Click(dialog_.get(), "SearchButton");
    EXPECT_EQ(Found()->count(), 0);
    // The flag outlives the search, because handleSearch clears it at the start of the next one.
    EXPECT_EQ(dialog_->CheckForAbort(), -1) << "until the next search clears the stop";
}

TEST_F(SearchDialogTest, AFolderIsSearchedWithoutAnIndex) {
    folder_.write("loose/one.txt", "a loose fox");
    folder_.write("loose/two.txt", "no animal");
    // With the index box empty, the found document can come only from the folder, and its name is
    // checked as well as the count.
    SetText(dialog_.get(), "IndexesToSearch", "");
    SetText(dialog_.get(), "DirToSearch", (folder_ / "loose").string());
    Click(dialog_.get(), "SearchButton");
    ASSERT_EQ(Found()->count(), 1);
    EXPECT_TRUE(Found()->item(0)->text().startsWith(
        QString::fromStdString((folder_ / "loose" / "one.txt").string() + " [")));
}

// Names an index that does not exist. The job still returns, so the outcome text has to show its
// errors, here with the name of the index, in place of the file and hit counts.
TEST_F(SearchDialogTest, SearchErrorsReplaceTheCompletionText) {
    SetText(dialog_.get(), "IndexesToSearch", (folder_ / "no index").string());
    Click(dialog_.get(), "SearchButton");
    const QString status = TextOf(dialog_.get(), "SearchStatus");
    EXPECT_FALSE(status.startsWith("Search complete")) << status.toStdString();
    EXPECT_TRUE(status.contains("no index")) << status.toStdString();
}

TEST_F(SearchDialogTest, FoundDocumentsAreConvertedAndOpenedInEachFormat) {
    Click(dialog_.get(), "SearchButton");
    const std::string alpha = (folder_ / "docs" / "alpha.txt").string();

    const std::string text = View(alpha, "ViewAsTextButton");
    // The text format marks a hit with << and >> around the word.
    EXPECT_NE(text.find("quick <<fox>> jumps"), std::string::npos) << text;
    EXPECT_EQ(fs::path(opened_.back()).extension(), ".txt");

    const std::string rtf = View(alpha, "ViewAsRtfButton");
    // rfind with start 0 can match at the very beginning only, which makes this a test for the
    // prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("\\b fox\\b0 "), std::string::npos) << rtf;
    EXPECT_EQ(fs::path(opened_.back()).extension(), ".rtf");

    // The plain View button has to give the same result as View as HTML.
    for (const char* button : {"ViewAsHtmlButton", "ViewButton"}) {
        const std::string html = View(alpha, button);
        EXPECT_NE(html.find("<HR><A HREF=\"#hit1\">Click here for first hit</A><BR><HR>"),
                  std::string::npos)
            << html;
        // The link before hit n leads to n - 1 and the one after it to n + 1, so the first hit
        // points back to hit0 and on to hit2.
        EXPECT_NE(html.find("<A NAME=\"hit1\"></A><A HREF=\"#hit0\">&lt;&lt;</A><b>fox</b>"
                            "<A HREF=\"#hit2\">&gt;&gt;</A>"),
                  std::string::npos)
            << html;
        // alpha.txt has three hits, so this is its last one, and the numbers have to run that far.
        EXPECT_NE(html.find("<A NAME=\"hit3\"></A><A HREF=\"#hit2\">"), std::string::npos);
        EXPECT_NE(html.find("<HR>Converted by the Tolvenix Engine"), std::string::npos);
        EXPECT_EQ(fs::path(opened_.back()).extension(), ".html");
    }
    // Each view is a file of its own in the private folder.
    EXPECT_EQ(fs::path(opened_.front()).parent_path(), fs::path(viewFolder_->Path()));
    // Four views of one document have been opened so far. std::unique returns the end of the
    // sorted range exactly when no path occurs twice, so no view has reused a file.
    std::vector<std::string> sorted = opened_;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // A double click views as HTML; a name holding " [" is split at the last one.
    const std::string draft = (folder_ / "docs" / "notes [draft].txt").string();
    const QList<QListWidgetItem*> items =
        Found()->findItems(QString::fromStdString(draft + " ["), Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1);
    Found()->setCurrentItem(items[0]);
    // The rectangle is in the viewport's coordinates, so the clicks go to the viewport and not to
    // the list widget around it.
    const QRect place = Found()->visualItemRect(items[0]);
    QTest::mouseClick(Found()->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(Found()->viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_FALSE(opened_.empty());
    EXPECT_EQ(fs::path(opened_.back()).extension(), ".html");
    EXPECT_NE(testsupport::readFile(opened_.back()).find("<b>fox</b>"), std::string::npos);
}

TEST_F(SearchDialogTest, ViewWithoutASelectionDoesNothingAndAFailedOpenIsShown) {
    Click(dialog_.get(), "SearchButton");
    // Both are cleared, because ViewFile asks for a current item that is also selected.
    Found()->clearSelection();
    Found()->setCurrentItem(nullptr);
    for (const char* button : {"ViewButton", "ViewAsTextButton", "ViewAsRtfButton"})
        Click(dialog_.get(), button);
    EXPECT_TRUE(opened_.empty());

    // The opener still records the path and then returns false, so the message can be compared
    // with the file that was really made.
    openerWorks_ = false;
    Found()->setCurrentRow(0);
    // Made before the click, which stays inside the error box until the script has answered it.
    ModalScript script;
    script.AnswerBox(QMessageBox::Critical, QMessageBox::Ok);
    Click(dialog_.get(), "ViewAsTextButton");
    ASSERT_EQ(script.texts.size(), 1u);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(script.texts[0].toStdString(),
              "Could not open " + opened_[0] + " with the desktop's default application.");
}

// Calls the callbacks directly, without a job, so that the bounds can be reached exactly and no
// hits or counts from a search get into the texts.
TEST_F(SearchDialogTest, TheDetailBoxAndTheListStopGrowingAtTheirBounds) {
    // The bytes a block has around an empty detail. With the bound B and this frame F, the first
    // block takes F + (B - 2F) = B - F, and the second, which is empty, takes F. Together they
    // make exactly B.
    const size_t frame = morwen::FoundDetailText("", "").size();
    // Up to the bound exactly: two blocks fill it to the byte.
    std::string lines;  // of 64 bytes, as details come in lines
    while (lines.size() < morwen::kMaxFoundDetailBytes - 2 * frame)
        lines += lines.size() % 64 == 63 ? '\n' : 'x';
    // The bound compares with "greater than", so a block that fills the rest exactly is still
    // written.
    dialog_->ReceiveFoundWithDetail(lines);
    dialog_->ReceiveFoundWithDetail("");
    QString detail = TextOf(dialog_.get(), "FoundDetail");
    EXPECT_EQ(detail.count("Hit Byte Offsets: "), 2);
    EXPECT_FALSE(detail.contains("left out"));
    // One byte more is left out, with a note once.
    dialog_->ReceiveFoundWithDetail("");
    // The call before this one wrote the note and set the flag; this one must add neither its
    // detail nor a second note.
    dialog_->ReceiveFoundWithDetail("more");
    detail = TextOf(dialog_.get(), "FoundDetail");
    EXPECT_EQ(detail.count("Hit Byte Offsets: "), 2);
    EXPECT_EQ(detail.count("The details of further documents are left out"), 1);

    for (int i = 0; i < morwen::kMaxFoundEntries; ++i)
        dialog_->ReceiveFound("/d/" + std::to_string(i), 1);
    EXPECT_EQ(Found()->count(), morwen::kMaxFoundEntries);
    dialog_->ReceiveFound("/d/one too many", 1);
    dialog_->ReceiveFound("/d/two too many", 1);
    // The list ends with one entry more than the bound: the note, added for the first document too
    // many. The second one adds nothing.
    ASSERT_EQ(Found()->count(), morwen::kMaxFoundEntries + 1);
    EXPECT_TRUE(Found()->item(morwen::kMaxFoundEntries)->text().startsWith("(Further documents"));
    // The status goes on naming documents that the list no longer takes. No hits follow the equals
    // sign because ReceiveHits was not called in this test.
    EXPECT_EQ(TextOf(dialog_.get(), "SearchStatus"), "Found: /d/two too many hits = ");

    // A new search starts both afresh.
    Click(dialog_.get(), "SearchButton");
    EXPECT_EQ(Found()->count(), 3);
    EXPECT_EQ(TextOf(dialog_.get(), "FoundDetail").count("Hit Byte Offsets: "), 3);
}

// Changes the request but not the indexes, and expects both to be saved. The close button goes
// through reject(), where the saving is done.
TEST_F(SearchDialogTest, EveryCloseAttemptSavesTheIndexesAndTheRequest) {
    SetText(dialog_.get(), "SearchRequest", "dog");
    Click(dialog_.get(), "CloseButton");
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", "Request", ""),
              "dog");
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings",
                                                  "IndexesToSearch", ""),
              IndexPath());
}

}  // namespace

// A run that only lists the tests skips the check for a display. Without a usable display the
// program ends with an exit code of its own, so that this can be told from failed tests.
int main(int argc, char** argv) {
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Has to exist before any widget and until the tests are over. It also takes Qt's own options
    // out of the arguments before gtest reads them.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
