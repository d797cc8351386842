// Settings of CLocalBrowser: folders, "plexor.ini" and the installed versions it compares.
#include <string>

#include "common/ddebuglog.h"
#include "platform/codepage.h"
#include "plexortestsupport.h"

using namespace common;

namespace plexortest {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;

using SettingsTest = CollectionTest;

// Page settings are kept as names relative to the site, so SearchPage and HelpPage go through
// MakeLocalUrl here, while GetHomePage already returns the full URL.
TEST_F(SettingsTest, WithoutSettingsFileTheDefaultsApply) {
    CLocalBrowser& browser = makeBrowser();
    EXPECT_EQ(browser.ProgramFolder(), data_.string());
    EXPECT_EQ(browser.DataFolder(), data_.string());
    EXPECT_EQ(browser.SettingsFile(), (data_ / "plexor.ini").string());

    EXPECT_EQ(browser.GetHomePage(), "http://localhost/index.html");
    EXPECT_EQ(CLocalBrowser::MakeLocalUrl(browser.SearchPage()), "http://localhost/tolvenix.html");
    EXPECT_EQ(CLocalBrowser::MakeLocalUrl(browser.HelpPage()),
              "http://localhost/Tolvenix_help.html");
    EXPECT_FALSE(browser.ShowAddressBar());
    EXPECT_FALSE(browser.WebLinksInBrowser());
    // The minimum versions are 0 without settings, and no installed version lies below 0, so both
    // answers are false whatever the registry holds.
    EXPECT_FALSE(browser.BrowserTooOld());
    EXPECT_FALSE(browser.ReaderTooOld());
    EXPECT_EQ(browser.MinimumBrowserVersion(), 0);
    EXPECT_EQ(browser.MinimumReaderVersion(), 0);
    EXPECT_EQ(browser.ErrorPage(), "");
    EXPECT_EQ(browser.BrowserPage(), "");
    EXPECT_EQ(browser.ReaderPage(), "");

    const DStringList& documents = browser.DefaultDocuments();
    // The count is asserted because the items are then read by index. The order matters as well:
    // the server receives the same four names in this order.
    ASSERT_EQ(documents.count(), 4);
    EXPECT_STREQ(documents.item(0), "default.htm");
    EXPECT_STREQ(documents.item(1), "default.html");
    EXPECT_STREQ(documents.item(2), "index.htm");
    EXPECT_STREQ(documents.item(3), "index.html");
}

// An empty value replaces the default page, while a missing key keeps index.html, as the
// SearchPage row shows. Key names ignore case, and blanks around "=" and quotes around the value
// are dropped. A slash is added unless the path begins with "/" or a backslash; blanks, "%20" and
// backslashes inside the path stay as written.
TEST_F(SettingsTest, PagePathsBecomeLocalUrls) {
    const struct {
        const char* line;
        const char* homePage;
    } cases[] = {
        {"HomePage=", "http://localhost/"},
        {"HomePage=/start/main.htm", "http://localhost/start/main.htm"},
        {"HomePage=start/main.htm", "http://localhost/start/main.htm"},
        {"HomePage=\\start\\main.htm", "http://localhost\\start\\main.htm"},
        {"HomePage=a b.htm?x=1&y=%20", "http://localhost/a b.htm?x=1&y=%20"},
        {"homepage = \"quoted.htm\"", "http://localhost/quoted.htm"},
        {"SearchPage=other.htm", "http://localhost/index.html"},
    };
    for (const auto& c : cases) {
        // A browser reads its settings while it is constructed, so each row writes the file first
        // and then makes a new browser.
        writeSettings(std::string(c.line) + "\n");
        EXPECT_EQ(makeBrowser().GetHomePage(), c.homePage) << c.line;
    }
}

// The values differ from each other, so a key stored in the wrong member shows up.
// WebLinksInBrowser=5 checks that a number other than 1 also turns a switch on, and the second
// HomePage checks that a key in another section does not override the first.
TEST_F(SettingsTest, EveryKeyIsRead) {
    writeSettings(
        "SearchPage=find.htm\nHomePage=start.htm\nHelpPage=help/index.htm\n"
        "ShowAddressBar=1\nWebLinksInBrowser=5\nGetAdobeReaderPage=reader.htm\n"
        "MinimumAdobeReaderVersion=9\nGetNewIEPage=getie.htm\nMinimumIEVersion=200\n"
        "ErrorPage=errors/page.htm\n[Other]\nHomePage=wrong.htm\n");
    CLocalBrowser& browser = makeBrowser();
    EXPECT_EQ(browser.SearchPage(), "find.htm");
    EXPECT_EQ(browser.HomePage(), "start.htm");
    EXPECT_EQ(browser.HelpPage(), "help/index.htm");
    EXPECT_TRUE(browser.ShowAddressBar());
    EXPECT_TRUE(browser.WebLinksInBrowser());
    EXPECT_EQ(browser.ReaderPage(), "reader.htm");
    EXPECT_EQ(browser.MinimumReaderVersion(), 9);
    EXPECT_EQ(browser.BrowserPage(), "getie.htm");
    EXPECT_EQ(browser.MinimumBrowserVersion(), 200);
    EXPECT_EQ(browser.ErrorPage(), "errors/page.htm");
}

TEST_F(SettingsTest, ValueLimits) {
    writeSettings("HomePage=" + std::string(5000, 'h') +
                  "\nShowAddressBar=yes\nWebLinksInBrowser=0\nMinimumIEVersion=7beta\n");
    CLocalBrowser& browser = makeBrowser();
    // A value that is too long is cut, not rejected: of 5000 characters the first 4095 remain.
    EXPECT_EQ(browser.HomePage(), std::string(4095, 'h'));
    // Switches and versions are read as leading digits: "yes" has none and counts as off, while
    // "7beta" gives 7.
    EXPECT_FALSE(browser.ShowAddressBar());
    EXPECT_FALSE(browser.WebLinksInBrowser());
    EXPECT_EQ(browser.MinimumBrowserVersion(), 7);
}

// A Version value in the registry takes precedence over the engine version: "6.0.2900.2180" gives
// 6, which is below the minimum of 7 although the engine reports 120. Without the key the engine's
// 120 counts. The browser is too old only when its version is strictly below the minimum, so 7
// against 7 passes.
TEST_F(SettingsTest, BrowserTooOldComparesWithTheInstalledVersion) {
    const struct {
        const char* name;
        bool ieKey;
        RegistryValue ieVersion;
        int engine;
        const char* minimum;
        int installed;
        bool tooOld;
    } cases[] = {
        {"engine counts without key", false, {}, 120, "7", 120, false},
        {"engine unknown", false, {}, 0, "7", 0, true},
        {"IE text version wins", true, RegistryValue::fromString("6.0.2900.2180"), 120, "7", 6,
         true},
        {"IE number version", true, RegistryValue::fromDword(8), 120, "7", 8, false},
        {"equal is enough", true, RegistryValue::fromString("7"), 120, "7", 7, false},
        {"minimum 0 is off", false, {}, 0, "0", 0, false},
        {"minimum missing", true, RegistryValue::fromString("5.5"), 120, "", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry keeps its keys from row to row, so the key of the row before is deleted;
        // otherwise the rows without a key would find an old version.
        platform::RegistryKey key;
        if (key.open(RegistryRoot::kLocalMachine, "Software\\Microsoft") ==
            platform::RegistryStatus::kOk)
            key.deleteKey("Internet Explorer");
        if (c.ieKey)
            setRegistryValue(RegistryRoot::kLocalMachine, "Software\\Microsoft\\Internet Explorer",
                             "Version", c.ieVersion);
        engineVersion_ = c.engine;
        // An empty minimum writes a file without the key, which differs from the row that sets it
        // to 0.
        writeSettings(*c.minimum ? std::string("MinimumIEVersion=") + c.minimum + "\n" : "");
        CLocalBrowser& browser = makeBrowser();
        EXPECT_EQ(browser.InstalledBrowserVersion(), c.installed);
        EXPECT_EQ(browser.BrowserTooOld(), c.tooOld);
    }
}

// The key alone is not enough: without a Version value in it the engine version 118 stands.
TEST_F(SettingsTest, IeKeyWithoutVersionValueLeavesTheEngineVersion) {
    createRegistryKey(RegistryRoot::kLocalMachine, "Software\\Microsoft\\Internet Explorer");
    engineVersion_ = 118;
    EXPECT_EQ(makeBrowser().InstalledBrowserVersion(), 118);
}

// The reader's version comes from the name of the subkey, "6.0" giving 6; the value "x" is there
// just to create the key. 6 is below the minimum of 7, and adding "7.0" under the other product
// and root raises the highest version to 7, which is enough.
TEST_F(SettingsTest, ReaderTooOldComparesWithTheHighestReader) {
    setRegistryValue(RegistryRoot::kCurrentUser, "Software\\Adobe\\Acrobat Reader\\6.0", "x",
                     RegistryValue::fromDword(1));
    writeSettings("MinimumAdobeReaderVersion=7\n");
    EXPECT_EQ(makeBrowser().InstalledReaderVersion(), 6);
    EXPECT_TRUE(browser_->ReaderTooOld());

    setRegistryValue(RegistryRoot::kLocalMachine, "Software\\Adobe\\Adobe Acrobat\\7.0", "x",
                     RegistryValue::fromDword(1));
    // makeBrowser replaces browser_, so the next check asks the browser that was made after the
    // registry changed.
    EXPECT_EQ(makeBrowser().InstalledReaderVersion(), 7);
    EXPECT_FALSE(browser_->ReaderTooOld());
}

TEST_F(SettingsTest, ReaderVersionIsReadBeforeTheBrowserVersion) {
    setRegistryValue(RegistryRoot::kLocalMachine, "Software\\Microsoft\\Internet Explorer",
                     "Version", RegistryValue::fromString("6.0"));
    CLocalBrowser& browser = makeBrowser();
    DDebugLog log("settings.log");
    log.Enable();
    // The constructor loaded the settings before the log was on, so they are loaded again to get
    // the lines into the log.
    browser.LoadSettings();
    log.Close();
    const std::string text = readText(temp_ / "settings.log");
    const size_t reader = text.find("</GetHighestAdobeVersion>");
    ASSERT_NE(reader, std::string::npos) << text;
    // The search starts at the closing tag of the reader check, so the line counts only when it
    // comes after that.
    EXPECT_NE(text.find("Internet Explorer Version:  6 (0x6)", reader), std::string::npos) << text;
}

TEST_F(SettingsTest, ProgramFolderOutsideAsciiStaysInTheCodePage) {
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    const fs::path folder = root_ / "caf\xe9";
    writeText(folder / "plexor.ini", "[Options]\nHomePage=accueil.htm\n");
    LocalBrowserEnvironment env = environment();
    // The folder of the program file decides where the settings file and the data folder are, so
    // this one name moves both.
    env.programFileName = (folder / "plexor").string();
    {
        CLocalBrowser browser(env);
        // Byte E9 is "é" in ISO-8859-1, and C3 A9 is the same letter in UTF-8. The settings path
        // keeps the single byte, while the data folder and the server's root folder carry the
        // two-byte form. The home page below shows that the file was found and read.
        EXPECT_EQ(browser.SettingsFile(), (root_ / "caf\xe9" / "plexor.ini").string());
        EXPECT_EQ(browser.DataFolder(), (root_ / "caf\xc3\xa9").string());
        EXPECT_EQ(fakeServer().rootFolder, (root_ / "caf\xc3\xa9").string());
        EXPECT_EQ(browser.HomePage(), "accueil.htm");
    }
}

}  // namespace
}  // namespace plexortest
