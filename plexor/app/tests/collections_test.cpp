// An installed plexor, whose folder holds no collection: started from the menu it shows the
// installed sample collection, not its own folder; it opens the collection named on the
// command line, the one opened last, one chosen with File > Open Collection... or from the
// recent-file entries; with none to show it says so and serves nothing. A copy placed in a
// collection's data folder keeps to that collection.
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <map>

#include "plexor/app/tests/plexorapptest.h"

namespace {

using namespace plexorapptest;
using Source = CPlxCollectionChoice::Source;

// Every file and folder below `folder` with its size and change time, one line each.
std::string Listing(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file())
            line += " " + std::to_string(entry.file_size());
        line += " " + std::to_string(entry.last_write_time().time_since_epoch().count());
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// An installation in <base>/prefix, laid out as cmake --install lays it: the program in "bin",
// the sample collection in "share/tolvenix/samples/collection" (its data folder and cgi-bin);
// beside it two more collections, "harbour" and "keepers".
class CollectionsTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        prefix_ = base_ / "prefix";
        bin_ = prefix_ / "bin";
        sample_ = prefix_ / "share" / "tolvenix" / "samples" / "collection";
        fs::create_directories(bin_);
        fs::create_directories(sample_.parent_path());
        fs::copy(fs::path(TOLVENIX_SOURCE_DIR) / "samples" / "collection", sample_,
                 fs::copy_options::recursive);
        WriteText(Harbour() / "index.html", "<html><body>Harbour home</body></html>");
        WriteText(Keepers() / "plexor.ini", "[Options]\nHomePage=start.htm\n");
        WriteText(Keepers() / "start.htm", "<html><body>Keepers start</body></html>");
    }

    fs::path Harbour() const { return base_ / "harbour" / "data"; }
    fs::path Keepers() const { return base_ / "keepers" / "data"; }
    fs::path SampleData() const { return sample_ / "data"; }

    std::vector<std::string> Recent() const {
        return app_ ? app_->Browser().RecentCollections() : std::vector<std::string>();
    }

    QAction* Command(PlxCommand command) const { return app_->MainFrame()->commandAction(command); }

    fs::path prefix_, bin_, sample_;
};

// The installed program started as the desktop's menu starts it: by name from PATH, in an empty
// home folder, with nothing remembered. It shows the sample collection's home page from the
// local server (before, its own bin folder was served, and the page was "404 Not Found"), and
// writes nothing into the installation.
TEST_F(CollectionsTest, InstalledProgramStartedFromTheMenuShowsTheSampleCollection) {
    fs::copy_file(PLEXOR_PROGRAM, bin_ / "plexor");
    const fs::path home = base_ / "home";
    fs::create_directories(home);
    const std::string before = Listing(prefix_);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TOLVENIX_REGISTRY_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.remove(name);
    environment.insert("HOME", QString::fromStdString(home));
    environment.insert("TMPDIR", QString::fromStdString(TempFolder()));
    environment.insert("PATH", QString::fromStdString(bin_.string() + ":/usr/bin:/bin"));
    environment.insert("TOLVENIX_BENCH_READY", "1");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // env looks the name up in the PATH it is given, as the desktop does.
    process.start("/usr/bin/env", {"plexor", "/L"});
    ASSERT_TRUE(process.waitForStarted(kTimeoutMs));
    const bool ready = QTest::qWaitFor(
        [&] { return process.readAllStandardOutput().contains("ready"); }, kTimeoutMs);
    process.terminate();
    process.waitForFinished(kTimeoutMs);
    const std::string log = ReadText(TempFolder() / "Tolvenix_plexor.log");
    EXPECT_TRUE(ready) << "the home page never loaded:\n" << log;
    EXPECT_NE(log.find("Settings file:          " + (SampleData() / "plexor.ini").string()),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("OnNavigateComplete2 http://localhost/index.html"), std::string::npos)
        << log;

    EXPECT_EQ(Listing(prefix_), before) << "the installation was written to";
    // The sample is the collection opened last, kept in the user's own hive.
    EXPECT_NE(ReadText(home / ".config" / "tolvenix" / "user.reg").find(SampleData().string()),
              std::string::npos);
}

// The command line's collection opens and heads the recent-file entries; another one opened
// from the running program replaces it in the one page window; a recent entry brings the first
// back; the next start without a command line opens the collection opened last.
TEST_F(CollectionsTest, OpenedCollectionsFillTheRecentList) {
    CplxApp& app = StartAppIn(bin_, {Harbour().string()});
    ASSERT_TRUE(started_);
    EXPECT_EQ(app.Browser().CollectionSource(), Source::CommandLine);
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    EXPECT_EQ(RunScript(ActiveView(), "document.body.textContent").toString(), "Harbour home");
    EXPECT_TRUE(Command(PlxCommand::OpenCollection)->isVisible());
    EXPECT_EQ(Command(PlxCommand::RecentFile1)->text(),
              QString::fromStdString("&1 " + Harbour().string()));
    EXPECT_TRUE(Command(PlxCommand::RecentFile1)->isEnabled());
    EXPECT_FALSE(Command(PlxCommand::RecentFile2)->isVisible());

    ASSERT_TRUE(app.OpenCollection(QString::fromStdString(Keepers().string())));
    ASSERT_TRUE(WaitForPage("http://localhost/start.htm"));
    EXPECT_EQ(RunScript(ActiveView(), "document.body.textContent").toString(), "Keepers start");
    QApplication::processEvents();
    EXPECT_EQ(app.MainFrame()->childFrames().size(), 1) << "the old page window closed";
    EXPECT_EQ(quitRequests_, 0);
    EXPECT_EQ(Recent(), (std::vector<std::string>{Keepers().string(), Harbour().string()}));
    EXPECT_EQ(Command(PlxCommand::RecentFile2)->text(),
              QString::fromStdString("&2 " + Harbour().string()));

    const qsizetype seen = completed_.size();
    Command(PlxCommand::RecentFile2)->trigger();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html", seen));
    EXPECT_EQ(RunScript(ActiveView(), "document.body.textContent").toString(), "Harbour home");
    EXPECT_EQ(Recent(), (std::vector<std::string>{Harbour().string(), Keepers().string()}));

    StopApp();
    completed_.clear();
    CplxApp& again = StartAppIn(bin_);
    EXPECT_EQ(again.Browser().CollectionSource(), Source::LastOpened);
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    EXPECT_EQ(RunScript(ActiveView(), "document.body.textContent").toString(), "Harbour home");
}

