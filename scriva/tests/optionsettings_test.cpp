// Settings read from the registry hives: which hive wins, wrong types, the group-policy
// fallback, and the text, number, character and flag-list readings; the option table itself.
#include "scriva/optionsettings.h"

#include <map>
#include <set>
#include <utility>

#include "scriva/optiontable.h"
#include "scrivatestsupport.h"

namespace scrivatest {
namespace {

// Stores values in the user and machine hives, then reads them back through OptionSettings as
// text, number, character or flag list. The text and number look-ups run from tables, and each
// case starts by deleting both hive files, because one test's cases share a folder and a settings
// object. ParseFlags and the option table need no hive and are tested directly. Expected defaults
// come from the option table's rows, so a changed default there shows up here.
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;

// One value to put in a hive before the reading.
struct Stored {
    RegistryRoot root;
    std::string section;
    std::string name;
    RegistryValue value;
};

RegistryValue text(const std::string& t) {
    return RegistryValue::fromString(t);
}
RegistryValue dword(uint32_t n) {
    return RegistryValue::fromDword(n);
}
RegistryValue binary(const std::string& bytes) {
    return RegistryValue::fromBinary(bytes);
}

class OptionSettingsTest : public ScrivaTest {
protected:
    // Names the section of each value, which SetText and SetNumber do not take; the cases on
    // "Group Policy" and "SearchResults" depend on it.
    void Store(const std::vector<Stored>& values) {
        for (const Stored& v : values) {
            SetValue(v.root, v.section, v.name, v.value);
        }
    }
    OptionSettings settings_{TolvenixApp::kRegistryKey};
};

struct TextCase {
    const char* what;
    std::vector<Stored> stored;
    int32_t id;
    // Passed to ReadText as its second argument. When true, a "Group Policy" value may stand in
    // for a setting that is missing or empty.
    bool groupPolicy;
    std::string expected;
};

TEST_F(OptionSettingsTest, TextLookUps) {
    const TextCase cases[] = {
        {"no value: the row's default", {}, kOptionAlphabet, false, "default.abc"},
        {"machine hive only",
         {{kMachine, "Settings", "Alphabet", text("lm.abc")}},
         kOptionAlphabet,
         false,
         "lm.abc"},
        {"both hives: the user's wins",
         {{kMachine, "Settings", "Alphabet", text("lm.abc")},
          {kUser, "Settings", "Alphabet", text("cu.abc")}},
         kOptionAlphabet,
         false,
         "cu.abc"},
        {"an empty user value is found and falls to the default, not to the machine's",
         {{kMachine, "Settings", "Alphabet", text("lm.abc")},
          {kUser, "Settings", "Alphabet", text("")}},
         kOptionAlphabet,
         false,
         "default.abc"},
        {"a number value reads as decimal text",
         {{kUser, "Settings", "Alphabet", dword(4294967295u)}},
         kOptionAlphabet,
         false,
         "4294967295"},
        {"a user value of another type counts as missing",
         {{kUser, "Settings", "Alphabet", binary("ab")},
          {kMachine, "Settings", "Alphabet", text("lm.abc")}},
         kOptionAlphabet,
         false,
         "lm.abc"},
        {"value names compare without regard to case",
         {{kUser, "SETTINGS", "alphabet", text("cu.abc")}},
         kOptionAlphabet,
         false,
         "cu.abc"},
        {"a value in another section is not this setting",
         {{kUser, "SearchResults", "Alphabet", text("other.abc")}},
         kOptionAlphabet,
         false,
         "default.abc"},
        {"group policy fills an empty private folder",
         {{kUser, "Settings", "PrivateDir", text("")},
          {kMachine, "Group Policy", "PrivateDir", text("/srv/policy")}},
         kOptionPrivateDir,
         true,
         "/srv/policy"},
        {"group policy from the user's hive",
         {{kUser, "Group Policy", "PrivateDir", text("/home/policy")}},
         kOptionPrivateDir,
         true,
         "/home/policy"},
        {"group policy only when asked for",
         {{kMachine, "Group Policy", "PrivateDir", text("/srv/policy")}},
         kOptionPrivateDir,
         false,
         ""},
        {"a settings value wins over group policy",
         {{kMachine, "Settings", "PrivateDir", text("/srv/settings")},
          {kUser, "Group Policy", "PrivateDir", text("/home/policy")}},
         kOptionPrivateDir,
         true,
         "/srv/settings"},
        {"identifier 20 is read from Settings, not SearchResults",
         {{kUser, "SearchResults", "PdfUseTitleAsName", text("results")},
          {kMachine, "Settings", "PdfUseTitleAsName", text("settings")}},
         20,
         false,
         "settings"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that does not exist is no error, so the first case passes here too.
        // Without the removal "lm.abc" from an early case would still be in the machine hive when
        // a later case expects "default.abc".
        fs::remove(Path("registry/user.reg"));
        fs::remove(Path("registry/system.reg"));
        Store(c.stored);
        // The same settings object serves all cases while the hive files change beneath it, so a
        // value remembered from an earlier case would fail here.
        EXPECT_EQ(settings_.ReadText(c.id, c.groupPolicy), c.expected);
    }
}

struct NumberCase {
    const char* what;
    std::vector<Stored> stored;
    int32_t expected;
};

// Number readings are stricter than text readings: a stored string is skipped even when it holds
// digits, and the search goes on to the machine hive and then to the row's default of 128. The
// last case shows that the 32 bits are kept as they are, so 0xFFFFFFFF comes back as -1.
TEST_F(OptionSettingsTest, NumberLookUps) {
    const NumberCase cases[] = {
        {"no value: the row's default", {}, 128},
        {"machine hive only", {{kMachine, "Settings", "MaxStoredFieldSize", dword(300)}}, 300},
        {"both hives: the user's wins",
         {{kMachine, "Settings", "MaxStoredFieldSize", dword(300)},
          {kUser, "Settings", "MaxStoredFieldSize", dword(400)}},
         400},
        {"a number stored as a string is ignored",
         {{kUser, "Settings", "MaxStoredFieldSize", text("500")}},
         128},
        {"a user string falls through to the machine's number",
         {{kUser, "Settings", "MaxStoredFieldSize", text("500")},
          {kMachine, "Settings", "MaxStoredFieldSize", dword(300)}},
         300},
        {"four binary bytes are not a number",
         {{kUser, "Settings", "MaxStoredFieldSize", binary(std::string("\x05\0\0\0", 4))}},
         128},
        {"all 32 bits", {{kUser, "Settings", "MaxStoredFieldSize", dword(0xFFFFFFFF)}}, -1},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Path("registry/user.reg"));
        fs::remove(Path("registry/system.reg"));
        Store(c.stored);
        EXPECT_EQ(settings_.ReadNumber(kOptionMaxStoredFieldSize), c.expected);
    }
}

TEST_F(OptionSettingsTest, CharacterIsTheFirstNonBlank) {
    // Empty and blank differ: an empty value gives the default '~', while a value of nothing but
    // white space gives 0, which means no character at all.
    const std::pair<const char*, char> cases[] = {
        {"  ^ ", '^'}, {"\t\r\n\f ", 0}, {"", '~'}, {"ab", 'a'}, {"!", '!'},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        // Each pass overwrites the same user value, so the hives need no clearing between cases.
        SetText(kUser, "StemmingChar", stored);
        EXPECT_EQ(settings_.ReadChar(kOptionStemmingChar), expected);
    }
    // A number is turned into decimal text first, so 7 gives the digit '7' and not the character
    // with code 7.
    SetNumber(kUser, "StemmingChar", 7);
    EXPECT_EQ(settings_.ReadChar(kOptionStemmingChar), '7');
}

TEST_F(OptionSettingsTest, CharacterDefaultWithoutValue) {
    EXPECT_EQ(settings_.ReadChar(kOptionStemmingChar), '~');
    EXPECT_EQ(settings_.ReadChar(kOptionMatchDigitChar), '=');
}

TEST(OptionSettingsFlags, HexadecimalPiecesSetFlags) {
    // Pieces are hexadecimal, with or without "0x", parted by commas or white space. In "20,
    // 7f,1FF" the first two set flags 32 and 127, while 1FF is 511, beyond the last flag 255, and
    // is dropped. "ff,100,0" shows the border: 255 is kept and 256 is not.
    const std::pair<const char*, std::set<int>> cases[] = {
        {"20, 7f,1FF", {0x20, 0x7F}},
        {"", {}},
        {" , ,,\t", {}},
        {"0x41 0X42\t43\n44", {0x41, 0x42, 0x43, 0x44}},
        {"ff,100,0", {0xFF, 0}},
        {"7fz", {0x7F}},            // digits up to the first other character
        {"FFFFFFFFFFFFFFFF1", {}},  // far out of range, never wraps around
        {"zz", {0}},                // no digits read as 0
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        uint8_t flags[256];
        // 0xAA is neither 0 nor 1, so a flag that ParseFlags leaves unwritten fails the check
        // below instead of passing for a cleared one.
        std::memset(flags, 0xAA, sizeof flags);
        OptionSettings::ParseFlags(text, flags);
        std::set<int> set;
        for (int i = 0; i < 256; ++i) {
            ASSERT_LE(flags[i], 1) << i;
            if (flags[i] == 1) {
                set.insert(i);
            }
        }
        EXPECT_EQ(set, expected);
    }
}

TEST_F(OptionSettingsTest, FlagListFromTheRegistry) {
    uint8_t flags[256];
    // Starts with every flag set, so that the count of 256 zeros proves the flags were cleared and
    // not just left alone.
    std::memset(flags, 1, sizeof flags);
    settings_.ReadFlags(kOptionUnicodeFilterRanges, flags);
    EXPECT_EQ(std::count(flags, flags + 256, 0), 256) << "no value clears every flag";

    // The list is hexadecimal, so "0a" sets flag 10. The user hive has no such value, which lets
    // the machine's be read.
    SetText(kMachine, "UnicodeFilterRanges", "9,0a");
    settings_.ReadFlags(kOptionUnicodeFilterRanges, flags);
    EXPECT_EQ(std::count(flags, flags + 256, 1), 2);
    EXPECT_EQ(flags[9], 1);
    EXPECT_EQ(flags[10], 1);
}

TEST(OptionTableTest, RowsAndLookUp) {
    const auto rows = OptionTable::Rows();
    // 87 settings and a closing row with identifier 0. The 87 are the 85 identifiers counted below
    // plus the second rows of 20 and 21.
    ASSERT_EQ(rows.size(), 88u);
    EXPECT_EQ(rows.back().id, 0);
    std::map<int32_t, std::vector<std::string>> sectionsById;
    std::set<std::pair<std::string, std::string>> names;
    for (const OptionRow& row : rows.first(87)) {
        ASSERT_NE(row.id, 0);
        // Sections are gathered in table order, so the comparison below also checks which of two
        // rows comes first.
        sectionsById[row.id].push_back(row.section);
        // A section and value name may occur in one row at most; otherwise two rows would read the
        // same registry value.
        EXPECT_TRUE(names.insert({row.section, row.valueName}).second) << row.valueName;
    }
    // 1 to 86 without 48; only 20 and 21 twice, "Settings" first.
    EXPECT_EQ(sectionsById.size(), 85u);
    EXPECT_EQ(sectionsById.count(48), 0u);
    EXPECT_EQ(sectionsById.rbegin()->first, 86);
    for (const auto& [id, sections] : sectionsById) {
        if (id == 20 || id == 21) {
            EXPECT_EQ(sections, (std::vector<std::string>{"Settings", "SearchResults"}));
        } else {
            EXPECT_EQ(sections.size(), 1u) << id;
        }
    }
    // Of the two rows for 21 the look-up gives the first, which is why "Settings" has to stand
    // before "SearchResults" in the table.
    EXPECT_STREQ(OptionTable::Find(21)->section, "Settings");
    EXPECT_EQ(OptionTable::Find(21)->defaultNumber, 1);
    EXPECT_EQ(OptionTable::Find(48), nullptr);
    // The closing row has identifier 0, yet looking up 0 finds nothing.
    EXPECT_EQ(OptionTable::Find(0), nullptr);
    // A row without a default text holds a null pointer, not an empty string.
    EXPECT_EQ(OptionTable::Find(2)->defaultText, nullptr);
}

}  // namespace
}  // namespace scrivatest
