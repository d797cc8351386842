// CSearchDlgController: every decision of halvane's search dialog, without a window.
//
// The dialog (CSearchDlg) hands over what the user did and shows what it is given:
//   open()           reads "TolvenixWeb.ilb" (see libraryCandidates); -1 when it cannot,
//                    after which the dialog shows openErrorText() and the program ends with
//                    exit code -1
//   itemNames()      the list lines, one per library item, in library order
//   search(n, text)  runs one search with list line n and the typed request; says what the
//                    result box shows and saves a non-blank reply as "HalvaneResults.xml"
//                    (a failed save is reported, and the file is not opened until a later
//                    search saves it)
//   openInBrowser()  hands the results file to the desktop's opener
//   openInTolvenix() starts the desktop search program on the results, laid out as a
//                    collection of one page that plexor shows ("/o <folder>"); the dialog
//                    offers it only when desktopProgram() found one
//
// Where the files are, for a program in folder P:
//   the library    the first of P/TolvenixWeb.ilb, $XDG_CONFIG_HOME/tolvenix/halvane/
//                  TolvenixWeb.ilb and the sample installed with the program,
//                  P/../share/tolvenix/samples/halvane/TolvenixWeb.ilb, that exists
//   the results    P/HalvaneResults.xml when P is writable and not an installation's program
//                  folder; otherwise $XDG_CACHE_HOME/tolvenix/halvane/HalvaneResults.xml, its
//                  folder made with mode 0700 at the first save. Nothing is written into an
//                  installation. The file is replaced whole (written beside and renamed over
//                  it), so a link planted under its name is replaced, never followed.
//   the desktop    plexor, beside the program (where an installation puts it) or along PATH
//
// Texts for and from widgets are UTF-8 that has passed through the system code page, so that a
// character the code page lacks shows as "$" (as the widgets of the code page would show it);
// the reply is saved with its exact bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "halvane/chttpreader.h"
#include "xml/dindexlibrary.h"

namespace platform {
class Process;
}

class CSearchDlgController {
public:
    static constexpr const char* kLibraryFileName = "TolvenixWeb.ilb";
    static constexpr const char* kResultsFileName = "HalvaneResults.xml";
    static constexpr const char* kMissingLibraryText =
        "No index library named 'TolvenixWeb.ilb' was found in the application folder";
    static constexpr const char* kNoSelectionText =
        "Please select the index to search in the list \"Index to search\" first.";
    // The maker's desktop program that opens a results file: plexor ("Tolvenix.exe" on
    // Windows).
    static constexpr const char* kDesktopProgramName = "plexor";
    // Caption of the message box that reports a failed shell open.
    static constexpr const char* kShellErrorCaption = "Tolvenix";
    // The user's own library and the results below the XDG configuration and cache folders.
    static constexpr const char* kUserFolder = "tolvenix/halvane";
    // The installed sample library's folder, relative to the program's folder.
    static constexpr const char* kInstalledLibraryFolder = "../share/tolvenix/samples/halvane";

    using ReaderFactory = std::function<std::unique_ptr<CHttpReader>()>;

    // What a press of Search led to.
    struct SearchOutcome {
        // No list line was selected: nothing was sent; the user is told kNoSelectionText.
        bool noSelection = false;
        // The text for the result box (CR LF line breaks as the server or the reader gave them).
        std::string resultText;
        // True when the reply was written to the results file.
        bool saved = false;
        // Why a reply could not be saved; empty otherwise. The dialog tells the user.
        std::string saveErrorText;
    };

    // `programFolder` ends with a separator (see programFolderOf); `readerFactory` makes the
    // page reader of each search (a CHttpReaderMFC unless a test hands in another).
    explicit CSearchDlgController(std::string programFolder, ReaderFactory readerFactory = {});
    ~CSearchDlgController();
    CSearchDlgController(const CSearchDlgController&) = delete;
    CSearchDlgController& operator=(const CSearchDlgController&) = delete;

    // Reads the library, fixes the results path and looks for the desktop program. Returns 0,
    // or -1 when there is no library.
    int open();

    // After open() returned -1, what the user is told: kMissingLibraryText when none was
    // found beside the program, followed by the other folders looked in when there was none
    // at all; a library found elsewhere that cannot be read is named.
    std::string openErrorText() const;

    // The files the library is looked for in, in order (see the top of this file).
    std::vector<std::string> libraryCandidates() const;

    std::vector<std::string> itemNames() const;

    // Searches library item `selection` (-1: none) for `requestText` as typed.
    SearchOutcome search(int selection, std::string_view requestText);

    // Opens the results file with the desktop's opener. Returns 0, or -1 with the system's
    // text for the error in `errorText` (a missing file is refused before the opener runs, and
    // so is a file left from before when the last reply could not be saved).
    int openInBrowser(std::string& errorText) const;

    // Lays the saved results out as a collection of one page, index.html (the reply as text,
    // every markup character escaped), in the private folder "HalvaneResults" beside the
    // results file, and starts desktopProgram() on it with the arguments "/o" and that folder
    // (plexor shows collections, not single files), in the program folder, in a process group
    // of its own and without waiting for it. Returns 0, or -1 when there is no desktop program,
    // no saved results, the page cannot be written or the program cannot be started (ignored by
    // the dialog).
    int openInTolvenix();

    static constexpr const char* kResultsCollectionName = "HalvaneResults";

    const xml::DIndexLibrary& library() const { return library_; }
    const std::string& programFolder() const { return programFolder_; }
    // The library file read by open(); empty when none was found.
    const std::string& libraryPath() const { return libraryPath_; }
    // Empty when there is no folder to save in (no home folder is known).
    const std::string& resultsPath() const { return resultsPath_; }
    // The desktop program found by open(); empty when there is none.
    const std::string& desktopProgram() const { return desktopProgram_; }

    // The folder of a program file, followed by the separator its path uses last:
    //   "/opt/tolvenix/halvane" => "/opt/tolvenix/";  "C:\Apps\halvane.exe" => "C:\Apps\"
    static std::string programFolderOf(std::string_view programFile);

    // UTF-8 text as a widget of the system code page shows it: characters the code page
    // lacks become "$". Under a UTF-8 code page the text is unchanged.
    static std::string throughCodePage(std::string_view utf8);

private:
    // Writes the results collection and names its folder (empty on failure); 0 or -1.
    int writeResultsCollection(std::string& folder) const;
    std::string chooseResultsPath();
    std::string findDesktopProgram() const;
    // Writes the reply to the results file. Returns 0 or an errno value.
    int saveReply(const std::string& reply) const;

    std::string programFolder_;
    ReaderFactory readerFactory_;
    xml::DIndexLibrary library_;
    std::string libraryPath_;
    std::string resultsPath_;
    // The results go to the user's cache folder, which is made when they are first saved.
    bool resultsInCache_ = false;
    std::string desktopProgram_;
    // The saveErrorText of the last search that had a reply; the results file is stale then.
    std::string lastSaveError_;
    // Desktop programs started and not yet known to have ended (reaped as later ones start).
    std::vector<std::unique_ptr<platform::Process>> started_;
};
