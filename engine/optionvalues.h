// The plain values behind tvxengine::Options and the engine options record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tvxengine {

// How binary files are treated (Options::BinaryFiles).
enum BinaryFilesMode { kBinaryFilterText = 1, kBinaryIndexCompletely = 2, kBinaryDoNotIndex = 3 };

// How "first-class" is indexed (Options::Hyphens).
enum HyphensMode {
    kHyphensIgnore = 1,      // "firstclass"
    kHyphensSearchable = 2,  // "first-class"
    kHyphensAsSpaces = 3,    // "first" and "class"
    kHyphensAllThree = 4,    // all of the above
};

// Every engine option with the engine's default. File names may be relative; the engine looks
// for them in the private folder first, then in the home folder.
struct OptionValues {
    int binaryFiles = kBinaryIndexCompletely;
    int hyphens = kHyphensAsSpaces;
    std::string alphabet;
    int indexNumbers = 1;
    std::string noiseWordList;
    std::string stemmingRulesFile;
    int maxWordsToRetrieve = 65536;
    int maxStoredFieldSize = 512;
    int titleSize = 80;
    std::string xmlIgnoreTags;  // element names whose text is not indexed, blank-separated
    int maxWordLength = 32;
    std::string segmentationRulesFile;
    std::string fieldDefinitionsFile;
    std::string thesaurusFile;
    std::string booleanConnectors;
    std::string fileTypeTableFile;
    std::string macrosFile;
    char macroChar = '@';
    char fuzzyChar = '%';
    char phonicChar = '#';
    char stemmingChar = '~';
    char synonymChar = '&';
    char weightChar = ':';
    char matchDigitChar = '=';
    int fieldFlags = 0;
    std::array<uint8_t, 256> unicodeFilterRanges{1, 1, 1};
    int unicodeFilterBlockSize = 262144;
    int unicodeFilterFlags = 0;
    int unicodeFilterMinTextSize = 6;
    int configFilesLocated = 0;
    int configMarker = 0;
    std::string reservedText8;
    std::string reservedText3880;
    std::string reservedText4392;
    // Not in the record: set through Options only.
    std::string homeDir;
    std::string privateDir;
    std::string separator;  // separates unquoted index paths in IndexesToSearch
};

}  // namespace tvxengine
