/*
 * Holds the settings as one constant table and finds rows in it by identifier. The rows are
 * grouped by section and not sorted by identifier, so Find walks from the top and the position of
 * a row decides which of two equal identifiers is seen. The closing row, with identifier 0 and
 * null names, ends that walk. The table lasts as long as the program and is never written, so the
 * pointers and spans handed out stay valid and callers need not free them.
 */
#include "scriva/optiontable.h"

namespace {

// These names are registry key names as well as group marks: OptionSettings appends the section to
// its base key with a backslash. Changing a spelling here makes all settings of that group be
// looked up under another key.
constexpr const char* kSettings = "Settings";
constexpr const char* kSearchResults = "SearchResults";
constexpr const char* kIndexes = "Indexes";
constexpr const char* kUserInterface = "UserInterface";
constexpr const char* kSpider = "Spider";

// The "Settings" rows come first so that identifiers 20 and 21 are found there.
constexpr OptionRow kRows[] = {
    {1, kSettings, "DefaultIndexFolder", 0, ""},
    {2, kSettings, "DefaultExcludeFilters", 0, nullptr},
    {3, kSettings, "Alphabet", 0, "default.abc"},
    {4, kSettings, "NoiseWordList", 0, "noise.dat"},
    {5, kSettings, "IndexNumbers", 1, ""},
    {6, kSettings, "MaxWordLength", 32, ""},
    {7, kSettings, "BinaryFiles", 2, ""},
    {8, kSettings, "Hyphens", 3, ""},
    {9, kSettings, "PrivateDir", 0, ""},
    {10, kSettings, "NoWelcomeDlg", 0, ""},
    {11, kSettings, "MacroChar", 0, "@"},
    {12, kSettings, "FuzzyChar", 0, "%"},
    {13, kSettings, "StemmingChar", 0, "~"},
    {14, kSettings, "PhonicChar", 0, "#"},
    {15, kSettings, "SynonymChar", 0, "&"},
    {16, kSettings, "WeightChar", 0, ":"},
    {17, kSettings, "FieldFlags", 0, ""},
    {18, kSettings, "MatchDigitChar", 0, "="},
    {19, kSettings, "TitleSize", 80, ""},
    {20, kSettings, "PdfUseTitleAsName", 1, ""},
    {21, kSettings, "HtmlUseTitleAsName", 1, ""},
    {22, kSettings, "XmlIgnoreTags", 0, ""},
    {23, kSettings, "BooleanConnectors", 0, ""},
    {42, kSettings, "MaxStoredFieldSize", 128, ""},
    {49, kSettings, "MaxOutlookAttachmentSize", 0, ""},
    {52, kSettings, "MaxWordsToRetrieve", 65536, ""},
    {55, kSettings, "MaxDisplayedFileSize", 16777216, ""},
    {56, kSettings, "DisplayLongFilesAsReport", 1, ""},
    {57, kSettings, "DisplayLongFilesTruncated", 0, ""},
    {58, kSettings, "MaxMemToUseMB", 256, ""},
    {62, kSettings, "DialogFontSize", 0, ""},
    {63, kSettings, "SearchDialogAutoComplete", 1, ""},
    {64, kSettings, "ViewPdfAsText", 0, ""},
    {77, kSettings, "UnicodeFilterRanges", 0, ""},
    {78, kSettings, "UnicodeFilterBlockSize", 262144, ""},
    {79, kSettings, "UnicodeFilterFlags", 3, ""},
    {81, kSettings, "UnicodeFilterMinTextSize", 6, ""},
    {82, kSettings, "IndexAutoCommitIntervalMB", 512, ""},
    {84, kSettings, "EnableBetaFeatures", 0, ""},

    {20, kSearchResults, "PdfUseTitleAsName", 0, ""},
    {21, kSearchResults, "HtmlUseTitleAsName", 0, ""},
    {24, kSearchResults, "ResultsFormat.HitCount", 1, ""},
    {74, kSearchResults, "ResultsFormat.Score", 1, ""},
    {25, kSearchResults, "ResultsFormat.Location", 1, ""},
    {26, kSearchResults, "ResultsFormat.ModificationDate", 1, ""},
    {27, kSearchResults, "ResultsFormat.ModificationTime", 0, ""},
    {28, kSearchResults, "ResultsFormat.Title", 1, ""},
    {29, kSearchResults, "ResultsFormat.Size", 1, ""},
    {30, kSearchResults, "ResultsFormat.Type", 0, ""},
    {31, kSearchResults, "ResultsFormat.IndexRetrievedFrom", 1, ""},
    {69, kSearchResults, "ResultsFormat.RowNumbers", 1, ""},
    {75, kSearchResults, "ResultsFormat.PhraseCount", 0, ""},
    {76, kSearchResults, "ResultsFormat.HitsByWord", 0, ""},
    {32, kSearchResults, "ResultsFormat.ColumnWidths", 0, ""},
    {33, kSearchResults, "Sort", 16, ""},
    {34, kSearchResults, "VerticalSplit", 0, ""},
    {35, kSearchResults, "HtmlRemoveScripts", 1, ""},
    {36, kSearchResults, "SearchReportContext", 30, ""},
    {37, kSearchResults, "SearchReportFlags", 2, ""},
    {38, kSearchResults, "SearchReportsToKeep", 25, ""},
    {39, kSearchResults, "SearchReportCurrentIndex", 0, ""},
    {40, kSearchResults, "SearchResultsToKeep", 100, ""},
    {41, kSearchResults, "SearchResultsCurrentIndex", 0, ""},
    {43, kSearchResults, "FindFirstHit", 1, ""},
    {44, kSearchResults, "LaunchPdfToView", 0, ""},
    {80, kSearchResults, "AutoOpenAdobeReaderForPDF", 1, ""},
    {50, kSearchResults, "ShowCheckboxes", 0, ""},
    {47, kSearchResults, "OpenFirstDoc", 1, ""},
    {66, kSearchResults, "ShowSynopsis", 0, ""},
    {67, kSearchResults, "SearchResultsFont", 0, "useDefault=1;name=Arial;decipoints=100"},
    {68, kSearchResults, "Columns", 0, ""},
    {70, kSearchResults, "ColumnFit", 0, ""},
    {71, kSearchResults, "SynopsisBackgroundRGB", 15790320, ""},
    {72, kSearchResults, "SynopsisMaxContextBlocks", 2, ""},
    {73, kSearchResults, "SynopsisWordsOfContext", 6, ""},
    {83, kSearchResults, "RememberSortOrder", 0, ""},
    {85, kSearchResults, "ResultsColumnSortOrder", 0, ""},

    {51, kIndexes, "FindDefaultLibraries", 1, ""},

    {53, kUserInterface, "DialogBoxFont", 0, ""},
    {54, kUserInterface, "DialogBoxTextFont", 0, "useDefault=1;name=Courier New;decipoints=100"},

    {45, kSpider, "SpiderTimeoutSeconds", 600, ""},
    {46, kSpider, "SpiderTempFolder", 0, ""},
    {59, kSpider, "AllowBasicAuthentication", 1, ""},
    {60, kSpider, "AllowIntranetAutologon", 1, ""},
    {61, kSpider, "UserAgent", 0, "TolvenixSpider"},
    {65, kSpider, "NoPasswordPrompt", 0, ""},
    {86, kSpider, "UseWininet", 0, ""},

    {0, nullptr, nullptr, 0, nullptr},
};

// The table must hold 87 settings and the closing row, 88 entries in all. Adding or removing a row
// without changing kRowCount stops the build here. Only the count is checked: a repeated
// identifier still compiles, and its later row is then out of Find's reach.
static_assert(std::size(kRows) == OptionTable::kRowCount + 1);

}  // namespace

// The span has 88 entries because the closing row is included. A loop over it has to stop at
// identifier 0 or leave out the last entry, or it will meet null section and value names.
std::span<const OptionRow> OptionTable::Rows() {
    return kRows;
}

// The walk stops at the first match. Find(20) therefore gives the "Settings" row with default
// number 1 and not the "SearchResults" row with default number 0; swapping the two groups would
// change that default.
const OptionRow* OptionTable::Find(int32_t id) {
    for (const OptionRow& row : kRows) {
        // Tested before the comparison so that Find(0) gives null and not the closing row, whose
        // null section would otherwise be appended to a key name in OptionSettings.
        if (row.id == 0) {
            break;
        }
        if (row.id == id) {
            return &row;
        }
    }
    // An identifier without a row, such as 48, ends here. OptionSettings turns the null into an
    // empty text or the number 0.
    return nullptr;
}
