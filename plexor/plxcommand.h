// PlxCommand: the command numbers of the collection browser, in one place.
//
// A window receives these as queued command events from its event loop; logic classes post
// them (IPlxView::PostCommand) instead of acting inside a browser callback. The numbers are the
// ones the browser's menus, keys and collection pages have always used.
#pragma once

#include <cstdint>

enum class PlxCommand : uint32_t {
    // Views.
    NavigatePending = 32771,  // Alt+Shift+F5: open the pending URL of CLocalBrowser
    Stop = 32778,             // Esc
    Refresh = 32779,          // F5
    Back = 32787,             // Alt+Left
    Forward = 32788,          // Alt+Right
    HomePage = 32789,         // Alt+Home
    Search = 32790,           // Ctrl+S
    Help = 32792,             // F1
    TextLargest = 32806,
    TextLarger = 32807,
    TextMedium = 32808,
    TextSmaller = 32809,
    TextSmallest = 32810,

    // Main frame.
    ThemeBlue = 32824,
    ThemeFlat1 = 32825,
    ThemeFlat2 = 32826,
    ThemeNative = 32827,
    ThemeTan = 32828,
    NextTheme = 32830,          // Ctrl+T
    EnableDiagnostics = 32833,  // Ctrl+F8
    OpenCollection = 32834,     // File > Open Collection... (an installed program)
    Customize = 35001,

    // Framework commands.
    FileNew = 57600,        // Ctrl+N
    FileOpen = 57601,       // Ctrl+O
    CloseDocument = 57602,  // Ctrl+W (File Close)
    FileSave = 57603,
    FileSaveAs = 57604,  // Ctrl+Shift+S
    PrintSetup = 57606,
    Print = 57607,  // Ctrl+P
    PrintPreview = 57609,
    RecentFile1 = 57616,  // the recent-file entries, the collection opened last first
    RecentFile2 = 57617,
    RecentFile3 = 57618,
    RecentFile4 = 57619,
    EditCopy = 57634,       // Ctrl+C, Ctrl+Insert
    EditCut = 57635,        // Ctrl+X, Shift+Delete
    EditPaste = 57637,      // Ctrl+V, Shift+Insert
    EditSelectAll = 57642,  // Ctrl+A
    EditUndo = 57643,       // Ctrl+Z, Alt+Backspace
    EditRedo = 57644,       // Ctrl+Y
    WindowNew = 57648,
    WindowArrange = 57649,
    Cascade = 57650,
    WindowTile = 57651,
    About = 57664,
    AppExit = 57665,   // Alt+X
    NextPane = 57680,  // F6
    PrevPane = 57681,  // Shift+F6
    ViewToolbar = 59392,
    ViewStatusBar = 59393,
};

// The browser zoom level of a text size command: TextLargest => 4 ... TextSmallest => 0;
// -1 for any other command.
constexpr int TextSizeZoomLevel(PlxCommand command) {
    const uint32_t number = static_cast<uint32_t>(command);
    if (number < static_cast<uint32_t>(PlxCommand::TextLargest) ||
        number > static_cast<uint32_t>(PlxCommand::TextSmallest))
        return -1;
    return static_cast<int>(static_cast<uint32_t>(PlxCommand::TextSmallest) - number);
}
