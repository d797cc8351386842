// OptionTable: the settings vocabulary of the desktop search application.
//
// Every setting lives in the registry under the application's base key, in the key named by
// its section, as the value named by its value name. The table is fixed and read-only; a row
// gives the number and text used when the registry has no value. It ends with a row whose
// identifier is 0. Identifiers 20 and 21 occur twice, first in "Settings" and again in
// "SearchResults"; find() returns the first row, so the "Settings" rows are the ones read.
//   find(kStemmingChar) => {13, "Settings", "StemmingChar", 0, "~"}
#pragma once

#include <cstdint>
#include <span>

// The identifiers of the settings scriva reads.
enum OptionId : int32_t {
    kOptionAlphabet = 3,
    kOptionNoiseWordList = 4,
    kOptionIndexNumbers = 5,
    kOptionMaxWordLength = 6,
    kOptionBinaryFiles = 7,
    kOptionHyphens = 8,
    kOptionPrivateDir = 9,
    kOptionMacroChar = 11,
    kOptionFuzzyChar = 12,
    kOptionStemmingChar = 13,
    kOptionPhonicChar = 14,
    kOptionSynonymChar = 15,
    kOptionWeightChar = 16,
    kOptionFieldFlags = 17,
    kOptionMatchDigitChar = 18,
    kOptionTitleSize = 19,
    kOptionXmlIgnoreTags = 22,
    kOptionBooleanConnectors = 23,
    kOptionMaxStoredFieldSize = 42,
    kOptionMaxWordsToRetrieve = 52,
    kOptionUnicodeFilterRanges = 77,
    kOptionUnicodeFilterBlockSize = 78,
    kOptionUnicodeFilterFlags = 79,
    kOptionUnicodeFilterMinTextSize = 81,
};

// One setting: where it is stored and its defaults. `defaultText` may be null (no default).
struct OptionRow {
    int32_t id;
    const char* section;
    const char* valueName;
    int32_t defaultNumber;
    const char* defaultText;
};

class OptionTable {
public:
    // The number of settings, the closing row not counted.
    static constexpr int kRowCount = 87;

    // Every row in table order, the closing row (identifier 0) last.
    static std::span<const OptionRow> Rows();

    // The first row with identifier `id`, scanning from the top; null for an unknown one.
    static const OptionRow* Find(int32_t id);
};
