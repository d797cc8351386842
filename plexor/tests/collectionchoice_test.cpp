// Which collection the browser shows: the program's own folder, the command line, the collection
// opened last, the installed sample or none; the recent-file list that remembers them; and
// CLocalBrowser serving only the chosen collection, and opening another one while it runs.
#include <string>
#include <vector>

#include "plexor/cplxcollectionchoice.h"
#include "plexor/cplxprofile.h"
#include "plexor/cplxrecentcollections.h"
#include "plexortestsupport.h"

namespace plexortest {
namespace {

using Source = CPlxCollectionChoice::Source;

// Gives the enumerator's name, so that a failed comparison prints "LastOpened" rather than a bare
// number. The switch has no default, and the return after it covers a value that is none of the
// enumerators.
const char* sourceName(Source source) {
    switch (source) {
        case Source::ProgramFolder:
            return "ProgramFolder";
        case Source::CommandLine:
            return "CommandLine";
        case Source::LastOpened:
            return "LastOpened";
        case Source::InstalledSample:
            return "InstalledSample";
        case Source::Opened:
            return "Opened";
        case Source::None:
            return "None";
    }
    return "?";
}

// An installation under <base>/prefix: the program folder "bin" (empty, as a system's bin
// folder holds no collection) and the sample collection's data folder in
// "share/tolvenix/samples/collection/data"; beside it a collection "my harbour/data" with
// "plexor.ini", a page in a subfolder that holds its own index.html, and a folder of nothing.
class CollectionChoiceTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        // bin_ and sample_ share the parent "prefix", because the sample's place is worked out
        // from the program folder. Removing "prefix/share" therefore uninstalls the sample and
        // leaves the program in place.
        bin_ = base_ / "prefix" / "bin";
        sample_ = base_ / "prefix" / "share" / "tolvenix" / "samples" / "collection" / "data";
        harbour_ = base_ / "my harbour" / "data";
        fs::create_directories(bin_);
        // A program file alone does not make bin_ a collection. ChoiceTable adds plexor.ini,
        // index.html or default.htm here when it wants the program folder to count as one.
        writeText(bin_ / "plexor", "program");
        writeText(sample_ / "plexor.ini", "[Options]\nHomePage=index.html\n");
        writeText(sample_ / "index.html", "<p>sample</p>");
        writeText(harbour_ / "plexor.ini", "[Options]\n");
        // This index.html is a trap for the search upwards from a page: lenses.html lies beside a
        // home page, yet the tests expect the folder above, the one with plexor.ini, to be taken
        // as the collection.
        writeText(harbour_ / "lights" / "index.html", "<p>lights</p>");
        writeText(harbour_ / "lights" / "lenses.html", "<p>lenses</p>");
        // Exists but holds nothing, unlike "gone", which is never created. The two lead to
        // different problem texts.
        fs::create_directories(base_ / "nothing");
    }

    // The installed program's places, the sample found as the program finds it.
    CPlxCollectionChoice::Places installedPlaces() const {
        // The command line and the collection opened last are left unset here. A test fills them
        // in when it needs them, so by default just the program folder and the sample can be
        // chosen.
        CPlxCollectionChoice::Places places;
        places.programFolder = bin_.string();
        places.installedSample = LocalBrowserEnvironment::InstalledSampleFolder(bin_.string());
        return places;
    }

    // An environment of a browser installed in bin_.
    LocalBrowserEnvironment installedEnvironment() {
        // Starts from the fixture's environment and moves the program out of the collection.
        // Without the new programFileName the program would sit in data_ and that collection would
        // win, as CopyInADataFolderStaysWithItsCollection shows.
        LocalBrowserEnvironment env = environment();
        env.programFileName = (bin_ / "plexor").string();
        env.installedSampleFolder = LocalBrowserEnvironment::InstalledSampleFolder(bin_.string());
        return env;
    }

    // Reads through a new CPlxProfile on each call, so the tests see what was stored and not
    // something kept in a profile object of their own.
    std::vector<std::string> recent() const {
        return CPlxRecentCollections::Entries(CPlxProfile());
    }

    fs::path bin_, sample_, harbour_;
};

TEST_F(CollectionChoiceTest, InstalledSampleIsFoundFromTheProgramFolder) {
    // The result comes from the path's text: the last part, "bin", gives way to
    // "share/tolvenix/samples/collection/data". The folder need not exist, which lets the message
    // for a missing sample name the place.
    EXPECT_EQ(LocalBrowserEnvironment::InstalledSampleFolder("/opt/tolvenix/bin"),
              "/opt/tolvenix/share/tolvenix/samples/collection/data");
    EXPECT_EQ(installedPlaces().installedSample, sample_.string());
}

