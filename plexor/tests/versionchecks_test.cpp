// Installed browser and PDF reader versions from the registry hives, version records and the
// version comparison.
#include <string>
#include <vector>

#include "common/ddebuglog.h"
#include "plexor/cplxversionchecks.h"
#include "plexor/dfileversioninfo.h"
#include "plexor/dosversion.h"
#include "plexortestsupport.h"

using namespace common;

namespace plexortest {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;

// Appended to a document class: "acrobat" gives the key "acrobat\\shell\\open\\command", whose
// default value is the command that opens such a document.
const std::string kClassesKey = "\\shell\\open\\command";

class VersionChecksTest : public CollectionTest {
protected:
    // Makes a new object for each call. The engine version is read when a check asks for it, so a
    // test may change engineVersion_ at any time, but the object must not outlive the fixture.
    CPlxVersionChecks checks() {
        return CPlxVersionChecks([this] { return engineVersion_; });
    }
    // The version is in the name of the subkey, for example "6.0"; the key needs no value.
    void addReaderKey(RegistryRoot root, const std::string& product, const std::string& name) {
        createRegistryKey(root, "Software\\Adobe\\" + product + "\\" + name);
    }
    void setOpenCommand(const std::string& documentClass, const std::string& command) {
        // The empty value name stands for the key's default value.
        setRegistryValue(RegistryRoot::kClassesRoot, documentClass + kClassesKey, "",
                         RegistryValue::fromString(command));
    }
    // A program file whose name carries `version`, as the loader's naming gives it.
    std::string readerProgram(const std::string& version) {
        // Version "7.0.5" gives the file libacroread.so.7.0.5, from whose name the version is read
        // back. The file must exist, but its content plays no part.
        const fs::path path = base_ / "reader" / ("libacroread.so." + version);
        writeText(path, "reader");
        return path.string();
    }
};

// Two roots with two products each make the four keys. "Language" carries no number and does not
// disturb the result. Versions compare as numbers: 10.0 wins over 8.1, although as text it would
// sort before it.
TEST_F(VersionChecksTest, HighestReaderOverAllFourKeys) {
    addReaderKey(RegistryRoot::kCurrentUser, "Acrobat Reader", "6.0");
    addReaderKey(RegistryRoot::kLocalMachine, "Adobe Acrobat", "7.0");
    addReaderKey(RegistryRoot::kLocalMachine, "Acrobat Reader", "Language");
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 7);

    addReaderKey(RegistryRoot::kCurrentUser, "Adobe Acrobat", "8.1");
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 8);
    addReaderKey(RegistryRoot::kLocalMachine, "Acrobat Reader", "10.0");
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 10);
}

TEST_F(VersionChecksTest, HighestReaderFallsBackToTheEngineOnlyWhenNoReaderIsNamed) {
    engineVersion_ = 118;
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 118);
    // Keys without subkeys name no reader either.
    createRegistryKey(RegistryRoot::kCurrentUser, "Software\\Adobe\\Acrobat Reader");
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 118);
    // A named reader without a number counts as 0.
    addReaderKey(RegistryRoot::kCurrentUser, "Acrobat Reader", "Settings");
    // As soon as a subkey exists the engine is no longer asked, so the result is 0 and not 118.
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 0);
}

