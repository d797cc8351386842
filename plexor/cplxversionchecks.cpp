/*
 * Finds browser and PDF reader versions by reading the registry first and asking the embedded
 * engine only when the registry names none, logging what it finds. LogSystemBlock starts the
 * highlight check, which relies on GetAssociatedAdobeVersion and consults GetHighestAdobeVersion
 * only for a hint when that version is too low. Both reader lookups pair a running maximum with a
 * flag, which separates a reader of unknown version from no reader at all. The callback given at
 * construction is the only state.
 */
#include "plexor/cplxversionchecks.h"

#include <cstdlib>
#include <utility>

#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "common/dregistrykey.h"
#include "common/dstring.h"
#include "common/dstringlist.h"
#include "platform/asciitext.h"
#include "plexor/dfileversioninfo.h"
#include "plexor/dosversion.h"

using namespace common;

namespace {

// The libraries named in the system block, in place of the system's shell and browser
// libraries.
constexpr const char* kSystemLibraries[] = {CPlxVersionChecks::kBrowserLibrary, "libQt6Core.so.6",
                                            "libc.so.6"};

// PDF document classes, newest first.
constexpr const char* kPdfDocumentClasses[] = {"AcroExch.Document.10", "AcroExch.Document.9",
                                               "AcroExch.Document.8",  "AcroExch.Document.7",
                                               "AcroExch.Document",    "acrobat"};

// The keys whose subkeys name installed readers, in the order they are checked.
constexpr const char* kAdobeKeys[] = {
    "HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader",
    "HKEY_CURRENT_USER\\Software\\Adobe\\Adobe Acrobat",
    "HKEY_LOCAL_MACHINE\\Software\\Adobe\\Acrobat Reader",
    "HKEY_LOCAL_MACHINE\\Software\\Adobe\\Adobe Acrobat",
};

}  // namespace

CPlxVersionChecks::CPlxVersionChecks(std::function<int()> engineMajorVersion)
    : engineMajorVersion_(std::move(engineMajorVersion)) {}

int CPlxVersionChecks::EngineVersion() const {
    // Calling an empty std::function would throw, so a missing callback answers 0, the value for
    // unknown.
    return engineMajorVersion_ ? engineMajorVersion_() : 0;
}

int CPlxVersionChecks::InstalledBrowserVersion() const {
    DRegistryKey key;
    DString text;
    if (key.open("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer") == 0 &&
        key.readText("Version", text) == 0) {
        // atoi stops at the first character that is no digit, so "9.0.8112" gives 9. Text without
        // a leading number gives 0, which is returned without asking the engine.
        const int version = std::atoi(text.c_str());
        LogSigned("Internet Explorer Version: ", version);
        return version;
    }
    const int version = EngineVersion();
    LogSigned("Web engine version: ", version);
    return version;
}

int CPlxVersionChecks::GetHighestAdobeVersion() const {
    DLogScope scope("GetHighestAdobeVersion");
    int highest = 0;
    bool readerNamed = false;
    for (const char* adobeKey : kAdobeKeys) {
        LogText("Checking ", adobeKey);
        DRegistryKey key;
        DStringList subkeys;
        if (key.open(adobeKey) != 0 || key.subkeyNames(subkeys) != 0)
            continue;
        for (int i = 0; i < subkeys.count(); ++i) {
            LogText("    ", subkeys.item(i));
            const int version = subkeys.itemAsNumber(i);
            if (version > highest)
                highest = version;
            // Set for any subkey, even one whose number does not raise `highest`, so the result
            // can be 0 instead of the engine's version.
            readerNamed = true;
        }
    }
    if (readerNamed)
        return highest;
    const int version = EngineVersion();
    LogSigned("Web engine PDF viewer: ", version);
    return version;
}

