/*
 * Copies option values into a flat record with fixed-size text fields, and back again.
 * optionsToRecord clears the record and fills it field by field, with put cutting texts to fit;
 * optionsFromRecord builds fresh values, with get reading the texts. The two functions mirror each
 * other, so an option added to one must be added to the other or it is lost on a round trip. A
 * text that was cut stays cut when read back.
 */
#include "tvxen600/api/optionsrecord.h"

#include <cstring>
#include <string>

namespace tvxengine::detail {

namespace {

template <size_t N>
void put(char (&field)[N], const std::string& text) {
    // Cut at a character boundary so the field holds well-formed UTF-8.
    size_t length = std::min(text.size(), N - 1);
    // Steps back while the first byte left out is a UTF-8 continuation byte. With N = 4 and the
    // bytes 61 62 C3 A9, length starts at 3, A9 moves it to 2, and "ab" is stored. A text that
    // fits has length equal to its size and skips the loop.
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

template <size_t N>
std::string get(const char (&field)[N]) {
    // strnlen stops at N, so a field filled to its last byte without a NUL is read whole and not
    // beyond its end.
    return std::string(field, strnlen(field, N));
}

}  // namespace

void optionsToRecord(const OptionValues& v, EngineOptionsRecord& r) {
    // Must come before the other stores: it clears what an earlier use left behind the NUL of a
    // shorter text, and it would wipe size if it came later.
    std::memset(&r, 0, sizeof r);
    r.size = sizeof r;
    r.binaryFiles = v.binaryFiles;
    put(r.reservedText8, v.reservedText8);
    r.hyphens = v.hyphens;
    put(r.alphabet, v.alphabet);
    r.indexNumbers = v.indexNumbers;
    put(r.noiseWordList, v.noiseWordList);
    put(r.stemmingRules, v.stemmingRulesFile);
    r.maxWordsToRetrieve = v.maxWordsToRetrieve;
    r.maxStoredFieldSize = v.maxStoredFieldSize;
    r.titleSize = v.titleSize;
    put(r.xmlIgnoreTags, v.xmlIgnoreTags);
    r.maxWordLength = v.maxWordLength;
    put(r.segmentationRules, v.segmentationRulesFile);
    put(r.fieldDefinitions, v.fieldDefinitionsFile);
    put(r.thesaurus, v.thesaurusFile);
    r.configFilesLocated = v.configFilesLocated;
    r.configMarker = v.configMarker;
    put(r.reservedText3880, v.reservedText3880);
    put(r.reservedText4392, v.reservedText4392);
    put(r.booleanConnectors, v.booleanConnectors);
    put(r.fileTypeTable, v.fileTypeTableFile);
    put(r.macros, v.macrosFile);
    r.macroChar = v.macroChar;
    r.fuzzyChar = v.fuzzyChar;
    r.phonicChar = v.phonicChar;
    r.stemmingChar = v.stemmingChar;
    r.synonymChar = v.synonymChar;
    r.weightChar = v.weightChar;
    r.matchDigitChar = v.matchDigitChar;
    r.fieldFlags = v.fieldFlags;
    // The count is in bytes, whatever the element type, so both arrays must hold at least 256
    // bytes. The same holds for the copy back.
    std::memcpy(r.unicodeFilterRanges, v.unicodeFilterRanges.data(), 256);
    r.unicodeFilterBlockSize = v.unicodeFilterBlockSize;
    r.unicodeFilterFlags = v.unicodeFilterFlags;
    r.unicodeFilterMinTextSize = v.unicodeFilterMinTextSize;
}

OptionValues optionsFromRecord(const EngineOptionsRecord& r, const OptionValues& base) {
    OptionValues v;
    // The record has no field for these three, so they are carried over from base, which is used
    // for nothing else.
    v.homeDir = base.homeDir;
    v.privateDir = base.privateDir;
    v.separator = base.separator;
    v.binaryFiles = r.binaryFiles;
    v.reservedText8 = get(r.reservedText8);
    v.hyphens = r.hyphens;
    v.alphabet = get(r.alphabet);
    v.indexNumbers = r.indexNumbers;
    v.noiseWordList = get(r.noiseWordList);
    v.stemmingRulesFile = get(r.stemmingRules);
    v.maxWordsToRetrieve = r.maxWordsToRetrieve;
    v.maxStoredFieldSize = r.maxStoredFieldSize;
    v.titleSize = r.titleSize;
    v.xmlIgnoreTags = get(r.xmlIgnoreTags);
    v.maxWordLength = r.maxWordLength;
    v.segmentationRulesFile = get(r.segmentationRules);
    v.fieldDefinitionsFile = get(r.fieldDefinitions);
    v.thesaurusFile = get(r.thesaurus);
    v.configFilesLocated = r.configFilesLocated;
    v.configMarker = r.configMarker;
    v.reservedText3880 = get(r.reservedText3880);
    v.reservedText4392 = get(r.reservedText4392);
    v.booleanConnectors = get(r.booleanConnectors);
    v.fileTypeTableFile = get(r.fileTypeTable);
    v.macrosFile = get(r.macros);
    v.macroChar = r.macroChar;
    v.fuzzyChar = r.fuzzyChar;
    v.phonicChar = r.phonicChar;
    v.stemmingChar = r.stemmingChar;
    v.synonymChar = r.synonymChar;
    v.weightChar = r.weightChar;
    v.matchDigitChar = r.matchDigitChar;
    v.fieldFlags = r.fieldFlags;
    std::memcpy(v.unicodeFilterRanges.data(), r.unicodeFilterRanges, 256);
    v.unicodeFilterBlockSize = r.unicodeFilterBlockSize;
    v.unicodeFilterFlags = r.unicodeFilterFlags;
    v.unicodeFilterMinTextSize = r.unicodeFilterMinTextSize;
    return v;
}

}  // namespace tvxengine::detail
