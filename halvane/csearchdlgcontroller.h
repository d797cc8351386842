// CSearchDlgController: every decision of halvane's search dialog, without a window.
//
// The dialog (CSearchDlg) hands over what the user did and shows what it is given:
//   open()           reads "TolvenixWeb.ilb" from the program folder; -1 when it cannot,
//                    after which the dialog shows kMissingLibraryText and the program ends
//                    with exit code -1
//   itemNames()      the list lines, one per library item, in library order
//   search(n, text)  runs one search with list line n and the typed request; says what the
//                    result box shows and saves a non-blank reply as "HalvaneResults.xml"
//                    (a failed save is reported, and the file is not opened until a later
//                    search saves it)
//   openInBrowser()  hands the results file to the desktop's opener
//   openInTolvenix() starts the desktop search program with "/o <results file>"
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

class CSearchDlgController {
public:
    static constexpr const char* kLibraryFileName = "TolvenixWeb.ilb";
    static constexpr const char* kResultsFileName = "HalvaneResults.xml";
    static constexpr const char* kMissingLibraryText =
        "No index library named 'TolvenixWeb.ilb' was found in the application folder";
    static constexpr const char* kNoSelectionText =
        "Please select the index to search in the list \"Index to search\" first.";
    // The maker's desktop search program, in the program folder ("Tolvenix.exe" on Windows).
    static constexpr const char* kDesktopProgramName = "Tolvenix";
    // Caption of the message box that reports a failed shell open.
    static constexpr const char* kShellErrorCaption = "Tolvenix";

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

    // Reads the library and fixes the results path. Returns 0, or -1 when there is no library.
    int open();

    std::vector<std::string> itemNames() const;

    // Searches library item `selection` (-1: none) for `requestText` as typed.
    SearchOutcome search(int selection, std::string_view requestText);

    // Opens the results file with the desktop's opener. Returns 0, or -1 with the system's
    // text for the error in `errorText` (a missing file is refused before the opener runs, and
    // so is a file left from before when the last reply could not be saved).
    int openInBrowser(std::string& errorText) const;

    // Starts kDesktopProgramName from the program folder with the arguments "/o" and the
    // results path, in the program folder, without waiting. Returns 0 or -1 (ignored by the
    // dialog).
    int openInTolvenix() const;

    const xml::DIndexLibrary& library() const { return library_; }
    const std::string& programFolder() const { return programFolder_; }
    const std::string& resultsPath() const { return resultsPath_; }

    // The folder of a program file, followed by the separator its path uses last:
    //   "/opt/tolvenix/halvane" => "/opt/tolvenix/";  "C:\Apps\halvane.exe" => "C:\Apps\"
    static std::string programFolderOf(std::string_view programFile);

    // UTF-8 text as a widget of the system code page shows it: characters the code page
    // lacks become "$". Under a UTF-8 code page the text is unchanged.
    static std::string throughCodePage(std::string_view utf8);

private:
    std::string programFolder_;
    ReaderFactory readerFactory_;
    xml::DIndexLibrary library_;
    std::string resultsPath_;
    // The saveErrorText of the last search that had a reply; the results file is stale then.
    std::string lastSaveError_;
};