// A quoted program ends at the next quote, or at the end of the text when that quote is missing.
// Without quotes it ends after ".exe" in upper or lower case. When there is no ".exe", or it
// stands at the very beginning, the whole text is the program, arguments included. Blanks around
// the command are dropped.
TEST_F(VersionChecksTest, ProgramOfOpenCommand) {
    const struct {
        const char* command;
        const char* program;
    } cases[] = {
        {"\"C:\\Program Files\\Reader\\AcroRd32.exe\" \"%1\"",
         "C:\\Program Files\\Reader\\AcroRd32.exe"},
        {"  \"/opt/reader/acroread\" %1  ", "/opt/reader/acroread"},
        {"\"no closing quote", "no closing quote"},
        {"C:\\Reader\\AcroRd32.EXE /s %1", "C:\\Reader\\AcroRd32.EXE"},
        {".exe first", ".exe first"},
        {"/usr/bin/acroread %1", "/usr/bin/acroread %1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPlxVersionChecks::ProgramOfOpenCommand(c.command), c.program) << c.command;
}

// Of 7.0.5 and 9.1.0 the higher main number, 9, is the answer. The program behind "acrobat" does
// not exist here; having no version, it does not lower the result.
TEST_F(VersionChecksTest, AssociatedReaderIsTheHighestRegisteredProgram) {
    setOpenCommand("AcroExch.Document.7", "\"" + readerProgram("7.0.5") + "\" \"%1\"");
    setOpenCommand("AcroExch.Document", "\"" + readerProgram("9.1.0") + "\" /s \"%1\"");
    setOpenCommand("acrobat", "\"C:\\Reader\\AcroRd32.exe\" \"%1\"");
    EXPECT_EQ(checks().GetAssociatedAdobeVersion(), 9);
}

TEST_F(VersionChecksTest, FindingsAreLogged) {
    DDebugLog log("checks.log");
    log.Enable();
    const std::string reader = readerProgram("9.1.0");
    setOpenCommand("AcroExch.Document", "\"" + reader + "\" \"%1\"");
    setOpenCommand("acrobat", "C:\\Reader\\AcroRd32.exe /s");
    addReaderKey(RegistryRoot::kLocalMachine, "Acrobat Reader", "8.0");
    // The order of these two calls is the order of their sections in the log that is checked
    // below.
    EXPECT_EQ(checks().GetAssociatedAdobeVersion(), 9);
    EXPECT_EQ(checks().GetHighestAdobeVersion(), 8);
    log.Close();

    const std::string text = readText(temp_ / "checks.log");
    // The four-part form fills up with zeros, so 9.1.0 is logged as 9.1.0.0. The file's time
    // follows it and changes from run to run, so the expected part stops before it. The program of
    // the "acrobat" class is logged without its "/s".
    const std::vector<std::string> inOrder = {
        "<GetAssociatedAdobeVersion()>\r\n",
        "\tKey:            HKEY_CLASSES_ROOT\\AcroExch.Document\\shell\\open\\command\r\n",
        "\tExecutable is:  " + reader + "\r\n",
        "\tVersion is:     9.1.0.0 ",
        "\tKey:            HKEY_CLASSES_ROOT\\acrobat\\shell\\open\\command\r\n",
        "\tExecutable is:  C:\\Reader\\AcroRd32.exe\r\n",
        "\tUnable to access version info\r\n",
        "</GetAssociatedAdobeVersion()>\r\n",
        "<GetHighestAdobeVersion>\r\n",
        "\tChecking  HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader\r\n",
        "\tChecking  HKEY_LOCAL_MACHINE\\Software\\Adobe\\Acrobat Reader\r\n",
        "\t     8.0\r\n",
        "\tChecking  HKEY_LOCAL_MACHINE\\Software\\Adobe\\Adobe Acrobat\r\n",
        "</GetHighestAdobeVersion>\r\n",
    };
    size_t at = 0;
    for (const std::string& part : inOrder) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\nin\n" << text;
        at = found + part.size();
    }
}

TEST_F(VersionChecksTest, AssociatedReaderEndsWithZeroAtAnEmptyCommand) {
    setOpenCommand("AcroExch.Document.10", "\"" + readerProgram("10.1") + "\" \"%1\"");
    setOpenCommand("AcroExch.Document.9", "   ");
    setOpenCommand("AcroExch.Document", "\"" + readerProgram("11.0") + "\" \"%1\"");
    EXPECT_EQ(checks().GetAssociatedAdobeVersion(), 0);

    // A class key without a default value counts as an empty command.
    createRegistryKey(RegistryRoot::kClassesRoot, "AcroExch.Document.9" + kClassesKey);
    // The key still holds the blank command from above. Deleting its default value leaves a key
    // that exists without a command, which is a different case from a key that is missing.
    platform::RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::kClassesRoot, "AcroExch.Document.9" + kClassesKey),
              platform::RegistryStatus::kOk);
    ASSERT_EQ(key.deleteValue(""), platform::RegistryStatus::kOk);
    EXPECT_EQ(checks().GetAssociatedAdobeVersion(), 0);
}

TEST_F(VersionChecksTest, AssociatedReaderFallsBackToTheEngineWhenNoClassIsRegistered) {
    engineVersion_ = 122;
    EXPECT_EQ(checks().GetAssociatedAdobeVersion(), 122);
    // A class is registered now, so the engine's 122 no longer applies; the program does not
    // exist, and its version counts as 0.
    setOpenCommand("acrobat", "\"/nowhere/acroread\" %1");
    EXPECT_EQ(checks().GetAssociatedAdobeVersion(), 0);
}