std::string CPlxVersionChecks::ProgramOfOpenCommand(std::string_view command) {
    DString program(command);
    program.trim();
    // In a quoted command the program ends at the next quote; when that is missing, everything
    // after the first quote is kept.
    if (program.length() > 0 && program[0] == '"') {
        program.remove(0, 1);
        const int quote = program.find("\"");
        if (quote >= 0)
            program.cut(quote);
    } else {
        // An unquoted path may hold spaces, so ".exe" marks its end, not the first space. In
        // "C:\Reader\AcroRd32.exe /s %1" it is found at 18 and the text is cut at 22. A command
        // without ".exe" is returned whole.
        const int exe = program.findNoCase(".exe", 1);
        if (exe > 0)
            program.cut(exe + 4);
    }
    return program.toStdString();
}

int CPlxVersionChecks::GetAssociatedAdobeVersion() const {
    DLogScope scope("GetAssociatedAdobeVersion()");
    int highest = 0;
    bool readerNamed = false;
    for (const char* documentClass : kPdfDocumentClasses) {
        const std::string path =
            "HKEY_CLASSES_ROOT\\" + std::string(documentClass) + "\\shell\\open\\command";
        DRegistryKey key;
        if (key.open(path.c_str()) != 0)
            continue;
        // The open command key alone counts as a reader, so a program whose version cannot be read
        // leads to 0 and not to the engine's version.
        readerNamed = true;
        DString command;
        // A class with an empty or unreadable command ends the whole lookup with 0, even when an
        // earlier class gave a version.
        if (key.readText("", command) != 0 ||
            platform::ascii::isAll(command.view(), platform::ascii::isCSpace))
            return 0;
        const std::string program = ProgramOfOpenCommand(command.view());
        LogText("Key:           ", path.c_str());
        LogText("Executable is: ", program.c_str());
        DFileVersionInfo info;
        if (info.Read(program)) {
            LogText("Version is:    ", info.Text().c_str());
            if (static_cast<int>(info.major) > highest)
                highest = static_cast<int>(info.major);
        } else {
            LogLine("Unable to access version info");
        }
    }
    if (readerNamed)
        return highest;
    const int version = EngineVersion();
    LogSigned("Web engine PDF viewer: ", version);
    return version;
}

bool CPlxVersionChecks::IsLocalPdfHighlightSupported() const {
    DLogScope scope("IsLocalPdfHighlightSupported");
    if (GetAssociatedAdobeVersion() > 6) {
        DFileVersionInfo library;
        // Without a readable library there is no version to compare, so the answer is false.
        if (!library.Read(kBrowserLibrary))
            return false;
        const std::string label = std::string(kBrowserLibrary) + " version: ";
        LogText(label.c_str(), library.Text().c_str());
        // The Windows service-pack rules have no counterpart here; the Qt 6 web engine
        // library, whose viewer opens local PDF files, is what counts.
        const DOsVersion system;
        LogLine(system.SystemName().empty() ? "Linux" : system.SystemName().c_str());
        const bool supported = library.IsAtLeast(kHighlightBrowserVersion);
        LogText("Returning: ", supported ? "true" : "false");
        return supported;
    }
    LogLine("Insufficient Adobe Reader version");
    // This second lookup affects only the log: a new enough reader is installed, but it is not the
    // one registered for PDF files.
    if (GetHighestAdobeVersion() > 6)
        LogLine("Just need to change filename association for PDF");
    return false;
}

void CPlxVersionChecks::LogSystemBlock() const {
    // Returns before the file and registry reads below, since their results go nowhere but the
    // log.
    if (!IsLogEnabled())
        return;
    const DOsVersion system;
    LogTexts(system.SystemName().empty() ? "Linux" : system.SystemName().c_str(),
             system.Release().c_str(), system.VersionText().c_str());
    for (const char* name : kSystemLibraries) {
        DFileVersionInfo library;
        // The result is not checked, so a library that cannot be read still gets its line in the
        // log.
        library.Read(name);
        std::string paddedName = name;
        // Pads short names so that the versions line up: "libc.so.6" has 9 characters and gets 11
        // spaces. Without the test, resize would cut longer names such as
        // "libQt6WebEngineCore.so.6".
        if (paddedName.size() < 20)
            paddedName.resize(20, ' ');
        LogTexts(paddedName.c_str(), library.Text().c_str(), library.path.c_str());
    }
    // Both calls are made for the lines they log; their results are dropped.
    IsLocalPdfHighlightSupported();
    GetHighestAdobeVersion();
}
