/*
 * Holds the wording and keys of the main frame's commands in one constant table and finds rows in
 * it by command number. All() exposes the table in its written order, while Find() searches the
 * same rows, so a change to a row reaches both. The rows and their strings last as long as the
 * program, so callers may keep the returned pointers and must not free them.
 */
#include "plexor/plxcommandtext.h"

namespace {

using C = PlxCommand;

// Row order is visible to callers through All(), so moving a row changes the list they show.
// Unused texts are "" and not null, so the fields can be read without a null check. A prompt
// without "\n", such as "Open this document", has no tooltip part. No key sequence stands in two
// rows, and a new one should keep to that: Ctrl+S belongs to Search, which is why Save has no key
// here. Two keys for one command share a string, as in "Ctrl+Z;Alt+Backspace".
constexpr PlxCommandText kCommands[] = {
    {C::FileNew, "&New", "Ctrl+N", "Create a new document\nNew"},
    {C::FileOpen, "&Open...", "Ctrl+O", "Open an existing document\nOpen"},
    {C::OpenCollection, "Open &Collection...", "Ctrl+Shift+O",
     "Open a collection: choose its data folder\nOpen Collection"},
    {C::CloseDocument, "&Close", "Ctrl+W", "Close the active document\nClose"},
    {C::FileSave, "&Save", "", "Save the active document\nSave"},
    {C::FileSaveAs, "Save &As...", "Ctrl+Shift+S",
     "Save the active document with a new name\nSave As"},
    {C::Print, "&Print...", "Ctrl+P", "Print the active document\nPrint"},
    {C::PrintSetup, "P&rint Setup...", "", "Change the printer and printing options\nPrint Setup"},
    {C::RecentFile1, "Recent File", "", "Open this document"},
    {C::RecentFile2, "Recent File", "", "Open this document"},
    {C::RecentFile3, "Recent File", "", "Open this document"},
    {C::RecentFile4, "Recent File", "", "Open this document"},
    {C::AppExit, "E&xit", "Alt+X", "Quit the application; prompts to save documents\nExit"},
    {C::EditUndo, "&Undo", "Ctrl+Z;Alt+Backspace", "Undo the last action\nUndo"},
    {C::EditRedo, "&Redo", "Ctrl+Y", "Redo the previously undone action\nRedo"},
    {C::EditCut, "Cu&t", "Ctrl+X;Shift+Del", "Cut the selection and put it on the Clipboard\nCut"},
    {C::EditCopy, "&Copy", "Ctrl+C;Ctrl+Ins",
     "Copy the selection and put it on the Clipboard\nCopy"},
    {C::EditPaste, "&Paste", "Ctrl+V;Shift+Ins", "Insert Clipboard contents\nPaste"},
    {C::EditSelectAll, "Select &All", "Ctrl+A", "Select the entire document\nSelect All"},
    {C::ViewToolbar, "&Toolbar", "", "Show or hide the toolbar\nToggle ToolBar"},
    {C::Customize, "&Customize...", "",
     "Customize application appearance, toolbars, and menus\n&Customize..."},
    {C::ViewStatusBar, "&Status Bar", "", "Show or hide the status bar\nToggle StatusBar"},
    {C::HomePage, "&Home page", "Alt+Home", "Opens start page.\nStart Page"},
    {C::Search, "&Search", "Ctrl+S", "Go to the search page\nSearch"},
    {C::Back, "&Back", "Alt+Left", "Goes back one step.\nBack"},
    {C::Forward, "&Forward", "Alt+Right", "Goes forward one step.\nForward"},
    {C::Help, "&Help", "F1", "Go to the help page\nHelp"},
    {C::TextLargest, "&Largest", "", "Selects largest font size."},
    {C::TextLarger, "L&arger", "", "Selects large font size."},
    {C::TextMedium, "&Medium", "", "Selects medium font size."},
    {C::TextSmaller, "S&maller", "", "Selects small font size."},
    {C::TextSmallest, "&Smallest", "", "Selects smallest font size."},
    {C::Stop, "S&top", "Esc", "Stops opening a file.\nStop"},
    {C::Refresh, "&Refresh", "F5", "Refreshes the contents of the current page.\nRefresh"},
    {C::ThemeBlue, "&Blue", "", ""},
    {C::ThemeTan, "&Tan", "", ""},
    {C::ThemeFlat1, "Flat &1", "", ""},
    {C::ThemeFlat2, "Flat &2", "", ""},
    {C::ThemeNative, "&Native", "", ""},
    {C::NextTheme, "Ne&xt", "Ctrl+T", ""},
    {C::WindowNew, "&New Window", "", "Open another window for the active document\nNew Window"},
    {C::Cascade, "&Cascade", "", "Arrange windows so they overlap\nCascade Windows"},
    {C::WindowTile, "&Tile", "", "Arrange windows as non-overlapping tiles\nTile Windows"},
    {C::WindowArrange, "&Arrange Icons", "",
     "Arrange icons at the bottom of the window\nArrange Icons"},
    {C::About, "&About plexor...", "",
     "Display program information, version number and copyright\nAbout"},
    {C::NextPane, "Next Pane", "F6", "Switch to the next window pane\nNext Pane"},
    {C::PrevPane, "Previous Pane", "Shift+F6",
     "Switch back to the previous window pane\nPrevious Pane"},
    {C::EnableDiagnostics, "Diagnostics", "Ctrl+F8", ""},
    {C::NavigatePending, "Navigate Pending", "Alt+Shift+F5", ""},
};

}  // namespace

std::span<const PlxCommandText> PlxCommandText::All() {
    return kCommands;
}

// Returns the first matching row, so a second row for the same command would never be found.
// Callers must handle null even for members of PlxCommand: PrintPreview has a number but no row.
const PlxCommandText* PlxCommandText::Find(PlxCommand command) {
    for (const PlxCommandText& row : kCommands)
        if (row.command == command)
            return &row;
    return nullptr;
}