TEST_F(CollectionChoiceTest, ChoiceTable) {
    // The blank in "my harbour" is written as %20, so a row using this URL passes only if the
    // escape is decoded before the folder is looked up.
    const std::string harbourUrl = "file://" + (base_ / "my%20harbour" / "data").string();
    // One row describes what each place offers and what Choose must answer. A row with a
    // problemPart expects Source::None and an empty data folder; a row without one expects an
    // empty problem text.
    struct Case {
        const char* name;
        const char* programFolderHolds;  // null: nothing (an installed program's bin folder)
        std::string commandLine;
        std::string lastOpened;
        bool sampleInstalled;
        Source source;
        std::string dataFolder;   // empty: none
        const char* problemPart;  // for Source::None
    };
    // The rows fix the order of preference. The first offers all four sources and expects the
    // program folder. A command line that fails ends in None even with harbour_ opened last and
    // the sample installed, so the user is told about the path they gave. A last opened collection
    // that fails is passed over in silence, and the sample is taken.
    const Case cases[] = {
        {"copy in a data folder with plexor.ini", "plexor.ini", harbour_.string(),
         harbour_.string(), true, Source::ProgramFolder, bin_.string(), nullptr},
        {"copy in a data folder with only its home page", "index.html", "", "", true,
         Source::ProgramFolder, bin_.string(), nullptr},
        {"copy in a data folder with only default.htm", "default.htm", "", "", false,
         Source::ProgramFolder, bin_.string(), nullptr},
        {"command-line data folder", nullptr, harbour_.string(), sample_.string(), true,
         Source::CommandLine, harbour_.string(), nullptr},
        {"command-line data folder with a trailing slash and dots", nullptr,
         (harbour_ / "lights" / ".." / "").string(), "", true, Source::CommandLine,
         harbour_.string(), nullptr},
        {"command-line file in a subfolder", nullptr,
         (harbour_ / "lights" / "lenses.html").string(), "", true, Source::CommandLine,
         harbour_.string(), nullptr},
        {"command-line file URL of a page", nullptr, harbourUrl + "/lights/lenses.html#top", "",
         true, Source::CommandLine, harbour_.string(), nullptr},
        {"command-line file URL of the folder on localhost", nullptr,
         "file://localhost" + (base_ / "my%20harbour" / "data").string() + "/", "", true,
         Source::CommandLine, harbour_.string(), nullptr},
        {"command-line folder without a collection", nullptr, (base_ / "nothing").string(),
         harbour_.string(), true, Source::None, "", "is not part of a collection"},
        {"command-line path that does not exist", nullptr, (base_ / "gone").string(), "", true,
         Source::None, "", "does not exist"},
        {"command-line root folder", nullptr, "/", "", true, Source::None, "",
         "is not part of a collection"},
        {"command-line web address", nullptr, "http://localhost/index.html", "", true, Source::None,
         "", "not a folder or a file of this computer"},
        {"command-line file URL of another host", nullptr, "file://server" + harbour_.string(), "",
         true, Source::None, "", "not a folder or a file of this computer"},
        {"command-line file URL climbing out", nullptr, harbourUrl + "/%2e%2e/data", "", true,
         Source::None, "", "not a folder or a file of this computer"},
        {"last opened", nullptr, "", harbour_.string(), true, Source::LastOpened, harbour_.string(),
         nullptr},
        {"last opened is gone: the sample", nullptr, "", (base_ / "gone").string(), true,
         Source::InstalledSample, sample_.string(), nullptr},
        {"last opened is no longer a collection: the sample", nullptr, "",
         (base_ / "nothing").string(), true, Source::InstalledSample, sample_.string(), nullptr},
        {"last opened relative: the sample", nullptr, "", "my harbour/data", true,
         Source::InstalledSample, sample_.string(), nullptr},
        {"installed sample", nullptr, "", "", true, Source::InstalledSample, sample_.string(),
         nullptr},
        {"nothing found", nullptr, "", (base_ / "gone").string(), false, Source::None, "",
         "File > Open Collection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one bin_. A plexor.ini left by an earlier row would make the program
        // folder win in each row after it.
        for (const char* name : {"plexor.ini", "index.html", "default.htm"})
            fs::remove(bin_ / name);
        // The same text goes in under whichever name the row gives, so the choice is seen to
        // depend on the file's name and not on its content being a real page.
        if (c.programFolderHolds)
            writeText(bin_ / c.programFolderHolds, "[Options]\n");
        // The sample is taken away and, where the row wants it, put back with index.html alone.
        // That shows a home page is enough for the sample to count, without the plexor.ini that
        // SetUp wrote.
        fs::remove_all(base_ / "prefix" / "share");
        if (c.sampleInstalled)
            writeText(sample_ / "index.html", "<p>sample</p>");

        // Built anew for each row, so that no path from the row before stays in it. The sample's
        // path is set even when its folder has just been removed, and Choose has to notice that.
        CPlxCollectionChoice::Places places = installedPlaces();
        places.commandLinePath = c.commandLine;
        places.lastOpened = c.lastOpened;
        const CPlxCollectionChoice choice = CPlxCollectionChoice::Choose(places);
        EXPECT_STREQ(sourceName(choice.source), sourceName(c.source));
        EXPECT_EQ(choice.dataFolder, c.dataFolder);
        // Looks for a part of the message, so the rest may be reworded and may hold paths that
        // differ from run to run. The full text is printed on failure.
        if (c.problemPart) {
            EXPECT_NE(choice.problem.find(c.problemPart), std::string::npos) << choice.problem;
        } else {
            EXPECT_EQ(choice.problem, "");
        }
    }
}

TEST_F(CollectionChoiceTest, NothingFoundNamesWhereItLooked) {
    // With the sample gone and no command line or last collection set, each of the four sources
    // fails, which is the one way to reach this message.
    fs::remove_all(base_ / "prefix" / "share");
    CPlxCollectionChoice::Places places = installedPlaces();
    const CPlxCollectionChoice choice = CPlxCollectionChoice::Choose(places);
    EXPECT_EQ(choice.source, Source::None);
    // Both places must be quoted in full, so that a user can see which folder to fill or where the
    // sample was expected.
    EXPECT_NE(choice.problem.find("\"" + bin_.string() + "\" holds none"), std::string::npos)
        << choice.problem;
    EXPECT_NE(choice.problem.find("not installed in \"" + sample_.string() + "\""),
              std::string::npos)
        << choice.problem;
}

TEST_F(CollectionChoiceTest, FileUrls) {
    // Accepted rows show that the scheme and "localhost" are matched in any case, that escapes are
    // decoded and that the part from "#" is dropped. Refused rows cover "..", plain or as %2e%2e,
    // an escaped slash or NUL, a broken escape, a doubled leading slash, another host, an absent
    // path and another scheme.
    const struct {
        const char* url;
        const char* path;  // null: refused
    } cases[] = {
        {"file:///a/My%20Pages/x.html", "/a/My Pages/x.html"},
        {"FILE://LocalHost/a/b#part", "/a/b"},
        {"file:///", "/"},
        {"file:///a/%2e%2e/b", nullptr},
        {"file:///a/../b", nullptr},
        {"file:///a%2fb", nullptr},
        {"file:///a%00b", nullptr},
        {"file:///a/%zz", nullptr},
        {"file:////a", nullptr},
        {"file://server/a", nullptr},
        {"file://", nullptr},
        {"http:///a", nullptr},
    };
    for (const auto& c : cases) {
        std::string path;
        // Refusal is told by the return value. What is left in path after a refusal is not
        // checked, so callers should not use it.
        const bool local = CPlxCollectionChoice::LocalPathOfFileUrl(c.url, path);
        EXPECT_EQ(local, c.path != nullptr) << c.url;
        // Both conditions are needed: comparing a string with a null c.path would be undefined,
        // and a URL wrongly refused has already been reported by the line above.
        if (c.path && local) {
            EXPECT_EQ(path, c.path) << c.url;
        }
    }
    std::string problem;
    // The leading slash plus kMaxPathLength letters makes a path one character over the limit, the
    // shortest that must be refused.
    const std::string tooLong = "/" + std::string(CPlxCollectionChoice::kMaxPathLength, 'a');
    EXPECT_EQ(CPlxCollectionChoice::CollectionFolderOf(tooLong, problem), "");
    EXPECT_NE(problem.find("longer than 4096"), std::string::npos) << problem;
}

// The recent-file list: most recent first, each once, four at most; values that are no
// absolute paths are passed over.
TEST_F(CollectionChoiceTest, RecentListKeepsFourEachOnceNewestFirst) {
    CPlxProfile profile;
    EXPECT_TRUE(recent().empty());
    // Adding "/c/2" again moves it to the front instead of listing it twice. The list goes 1; 2 1;
    // 3 2 1; 2 3 1; 4 2 3 1; and then 5 4 2 3, where "/c/1" drops off as the fifth.
    for (const char* folder : {"/c/1", "/c/2", "/c/3", "/c/2", "/c/4", "/c/5"})
        ASSERT_TRUE(CPlxRecentCollections::Add(profile, folder));
    EXPECT_EQ(recent(), (std::vector<std::string>{"/c/5", "/c/4", "/c/2", "/c/3"}));
    // The profile's own key is used for the raw writes below, so they hit the very values the list
    // is read from. The next check confirms that the newest entry is File1.
    const std::string key = profile.SectionKey("Recent File List");
    EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), "/c/5");

    // Hand-edited or damaged values.
    setRegistryValue(platform::RegistryRoot::kCurrentUser, key, "File1",
                     platform::RegistryValue::fromString("relative/path"));
    // A value of the wrong type, where the list expects text.
    setRegistryValue(platform::RegistryRoot::kCurrentUser, key, "File2",
                     platform::RegistryValue::fromDword(7));
    // Begins with a slash and so is absolute, but is one character longer than the limit.
    setRegistryValue(platform::RegistryRoot::kCurrentUser, key, "File3",
                     platform::RegistryValue::fromString(
                         "/" + std::string(CPlxCollectionChoice::kMaxPathLength, 'x')));
    // File1 to File3 are now unusable and File4 still holds "/c/3". A bad value is skipped and
    // does not end the reading, so good entries behind it survive.
    EXPECT_EQ(recent(), (std::vector<std::string>{"/c/3"}));
}

