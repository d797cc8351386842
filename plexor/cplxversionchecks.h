// CPlxVersionChecks: the installed web browser and PDF reader versions a collection may need.
//
// The registry hives are read the way the browser has always read them, so that an
// administrator (or a test) can state any installed version there:
//   - the browser version is the "Version" of HKEY_LOCAL_MACHINE\Software\Microsoft\Internet
//     Explorer when the hive names one; otherwise the embedded web engine's major version;
//   - the reader versions come from the Adobe keys and from the open commands of the PDF
//     document classes; when the hives name no reader, the web engine's own PDF viewer
//     counts, with the engine's major version.
// Every finding is written to the diagnostic log; nothing is shown to the user.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class CPlxVersionChecks {
public:
    // The library that renders pages, in place of the system's browser library.
    static constexpr const char* kBrowserLibrary = "libQt6WebEngineCore.so.6";
    // Lowest version of kBrowserLibrary whose PDF viewer shows local files with hits marked.
    static constexpr const char* kHighlightBrowserVersion = "6.0";

    // `engineMajorVersion` answers the embedded web engine's major version (0 when unknown).
    explicit CPlxVersionChecks(std::function<int()> engineMajorVersion);

    // Major version of the web browser; 0 when none can be read.
    int InstalledBrowserVersion() const;
    // Highest reader major version named by the Adobe keys.
    int GetHighestAdobeVersion() const;
    // Highest major version of the programs registered to open PDF document classes; 0 when
    // none is found or a class names no program.
    int GetAssociatedAdobeVersion() const;
    // Whether local PDF files can show search hits highlighted; only logged.
    bool IsLocalPdfHighlightSupported() const;
    // The system block of the settings log: the system line, the page-rendering libraries,
    // the highlight check and the highest reader version. Writes only while logging is on.
    void LogSystemBlock() const;

    // The program path of a shell open command:
    //   "\"C:\\Reader\\AcroRd32.exe\" \"%1\"" => "C:\\Reader\\AcroRd32.exe"
    //   "C:\\Reader\\AcroRd32.exe /s %1"      => "C:\\Reader\\AcroRd32.exe"
    static std::string ProgramOfOpenCommand(std::string_view command);

private:
    int EngineVersion() const;

    std::function<int()> engineMajorVersion_;
};