// Version 6 is not enough, whatever engine is installed; from 7 on the engine library decides.
TEST_F(VersionChecksTest, HighlightNeedsAReaderAboveSix) {
    setOpenCommand("AcroExch.Document", "\"" + readerProgram("6.0") + "\" \"%1\"");
    EXPECT_FALSE(checks().IsLocalPdfHighlightSupported());

    // With a newer reader the answer depends on the web engine library installed here.
    setOpenCommand("AcroExch.Document", "\"" + readerProgram("7.0") + "\" \"%1\"");
    DFileVersionInfo library;
    // The expected answer is worked out from the library on this machine, so the test holds with
    // and without an installed engine. IsAtLeast is asked only after a successful Read.
    const bool haveEngine =
        library.Read(CPlxVersionChecks::kBrowserLibrary) && library.IsAtLeast("6.0");
    EXPECT_EQ(checks().IsLocalPdfHighlightSupported(), haveEngine);
}

TEST(DFileVersionInfoTest, ReadsTheVersionFromTheFileName) {
    // The process number in the folder name keeps test runs that happen at the same time apart.
    const fs::path folder =
        fs::temp_directory_path() / ("plexor-version-" + std::to_string(::getpid()));
    writeText(folder / "libsample.so.6.4.2", "x");
    // 2024-03-01 00:00:00 UTC.
    fs::last_write_time(folder / "libsample.so.6.4.2",
                        fs::file_time_type::clock::from_sys(
                            std::chrono::sys_seconds(std::chrono::seconds(1709251200))));
    DFileVersionInfo info;
    ASSERT_TRUE(info.Read((folder / "libsample.so.6.4.2").string()));
    EXPECT_EQ(info.major, 6u);
    EXPECT_EQ(info.minor, 4u);
    EXPECT_EQ(info.build, 2u);
    // The file name has three numbers, 6.4.2, so the fourth part is 0. Text() prints all four and
    // then the file's time in UTC.
    EXPECT_EQ(info.revision, 0u);
    EXPECT_EQ(info.path, (folder / "libsample.so.6.4.2").string());
    EXPECT_EQ(info.Text(), "6.4.2.0 2024-03-01 00:00:00Z");

    // The same object is used again on purpose: a failed Read has to clear what the successful one
    // left, so major goes back from 6 to 0.
    EXPECT_FALSE(info.Read((folder / "missing.so.1").string()));
    EXPECT_FALSE(info.found);
    EXPECT_EQ(info.major, 0u);
    EXPECT_EQ(info.Text(), "Not found");
    EXPECT_FALSE(info.Read("C:\\Program Files\\Reader\\AcroRd32.exe"));
    fs::remove_all(folder);
}

TEST(DFileVersionInfoTest, IsAtLeast) {
    const struct {
        uint32_t version[4];
        const char* required;
        bool atLeast;
    } cases[] = {
        {{6, 0, 2900, 2627}, "6.0.2900.2627", true},
        {{6, 0, 2900, 2180}, "6.0.2900.2627", false},
        {{6, 0, 2900, 2627}, "6.0.2800.1622", true},
        {{6, 0, 2800, 1622}, "6.0.2900.0", false},
        {{7, 0, 0, 0}, "6.9.9999.9999", true},
        {{6, 0, 0, 0}, "6", true},
        {{6, 0, 0, 0}, "6.0.0.1", false},
        {{6, 1, 0, 0}, "6.0", true},
        {{0, 0, 0, 0}, "", true},
    };
    for (const auto& c : cases) {
        DFileVersionInfo info;
        info.major = c.version[0];
        info.minor = c.version[1];
        info.build = c.version[2];
        info.revision = c.version[3];
        EXPECT_EQ(info.IsAtLeast(c.required), c.atLeast) << c.required;
    }
}

TEST(DOsVersionTest, VersionText) {
    platform::SystemVersion system;
    system.systemName = "Linux";
    system.release = "6.1.0-18-amd64";
    system.version = "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1";
    system.major = 6;
    system.minor = 1;
    // The minor number is padded to two digits, so 6.1 appears as "6.01". Number() is major * 100
    // + minor, here 6 * 100 + 1 = 601. The build was not set and shows as 0.
    EXPECT_EQ(DOsVersion(system).VersionText(),
              "6.01 (Build 0) #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1");
    EXPECT_EQ(DOsVersion(system).Number(), 601u);
    // A version text of nothing but blanks is left out together with the space before it, so the
    // result ends at the closing bracket. A minor number of 15 already has two digits and needs no
    // padding.
    system.version = " \t";
    system.build = 153;
    system.minor = 15;
    EXPECT_EQ(DOsVersion(system).VersionText(), "6.15 (Build 153)");

    // Without an argument the object describes the running system, so the checks ask only for what
    // holds on any Linux machine.
    const DOsVersion running;
    EXPECT_EQ(running.SystemName(), "Linux");
    EXPECT_GT(running.Major(), 0u);
}

}  // namespace
}  // namespace plexortest
