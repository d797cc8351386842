// TolvenixApp::HandOptionsToEngine: the engine options record from the registry settings.
#include <cstring>
#include <memory>
#include <ostream>

#include "common/textencoding.h"
#include "scriva/optiontable.h"
#include "scriva/tolvenixapp.h"

using namespace common;

namespace {

// A text field of the record: it knows its bytes and their number, and refuses a text that
// would not fit with its terminating NUL rather than cut it.
class RecordTextField {
public:
    // N comes from the array type, so the size cannot disagree with the field; a plain pointer
    // would not compile.
    template <size_t N>
    explicit RecordTextField(char (&field)[N]) : data_(field), size_(N) {
        Clear();
    }

    void Clear() { std::memset(data_, 0, size_); }

    // Puts `text` into the field, or empties the field and tells `notices` when it is too long.
    void Set(const std::string& text, const std::string& what, std::ostream& notices) {
        Clear();
        // The >= keeps one byte for the NUL: a field of 16 bytes takes a text of 15 and refuses
        // one of 16. The length counts bytes, so a UTF-8 letter of two bytes counts twice.
        if (text.size() >= size_) {
            notices << what << " is too long for the engine (" << text.size() << " bytes, at most "
                    << size_ - 1 << ") and is not used\n";
            return;
        }
        // No NUL is written here, because Clear has just zeroed the whole field.
        std::memcpy(data_, text.data(), text.size());
    }

private:
    char* data_;
    size_t size_;
};

}  // namespace

// Values are laid down in layers, and a later layer replaces an earlier one: fixed starting
// values, the engine's current options, the paths of the configuration files, then the registry
// settings. Moving a step changes which value reaches the engine. A member that no later step
// assigns goes back to the engine as GetOptions left it.
void TolvenixApp::HandOptionsToEngine(std::ostream& notices) {
    auto record = std::make_unique<EngineOptionsRecord>();
    std::memset(record.get(), 0, sizeof(EngineOptionsRecord));
    record->size = sizeof(EngineOptionsRecord);
    record->binaryFiles = 2;
    record->hyphens = 3;
    record->indexNumbers = 1;
    record->maxWordsToRetrieve = 65536;
    record->maxStoredFieldSize = 512;
    record->titleSize = 80;
    record->maxWordLength = 32;
    record->macroChar = '@';
    record->fuzzyChar = '%';
    record->phonicChar = '#';
    record->stemmingChar = '~';
    record->synonymChar = '&';
    record->weightChar = ':';
    record->unicodeFilterRanges[0] = 1;
    record->unicodeFilterRanges[1] = 1;
    record->unicodeFilterRanges[2] = 1;
    record->unicodeFilterBlockSize = 262144;
    record->unicodeFilterMinTextSize = 6;

    // Wrapping a field also empties it, so these lines must stay ahead of GetOptions; placed after
    // it, they would wipe any texts the engine puts there, including the reserved ones that
    // nothing below sets.
    RecordTextField reservedText8(record->reservedText8);
    RecordTextField alphabet(record->alphabet);
    RecordTextField noiseWordList(record->noiseWordList);
    RecordTextField stemmingRules(record->stemmingRules);
    RecordTextField xmlIgnoreTags(record->xmlIgnoreTags);
    RecordTextField segmentationRules(record->segmentationRules);
    RecordTextField fieldDefinitions(record->fieldDefinitions);
    RecordTextField thesaurus(record->thesaurus);
    RecordTextField reservedText3880(record->reservedText3880);
    RecordTextField reservedText4392(record->reservedText4392);
    RecordTextField booleanConnectors(record->booleanConnectors);
    RecordTextField fileTypeTable(record->fileTypeTable);
    RecordTextField macros(record->macros);

    int32_t status = 0;
    engine_.GetOptions(record.get(), &status);
    // Set after GetOptions, which gets the whole record and could overwrite it.
    record->configFilesLocated = 1;

    const struct {
        const char* name;
        RecordTextField& field;
    } configFiles[] = {
        {"fileseg.xml", segmentationRules},
        {"stemming.dat", stemmingRules},
        {"noise.dat", noiseWordList},
        {"fields.xml", fieldDefinitions},
        {"thesaur.xml", thesaurus},
        {"filetype.xml", fileTypeTable},
        {"macros.xml", macros},
    };
    for (const auto& file : configFiles) {
        // Drops a path that came from the engine's current options, so a file that is not found
        // now reaches the engine as an empty field.
        file.field.Clear();
        std::string path;
        if (LocateConfigFile(file.name, path)) {
            file.field.Set(systemCodePageToUtf8(path), std::string("The path of ") + file.name,
                           notices);
        }
    }
    record->configMarker = 8738;

    // The id must be one that OptionTable knows, because the entry from Find is dereferenced
    // directly.
    const auto setText = [&](RecordTextField& field, int32_t id) {
        field.Set(settings_.ReadText(id),
                  "The setting " + std::string(OptionTable::Find(id)->valueName), notices);
    };
    setText(alphabet, kOptionAlphabet);
    // Takes the place of the noise.dat path stored by the loop above, since Set clears the field
    // before it writes.
    setText(noiseWordList, kOptionNoiseWordList);
    record->indexNumbers = settings_.ReadNumber(kOptionIndexNumbers);
    record->maxWordLength = settings_.ReadNumber(kOptionMaxWordLength);
    record->binaryFiles = settings_.ReadNumber(kOptionBinaryFiles);
    record->hyphens = settings_.ReadNumber(kOptionHyphens);
    record->macroChar = settings_.ReadChar(kOptionMacroChar);
    record->fuzzyChar = settings_.ReadChar(kOptionFuzzyChar);
    record->stemmingChar = settings_.ReadChar(kOptionStemmingChar);
    record->matchDigitChar = settings_.ReadChar(kOptionMatchDigitChar);
    record->phonicChar = settings_.ReadChar(kOptionPhonicChar);
    record->synonymChar = settings_.ReadChar(kOptionSynonymChar);
    record->weightChar = settings_.ReadChar(kOptionWeightChar);
    record->titleSize = settings_.ReadNumber(kOptionTitleSize);
    setText(booleanConnectors, kOptionBooleanConnectors);
    setText(xmlIgnoreTags, kOptionXmlIgnoreTags);
    record->fieldFlags = settings_.ReadNumber(kOptionFieldFlags);
    record->maxStoredFieldSize = settings_.ReadNumber(kOptionMaxStoredFieldSize);
    record->maxWordsToRetrieve = settings_.ReadNumber(kOptionMaxWordsToRetrieve);
    record->unicodeFilterBlockSize = settings_.ReadNumber(kOptionUnicodeFilterBlockSize);
    record->unicodeFilterMinTextSize = settings_.ReadNumber(kOptionUnicodeFilterMinTextSize);
    record->unicodeFilterFlags = settings_.ReadNumber(kOptionUnicodeFilterFlags);
    settings_.ReadFlags(kOptionUnicodeFilterRanges, record->unicodeFilterRanges);

    status = 0;
    // The record is freed when this method returns, so the pointer given here is good only during
    // the call.
    engine_.SetOptions(record.get(), &status);
}