// Installed, with the sample beside it: the server serves the sample's data folder, whose
// settings apply, and the sample becomes the collection opened last.
TEST_F(CollectionChoiceTest, InstalledBrowserServesTheSampleNotItsFolder) {
    // The constructor does the whole start: it chooses the collection, starts the server and
    // records the folder. The checks below need no further call.
    CLocalBrowser browser(installedEnvironment());
    EXPECT_EQ(browser.CollectionSource(), Source::InstalledSample);
    EXPECT_EQ(fakeServer().starts, 1);
    EXPECT_EQ(fakeServer().rootFolder, sample_.string());
    EXPECT_EQ(browser.DataFolder(), sample_.string());
    // The settings come from the collection's folder, not from the program's, so they change along
    // with the collection.
    EXPECT_EQ(browser.SettingsFile(), (sample_ / "plexor.ini").string());
    EXPECT_TRUE(browser.CanOpenCollections());
    // A sample chosen by default is recorded as well, just like a collection the user asked for.
    EXPECT_EQ(recent(), std::vector<std::string>{sample_.string()});
}

// Nothing to show: no server starts, so the program's folder is never served, and the
// browser says why.
TEST_F(CollectionChoiceTest, NothingToShowStartsNoServer) {
    // With the sample gone, no command line and an empty recent list, no source is left. The
    // environment variable is cleared too, since it belongs to the whole process and an earlier
    // test's browser may have set it.
    fs::remove_all(base_ / "prefix" / "share");
    ::unsetenv("VIRTUAL_BASE");
    CLocalBrowser browser(installedEnvironment());
    EXPECT_EQ(browser.CollectionSource(), Source::None);
    EXPECT_FALSE(browser.HasCollection());
    EXPECT_EQ(fakeServer().starts, 0);
    EXPECT_FALSE(browser.ServerStarted());
    // Still unset: a start without a collection must not publish a base folder through the
    // environment either.
    EXPECT_EQ(::getenv("VIRTUAL_BASE"), nullptr);
    EXPECT_NE(browser.CollectionProblem().find(bin_.string()), std::string::npos);
    EXPECT_EQ(browser.SettingsFile(), "");
    // A failed start records nothing, so the next start is not sent to a folder that holds no
    // collection.
    EXPECT_TRUE(recent().empty());
}