// File > Open Collection... asks for a folder; a folder of a collection opens, one that is not
// is refused with a message and the collection shown stays.
TEST_F(CollectionsTest, OpenCollectionAsksForAFolder) {
    CplxApp& app = StartAppIn(bin_);
    ASSERT_TRUE(started_);
    EXPECT_EQ(app.Browser().CollectionSource(), Source::InstalledSample);
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));

    const auto choose = [&](const fs::path& folder) {
        Command(PlxCommand::OpenCollection)->trigger();
        auto* dialog = app.MainFrame()->findChild<QFileDialog*>("OpenCollectionDialog");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(QString::fromStdString(folder.parent_path().string()));
        dialog->selectFile(QString::fromStdString(folder.string()));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept() is protected
        QApplication::processEvents();
    };

    fs::create_directories(base_ / "empty");
    choose(base_ / "empty");
    auto* refused = app.MainFrame()->findChild<QMessageBox*>("OpenCollectionFailed");
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->text().contains("is not part of a collection"))
        << refused->text().toStdString();
    refused->accept();
    EXPECT_EQ(app.Browser().DataFolder(), SampleData().string());

    const qsizetype seen = completed_.size();
    choose(Keepers());
    ASSERT_TRUE(WaitForPage("http://localhost/start.htm", seen));
    EXPECT_EQ(Recent(), (std::vector<std::string>{Keepers().string(), SampleData().string()}));
}

// Nothing to show: the frame opens without a page window and says why; no server runs and a
// request for the collection's address is not answered by anything else; File > New opens no
// page window. A collection opened then is shown.
TEST_F(CollectionsTest, NothingToShowIsSaidAndNothingIsServed) {
    fs::remove_all(prefix_ / "share");
    CplxApp& app = StartAppIn(bin_);
    ASSERT_TRUE(started_);
    EXPECT_EQ(app.Browser().CollectionSource(), Source::None);
    EXPECT_FALSE(app.Browser().ServerStarted());
    EXPECT_TRUE(app.MainFrame()->childFrames().isEmpty());
    auto* message = app.MainFrame()->findChild<QMessageBox*>("NoCollectionMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(QString::fromStdString(bin_.string())))
        << message->text().toStdString();
    EXPECT_TRUE(message->text().contains("File > Open Collection"))
        << message->text().toStdString();
    message->accept();
    QApplication::processEvents();

    app.MainFrame()->runCommand(PlxCommand::FileNew);
    EXPECT_TRUE(app.MainFrame()->childFrames().isEmpty());
    EXPECT_NE(app.MainFrame()->findChild<QMessageBox*>("NoCollectionMessage"), nullptr);

    // A page window opened all the same (as File > Open does) reaches nothing at
    // http://localhost: the request is blocked, not sent to whatever listens on port 80.
    CPlxView* blank = app.OpenDocumentWindow(true);
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(WaitForPage("about:blank"));
    QList<bool> loads;
    QObject::connect(blank->page(), &QWebEnginePage::loadFinished,
                     [&loads](bool ok) { loads.append(ok); });
    blank->Navigate("http://localhost/index.html", 0, "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loads.isEmpty(); }, kTimeoutMs));
    EXPECT_EQ(loads, QList<bool>{false});
    EXPECT_LT(completed_.indexOf(QUrl("http://localhost/index.html")), 0);
    blank->parentWidget()->close();

    ASSERT_TRUE(app.OpenCollection(QString::fromStdString(Harbour().string())));
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    EXPECT_EQ(RunScript(ActiveView(), "document.body.textContent").toString(), "Harbour home");
}

// A copy of the program in a collection's data folder shows that collection as before: no
// Open Collection..., no recent collections, and nothing remembered for other starts.
TEST_F(CollectionsTest, CopyInADataFolderKeepsToItsCollection) {
    WritePage("index.html", "<html><body>Own collection</body></html>");
    CplxApp& app = StartApp({Harbour().string()});
    ASSERT_TRUE(started_);
    EXPECT_EQ(app.Browser().CollectionSource(), Source::ProgramFolder);
    EXPECT_FALSE(Command(PlxCommand::OpenCollection)->isVisible());
    EXPECT_EQ(Command(PlxCommand::RecentFile1)->text(), "Recent File");
    EXPECT_FALSE(Command(PlxCommand::RecentFile1)->isEnabled());
    EXPECT_TRUE(Recent().empty());
    EXPECT_EQ(app.Browser().DataFolder(), DataFolder().string());
}

}  // namespace

int main(int argc, char** argv) {
    return plexorapptest::RunWindowTests(argc, argv);
}
