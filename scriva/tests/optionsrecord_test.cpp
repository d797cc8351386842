// The engine options record built from a known registry state, byte for byte, and its
// hand-over to the real engine.
#include <sstream>

#include "engine/tvxfunctions.h"
#include "scriva/libraryengine.h"
#include "scriva/tolvenixapp.h"
#include "scrivatestsupport.h"

namespace scrivatest {
namespace {

// Compares the options record that TolvenixApp hands to the engine with an expected one written by
// byte offsets. Most of the work happens in HandOptionsToEngine: it prepares a record, lets the
// engine fill in its current options, lays registry settings and located files over them and hands
// the result back. RecordingEngine keeps the record before and after, and its fillOptions plays
// the part of the engine's own options. The last test sends the record to the engine library and
// reads it back.
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;

// A record written by offsets, independent of the struct declaration.
class RecordBytes {
public:
    // All bytes start as zero except the size in the first four. An offset that a test does not
    // set is therefore expected to be zero, including the tail of each text field.
    RecordBytes() : bytes_(6988, '\0') { U32(0, 6988); }
    // Writes the low byte first, whatever the machine does: 65536 at offset 1808 becomes the bytes
    // 0, 0, 1, 0.
    void U32(size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    }
    // Replaces as many bytes as the text has, so the length stays 6988 as long as the text fits.
    // The closing zero comes from the fill in the constructor.
    void Text(size_t offset, const std::string& text) { bytes_.replace(offset, text.size(), text); }
    void Byte(size_t offset, char value) { bytes_[offset] = value; }

    // The record's defaults before the engine's options are fetched.
    static RecordBytes Defaults() {
        RecordBytes r;
        r.U32(4, 2);
        r.U32(264, 3);
        r.U32(780, 1);
        r.U32(1808, 65536);
        r.U32(1812, 512);
        r.U32(1816, 80);
        r.U32(2332, 32);
        r.Text(6460, "@%#~&:");
        // The flags start at offset 6472, so this sets flags 0, 1 and 2.
        r.Text(6472, std::string(3, '\x01'));
        r.U32(6728, 262144);
        r.U32(6740, 6);
        return r;
    }

