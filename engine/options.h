// The engine's options as an object: Server::NewOptions hands out the current values, Save
// makes them the engine's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/optionvalues.h"

namespace tvxengine {

namespace detail {
class ServerCore;
}

// A copy of the engine's options. Changes take effect for jobs started after Save.
class Options {
public:
    explicit Options(std::shared_ptr<detail::ServerCore> core);
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Makes these values the engine's options; the home and private folders, when not empty,
    // also become the Server's. Returns 0.
    int Save();

    // BinaryFilesMode: 1 filter text out of binary files, 2 index them completely, 3 skip them.
    int BinaryFiles() const { return v_.binaryFiles; }
    void SetBinaryFiles(int v) { v_.binaryFiles = v; }
    // HyphensMode: 1 ignore, 2 searchable, 3 as spaces, 4 all three.
    int Hyphens() const { return v_.hyphens; }
    void SetHyphens(int v) { v_.hyphens = v; }
    // Alphabet file: lines of extra characters that count as letters.
    const std::string& Alphabet() const { return v_.alphabet; }
    void SetAlphabet(const std::string& v) { v_.alphabet = v; }
    // Non-zero: numbers are words.
    int IndexNumbers() const { return v_.indexNumbers; }
    void SetIndexNumbers(int v) { v_.indexNumbers = v; }
    // Noise word file: one word per line (blanks also separate); noise words are not indexed.
    const std::string& NoiseWordList() const { return v_.noiseWordList; }
    void SetNoiseWordList(const std::string& v) { v_.noiseWordList = v; }
    // Stemming rules file (XML or text form) used by stemmed searches.
    const std::string& StemmingRulesFile() const { return v_.stemmingRulesFile; }
    void SetStemmingRulesFile(const std::string& v) { v_.stemmingRulesFile = v; }
    // Most index words one wildcard, fuzzy, phonic or stemmed word may stand for.
    int MaxWordsToRetrieve() const { return v_.maxWordsToRetrieve; }
    void SetMaxWordsToRetrieve(int v) { v_.maxWordsToRetrieve = v; }
    // Most bytes kept of each stored field value.
    int MaxStoredFieldSize() const { return v_.maxStoredFieldSize; }
    void SetMaxStoredFieldSize(int v) { v_.maxStoredFieldSize = v; }
    // Characters of text taken as title when a document has none.
    int TitleSize() const { return v_.titleSize; }
    void SetTitleSize(int v) { v_.titleSize = v; }
    const std::string& XmlIgnoreTags() const { return v_.xmlIgnoreTags; }
    void SetXmlIgnoreTags(const std::string& v) { v_.xmlIgnoreTags = v; }
    // Longer words are cut to this many characters.
    int MaxWordLength() const { return v_.maxWordLength; }
    void SetMaxWordLength(int v) { v_.maxWordLength = v; }
    const std::string& SegmentationRulesFile() const { return v_.segmentationRulesFile; }
    void SetSegmentationRulesFile(const std::string& v) { v_.segmentationRulesFile = v; }
    const std::string& FieldDefinitionsFile() const { return v_.fieldDefinitionsFile; }
    void SetFieldDefinitionsFile(const std::string& v) { v_.fieldDefinitionsFile = v; }
    // Groups of words that stand for one another, for synonym searching
    // (docs/request-syntax.md, "Synonyms").
    const std::string& ThesaurusFile() const { return v_.thesaurusFile; }
    void SetThesaurusFile(const std::string& v) { v_.thesaurusFile = v; }
    // More words for the connectors, such as "and=und; or=oder" (docs/request-syntax.md).
    const std::string& BooleanConnectors() const { return v_.booleanConnectors; }
    void SetBooleanConnectors(const std::string& v) { v_.booleanConnectors = v; }
    const std::string& FileTypeTableFile() const { return v_.fileTypeTableFile; }
    void SetFileTypeTableFile(const std::string& v) { v_.fileTypeTableFile = v; }
    // "name = expansion" lines for words that begin with MacroChar (docs/request-syntax.md).
    const std::string& MacrosFile() const { return v_.macrosFile; }
    void SetMacrosFile(const std::string& v) { v_.macrosFile = v; }
    // The special characters of the request syntax (docs/request-syntax.md).
    char MacroChar() const { return v_.macroChar; }
    void SetMacroChar(char v) { v_.macroChar = v; }
    char FuzzyChar() const { return v_.fuzzyChar; }
    void SetFuzzyChar(char v) { v_.fuzzyChar = v; }
    char PhonicChar() const { return v_.phonicChar; }
    void SetPhonicChar(char v) { v_.phonicChar = v; }
    char StemmingChar() const { return v_.stemmingChar; }
    void SetStemmingChar(char v) { v_.stemmingChar = v; }
    char SynonymChar() const { return v_.synonymChar; }
    void SetSynonymChar(char v) { v_.synonymChar = v; }
    char WeightChar() const { return v_.weightChar; }
    void SetWeightChar(char v) { v_.weightChar = v; }
    char MatchDigitChar() const { return v_.matchDigitChar; }
    void SetMatchDigitChar(char v) { v_.matchDigitChar = v; }
    int FieldFlags() const { return v_.fieldFlags; }
    void SetFieldFlags(int v) { v_.fieldFlags = v; }
    const std::array<uint8_t, 256>& UnicodeFilterRanges() const { return v_.unicodeFilterRanges; }
    void SetUnicodeFilterRanges(const std::array<uint8_t, 256>& v) { v_.unicodeFilterRanges = v; }
    int UnicodeFilterBlockSize() const { return v_.unicodeFilterBlockSize; }
    void SetUnicodeFilterBlockSize(int v) { v_.unicodeFilterBlockSize = v; }
    int UnicodeFilterFlags() const { return v_.unicodeFilterFlags; }
    void SetUnicodeFilterFlags(int v) { v_.unicodeFilterFlags = v; }
    int UnicodeFilterMinTextSize() const { return v_.unicodeFilterMinTextSize; }
    void SetUnicodeFilterMinTextSize(int v) { v_.unicodeFilterMinTextSize = v; }
    const std::string& OptionsHomeDir() const { return v_.homeDir; }
    void SetOptionsHomeDir(const std::string& v) { v_.homeDir = v; }
    const std::string& OptionsPrivateDir() const { return v_.privateDir; }
    void SetOptionsPrivateDir(const std::string& v) { v_.privateDir = v; }
    // Separates unquoted index paths in a SearchJob's IndexesToSearch (besides line ends).
    const std::string& OptionsSeparator() const { return v_.separator; }
    void SetOptionsSeparator(const std::string& v) { v_.separator = v; }

    const OptionValues& Values() const { return v_; }

private:
    std::shared_ptr<detail::ServerCore> core_;
    OptionValues v_;
};

}  // namespace tvxengine