// The command line's collection is served and remembered; the next start without one opens it
// again.
TEST_F(CollectionChoiceTest, CommandLineCollectionIsOpenedAgainNextTime) {
    {
        // The inner block ends the first browser before the second is made, as when the program is
        // closed and started again. What carries over is the stored list.
        LocalBrowserEnvironment env = installedEnvironment();
        // Names the subfolder "lights", which has an index.html of its own. The served root must
        // still be the collection's data folder above it.
        env.collectionPath = "file://" + (base_ / "my%20harbour" / "data" / "lights").string();
        CLocalBrowser browser(env);
        EXPECT_EQ(browser.CollectionSource(), Source::CommandLine);
        EXPECT_EQ(fakeServer().rootFolder, harbour_.string());
        // Asserted first, because building a std::string from a null pointer is undefined.
        ASSERT_NE(::getenv("VIRTUAL_BASE"), nullptr);
        EXPECT_EQ(std::string(::getenv("VIRTUAL_BASE")), harbour_.string());
    }
    // No collectionPath this time, and the sample is still installed, so LastOpened here also
    // shows that the remembered collection goes before the sample.
    CLocalBrowser again(installedEnvironment());
    EXPECT_EQ(again.CollectionSource(), Source::LastOpened);
    EXPECT_EQ(fakeServer().rootFolder, harbour_.string());
    // Opened twice, listed once.
    EXPECT_EQ(recent(), std::vector<std::string>{harbour_.string()});
}

