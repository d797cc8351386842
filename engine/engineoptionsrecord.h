// The engine options record read by tvxGetOptions (212) and written by tvxSetOptions (214).
//
// A fixed layout of 6988 bytes with the size first; it holds no pointers, so the layout is the
// same on every platform. Text fields hold NUL-terminated UTF-8 and are filled with a bound of
// their size. Bytes not named below are zero. Field meanings are those of tvxengine::Options.
//
//   offset  width  field                       offset  width  field
//        0      4  size, 6988                    3872      4  configFilesLocated (1)
//        4      4  binaryFiles                   3876      4  configMarker (8738)
//        8    256  reservedText8                 3880    512  reservedText3880
//      264      4  hyphens                       4392    512  reservedText4392
//      268    512  alphabet                      4904    512  booleanConnectors
//      780      4  indexNumbers                  5416    512  fileTypeTable
//      784    512  noiseWordList                 5948    512  macros
//     1296    512  stemmingRules                 6460      7  special characters: macro,
//     1808      4  maxWordsToRetrieve                         fuzzy, phonic, stemming,
//     1812      4  maxStoredFieldSize                         synonym, weight, match digit
//     1816      4  titleSize                     6468      4  fieldFlags
//     1820    512  xmlIgnoreTags                 6472    256  unicodeFilterRanges (flag bytes)
//     2332      4  maxWordLength                 6728      4  unicodeFilterBlockSize
//     2336    512  segmentationRules             6732      4  unicodeFilterFlags
//     2848    512  fieldDefinitions              6740      4  unicodeFilterMinTextSize
//     3360    512  thesaurus
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct EngineOptionsRecord {
    uint32_t size;  // 6988
    int32_t binaryFiles;
    char reservedText8[256];
    int32_t hyphens;
    char alphabet[512];
    int32_t indexNumbers;
    char noiseWordList[512];
    char stemmingRules[512];
    int32_t maxWordsToRetrieve;
    int32_t maxStoredFieldSize;
    int32_t titleSize;
    char xmlIgnoreTags[512];
    int32_t maxWordLength;
    char segmentationRules[512];
    char fieldDefinitions[512];
    char thesaurus[512];
    int32_t configFilesLocated;
    int32_t configMarker;
    char reservedText3880[512];
    char reservedText4392[512];
    char booleanConnectors[512];
    char fileTypeTable[512];
    uint8_t reserved5928[20];
    char macros[512];
    char macroChar;
    char fuzzyChar;
    char phonicChar;
    char stemmingChar;
    char synonymChar;
    char weightChar;
    char matchDigitChar;
    uint8_t reserved6467;
    int32_t fieldFlags;
    uint8_t unicodeFilterRanges[256];
    int32_t unicodeFilterBlockSize;
    int32_t unicodeFilterFlags;
    int32_t reserved6736;
    int32_t unicodeFilterMinTextSize;
    uint8_t reserved6744[244];
};

}  // extern "C"

static_assert(sizeof(EngineOptionsRecord) == 6988);
static_assert(offsetof(EngineOptionsRecord, binaryFiles) == 4);
static_assert(offsetof(EngineOptionsRecord, reservedText8) == 8);
static_assert(offsetof(EngineOptionsRecord, hyphens) == 264);
static_assert(offsetof(EngineOptionsRecord, alphabet) == 268);
static_assert(offsetof(EngineOptionsRecord, indexNumbers) == 780);
static_assert(offsetof(EngineOptionsRecord, noiseWordList) == 784);
static_assert(offsetof(EngineOptionsRecord, stemmingRules) == 1296);
static_assert(offsetof(EngineOptionsRecord, maxWordsToRetrieve) == 1808);
static_assert(offsetof(EngineOptionsRecord, maxStoredFieldSize) == 1812);
static_assert(offsetof(EngineOptionsRecord, titleSize) == 1816);
static_assert(offsetof(EngineOptionsRecord, xmlIgnoreTags) == 1820);
static_assert(offsetof(EngineOptionsRecord, maxWordLength) == 2332);
static_assert(offsetof(EngineOptionsRecord, segmentationRules) == 2336);
static_assert(offsetof(EngineOptionsRecord, fieldDefinitions) == 2848);
static_assert(offsetof(EngineOptionsRecord, thesaurus) == 3360);
static_assert(offsetof(EngineOptionsRecord, configFilesLocated) == 3872);
static_assert(offsetof(EngineOptionsRecord, configMarker) == 3876);
static_assert(offsetof(EngineOptionsRecord, reservedText3880) == 3880);
static_assert(offsetof(EngineOptionsRecord, reservedText4392) == 4392);
static_assert(offsetof(EngineOptionsRecord, booleanConnectors) == 4904);
static_assert(offsetof(EngineOptionsRecord, fileTypeTable) == 5416);
static_assert(offsetof(EngineOptionsRecord, macros) == 5948);
static_assert(offsetof(EngineOptionsRecord, macroChar) == 6460);
static_assert(offsetof(EngineOptionsRecord, fuzzyChar) == 6461);
static_assert(offsetof(EngineOptionsRecord, phonicChar) == 6462);
static_assert(offsetof(EngineOptionsRecord, stemmingChar) == 6463);
static_assert(offsetof(EngineOptionsRecord, synonymChar) == 6464);
static_assert(offsetof(EngineOptionsRecord, weightChar) == 6465);
static_assert(offsetof(EngineOptionsRecord, matchDigitChar) == 6466);
static_assert(offsetof(EngineOptionsRecord, fieldFlags) == 6468);
static_assert(offsetof(EngineOptionsRecord, unicodeFilterRanges) == 6472);
static_assert(offsetof(EngineOptionsRecord, unicodeFilterBlockSize) == 6728);
static_assert(offsetof(EngineOptionsRecord, unicodeFilterFlags) == 6732);
static_assert(offsetof(EngineOptionsRecord, unicodeFilterMinTextSize) == 6740);