    // The first offset at which `record` differs, with both bytes; empty when equal.
    std::string Compare(const EngineOptionsRecord& record) const {
        // Looking at raw bytes also catches differences in padding and behind the end of a text.
        // The record has to be at least as long as the 6988 bytes compared.
        const char* actual = reinterpret_cast<const char*>(&record);
        for (size_t i = 0; i < bytes_.size(); ++i) {
            if (actual[i] != bytes_[i]) {
                std::ostringstream text;
                text << "first difference at offset " << i << ": got "
                     << int(static_cast<unsigned char>(actual[i])) << ", expected "
                     << int(static_cast<unsigned char>(bytes_[i]));
                return text.str();
            }
        }
        return std::string();
    }

private:
    std::string bytes_;
};

class OptionsRecordTest : public ScrivaTest {
protected:
    void SetUp() override {
        ScrivaTest::SetUp();
        fs::create_directories(Path("install/bin"));
    }
    RecordingEngine engine_;
};

TEST_F(OptionsRecordTest, EmptyRegistryGivesTheTableDefaults) {
    TolvenixApp app(engine_, Path("install/bin"));
    std::ostringstream notices;
    app.HandOptionsToEngine(notices);
    EXPECT_EQ(engine_.calls, (std::vector<int>{221, 212, 214}));
    EXPECT_EQ(RecordBytes::Defaults().Compare(engine_.fetched), "");

    // Built from a blank record and not from Defaults(), because the table's values replace the
    // earlier ones: the three flags set there must be gone here, and the match digit character '='
    // is new.
    RecordBytes expected;
    expected.U32(4, 2);
    expected.U32(264, 3);
    expected.Text(268, "default.abc");
    expected.U32(780, 1);
    expected.Text(784, "noise.dat");
    expected.U32(1808, 65536);
    expected.U32(1812, 128);  // the table's default, not the record's 512
    expected.U32(1816, 80);
    expected.U32(2332, 32);
    expected.U32(3872, 1);
    expected.U32(3876, 8738);
    expected.Text(6460, "@%#~&:=");
    // No UnicodeFilterRanges value clears all 256 flags.
    expected.U32(6728, 262144);
    expected.U32(6732, 3);
    expected.U32(6740, 6);
    EXPECT_EQ(expected.Compare(engine_.handedOver), "");
    EXPECT_EQ(notices.str(), "");
}

TEST_F(OptionsRecordTest, KnownRegistryStateByteForByte) {
    SetText(kUser, "PrivateDir", Path("private"));
    SetText(kUser, "Alphabet", "custom.abc");
    SetNumber(kUser, "MaxWordLength", 40);
    // The user's 40 has to win over this 99 at offset 2332.
    SetNumber(kMachine, "MaxWordLength", 99);
    SetText(kUser, "Hyphens", "1");  // a number stored as a string: default
    SetText(kUser, "StemmingChar", "  ^ ");
    SetText(kUser, "PhonicChar", "   ");
    SetText(kUser, "FuzzyChar", "");
    SetText(kMachine, "FuzzyChar", "?");  // the empty user value gives the default instead
    SetText(kUser, "UnicodeFilterRanges", "20, 7f,1FF");
    SetText(kUser, "BooleanConnectors", "AND OR NOT");
    SetNumber(kMachine, "TitleSize", 120);
    SetNumber(kMachine, "IndexNumbers", 0);
    SetText(kMachine, "XmlIgnoreTags", "script style");
    SetNumber(kMachine, "FieldFlags", 5);
    SetNumber(kMachine, "UnicodeFilterFlags", 7);
    SetNumber(kUser, "MaxStoredFieldSize", 256);
    SetNumber(kUser, "MaxWordsToRetrieve", 1000);
    SetNumber(kUser, "BinaryFiles", 1);
    SetNumber(kUser, "UnicodeFilterBlockSize", 4096);
    SetNumber(kUser, "UnicodeFilterMinTextSize", 9);
    SetText(kUser, "MacroChar", "!");
    SetText(kUser, "SynonymChar", "$");
    SetText(kUser, "WeightChar", "^");
    SetText(kUser, "MatchDigitChar", "*");
    // Empty files are enough, since the record carries their paths and not their content.
    // stemming.dat lies in both folders and the private one is expected; fileseg.xml is found in
    // the program folder because the private one lacks it.
    Write("private/stemming.dat", "");
    Write("install/bin/stemming.dat", "");
    Write("install/bin/fileseg.xml", "");
    Write("install/bin/noise.dat", "");  // located, then replaced by the NoiseWordList setting
    Write("private/macros.xml", "");
    Write("install/bin/filetype.xml", "");
    Write("install/bin/fields.xml", "");
    // The engine's own options: what the located files and settings do not replace stays.
    engine_.fillOptions = [](EngineOptionsRecord& r) {
        // Clears the prepared defaults, so whatever is not zero in the final record comes from the
        // texts below, the settings, the table or the located files. The size has to be put back
        // after the clearing.
        std::memset(&r, 0, sizeof r);
        r.size = sizeof r;
        std::strcpy(r.reservedText8, "engine 8");
        std::strcpy(r.reservedText3880, "engine 3880");
        std::strcpy(r.thesaurus, "engine-thesaurus.xml");
        std::strcpy(r.noiseWordList, "engine-noise.dat");
        r.maxStoredFieldSize = 999;
        // Must not survive: the UnicodeFilterRanges setting replaces the whole flag list instead
        // of adding to it. In the same way the 999 above gives way to the stored 256.
        r.unicodeFilterRanges[200] = 1;
    };

    TolvenixApp app(engine_, Path("install/bin"));
    std::ostringstream notices;
    app.HandOptionsToEngine(notices);

    RecordBytes expected;
    expected.U32(4, 1);
    expected.Text(8, "engine 8");
    expected.U32(264, 3);
    expected.Text(268, "custom.abc");
    expected.U32(780, 0);
    expected.Text(784, "noise.dat");
    expected.Text(1296, Path("private/stemming.dat"));
    expected.U32(1808, 1000);
    expected.U32(1812, 256);
    expected.U32(1816, 120);
    expected.Text(1820, "script style");
    expected.U32(2332, 40);
    expected.Text(2336, Path("install/bin/fileseg.xml"));
    expected.Text(2848, Path("install/bin/fields.xml"));
    // 3360: the engine's thesaurus is emptied, as no thesaur.xml is found.
    expected.U32(3872, 1);
    expected.U32(3876, 8738);
    expected.Text(3880, "engine 3880");
    expected.Text(4904, "AND OR NOT");
    expected.Text(5416, Path("install/bin/filetype.xml"));
    expected.Text(5948, Path("private/macros.xml"));
    // Macro, fuzzy, phonic, stemming, synonym, weight, match digit.
    expected.Byte(6460, '!');
    expected.Byte(6461, '%');
    // A blank PhonicChar turns the character off, whereas the empty FuzzyChar before it falls back
    // to the default '%' and not to the machine's '?'.
    expected.Byte(6462, '\0');
    expected.Byte(6463, '^');
    expected.Byte(6464, '$');
    expected.Byte(6465, '^');
    expected.Byte(6466, '*');
    expected.U32(6468, 5);
    // Of "20, 7f,1FF" two flags remain, at 6472 + 32 = 6504 and 6472 + 127 = 6599; 1FF is out of
    // range.
    expected.Byte(6472 + 0x20, 1);
    expected.Byte(6472 + 0x7F, 1);
    expected.U32(6728, 4096);
    expected.U32(6732, 7);
    expected.U32(6740, 9);
    EXPECT_EQ(expected.Compare(engine_.handedOver), "");
    EXPECT_EQ(notices.str(), "");
}

TEST_F(OptionsRecordTest, TooLongTextIsRefusedNotCut) {
    // One byte more than the field can take beside its closing zero. The 511 bytes of the next
    // setting are the longest text that fits.
    SetText(kUser, "Alphabet", std::string(512, 'a'));
    SetText(kUser, "BooleanConnectors", std::string(511, 'b'));
    TolvenixApp app(engine_, Path("install/bin"));
    std::ostringstream notices;
    app.HandOptionsToEngine(notices);
    // The refused setting leaves the field empty; the table's "default.abc" does not step in.
    EXPECT_EQ(engine_.handedOver.alphabet[0], '\0');
    EXPECT_EQ(std::string(engine_.handedOver.booleanConnectors), std::string(511, 'b'));
    EXPECT_EQ(notices.str(),
              "The setting Alphabet is too long for the engine (512 bytes, at most 511) and is "
              "not used\n");
}

// Passes every call to the real engine and keeps the record handed over.
class CapturingEngine : public LibraryEngine {
public:
    void SetOptions(const EngineOptionsRecord* record, int32_t* status) override {
        // The copy is taken before the engine sees the record, and the status after the call has
        // filled it in.
        std::memcpy(&handedOver, record, sizeof handedOver);
        LibraryEngine::SetOptions(record, status);
        setStatus = *status;
    }
    EngineOptionsRecord handedOver{};
    // Starts at -1, so the test's check for 0 also fails when SetOptions is not called at all.
    int32_t setStatus = -1;
};

TEST_F(OptionsRecordTest, TheRealEngineTakesTheRecord) {
    SetText(kUser, "Alphabet", "custom.abc");
    SetNumber(kMachine, "TitleSize", 120);
    SetText(kUser, "UnicodeFilterRanges", "41");
    Write("install/bin/thesaur.xml", "");
    CapturingEngine engine;
    TolvenixApp app(engine, Path("install/bin"));
    std::ostringstream notices;
    app.HandOptionsToEngine(notices);
    EXPECT_EQ(engine.setStatus, 0);

    // The engine now reports exactly the options it was given.
    EngineOptionsRecord current{};
    current.size = sizeof current;
    int32_t status = -1;
    tvxGetOptions(&current, &status);
    EXPECT_EQ(status, 0);
    // Compares whole records, so the engine has to give back each byte unchanged, not just the
    // three fields looked at below.
    EXPECT_EQ(std::memcmp(&current, &engine.handedOver, sizeof current), 0);
    EXPECT_STREQ(current.alphabet, "custom.abc");
    EXPECT_EQ(current.titleSize, 120);
    EXPECT_EQ(std::string(current.thesaurus), Path("install/bin/thesaur.xml"));
}

}  // namespace
}  // namespace scrivatest