// Opening another collection while the browser runs moves the server there and reads that
// collection's settings; a folder that is no collection changes nothing.
TEST_F(CollectionChoiceTest, OpenCollectionMovesTheServer) {
    // Gives this collection a home page that differs from the sample's index.html. GetHomePage can
    // then tell whether the settings were read again after the move.
    writeText(harbour_ / "plexor.ini", "[Options]\nHomePage=lights/lenses.html\n");
    CLocalBrowser browser(installedEnvironment());
    ASSERT_EQ(fakeServer().rootFolder, sample_.string());
    std::string problem;
    // The folder has to be judged before the running server is touched. Were the server ended
    // first, a wrong folder would leave the user with nothing to browse.
    EXPECT_FALSE(browser.OpenCollection((base_ / "nothing").string(), problem));
    EXPECT_NE(problem.find("is not part of a collection"), std::string::npos) << problem;
    EXPECT_EQ(fakeServer().ends, 0) << "the server keeps serving the sample";
    EXPECT_TRUE(browser.ServerStarted());

    ASSERT_TRUE(browser.OpenCollection(harbour_.string(), problem)) << problem;
    EXPECT_EQ(browser.CollectionSource(), Source::Opened);
    // One end and two starts in all: the server for the sample was stopped once and the one for
    // the new folder started once.
    EXPECT_EQ(fakeServer().ends, 1);
    EXPECT_EQ(fakeServer().starts, 2);
    EXPECT_EQ(fakeServer().rootFolder, harbour_.string());
    EXPECT_EQ(browser.GetHomePage(), "http://localhost/lights/lenses.html");
    // The sample was recorded when the browser started and is now second. The refused folder
    // "nothing" does not appear.
    EXPECT_EQ(recent(), (std::vector<std::string>{harbour_.string(), sample_.string()}));
}

// A copy of the program in a collection's data folder shows that collection only, whatever
// the command line and the recent-file list say, and opens no other one.
TEST_F(CollectionChoiceTest, CopyInADataFolderStaysWithItsCollection) {
    CPlxProfile profile;
    // Puts a usable collection in the list. Together with the command line and the sample set
    // below, each of the other sources has something to offer and is still passed over.
    CPlxRecentCollections::Add(profile, harbour_.string());
    // The plain environment is used here, not installedEnvironment: its program lies in data_,
    // which is itself a collection.
    LocalBrowserEnvironment env = environment();
    env.collectionPath = harbour_.string();
    env.installedSampleFolder = sample_.string();
    CLocalBrowser browser(env);
    EXPECT_EQ(browser.CollectionSource(), Source::ProgramFolder);
    EXPECT_EQ(browser.ProgramFolder(), data_.string());
    EXPECT_EQ(fakeServer().rootFolder, data_.string());
    EXPECT_FALSE(browser.CanOpenCollections());
    std::string problem;
    // A sound collection is refused, so the refusal comes from where the program lies and not from
    // the folder asked for.
    EXPECT_FALSE(browser.OpenCollection(sample_.string(), problem));
    // Still the single start from the constructor: the refused call did not restart the server.
    EXPECT_EQ(fakeServer().starts, 1);
    // The list is as the test left it. Neither data_, which is being shown, nor the refused sample
    // was added.
    EXPECT_EQ(recent(), std::vector<std::string>{harbour_.string()}) << "nothing recorded";
}

}  // namespace
}  // namespace plexortest
