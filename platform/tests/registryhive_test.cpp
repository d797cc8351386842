/*
 * Pins down how a RegistryHive turns REGEDIT4 text into keys and values and back, and how it
 * treats names. Tables of short texts go through parse: an accepted text is checked by looking up
 * one value, a refused one by its full error message and by the hive being empty afterwards. The
 * writing tests build a hive with createKey and setValue, then compare the output of format with
 * fixed text or feed it back through parse. Paths passed to the hive leave out the root name,
 * while key lines in the text carry it.
 */
#include "platform/registryhive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Type = RegistryValueType;

// A failed parse is recorded with its message but does not stop the caller, which still gets the
// hive and goes on to its own checks.
RegistryHive parsed(const std::string& text) {
    RegistryHive hive("HKEY_CURRENT_USER");
    std::string error;
    EXPECT_TRUE(hive.parse(text, error)) << error;
    return hive;
}

// The key is relative to the root, so "" means the root itself. An empty name means the default
// value, which the text writes as "@".
struct GoodCase {
    const char* label;
    std::string text;
    const char* key;
    const char* name;
    RegistryValue expected;
};

TEST(RegistryHiveParse, ReadsEachValueForm) {
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\T]\n";
    const GoodCase cases[] = {
        {"plain string", head + "\"A\"=\"text\"\n", "Software\\T", "A",
         RegistryValue::fromString("text")},
        {"escaped quote and backslash", head + "\"A\"=\"C:\\\\x\\\"y\\\"\"\n", "Software\\T", "A",
         RegistryValue::fromString("C:\\x\"y\"")},
        {"other backslash kept", head + "\"A\"=\"a\\nb\"\n", "Software\\T", "A",
         RegistryValue::fromString("a\\nb")},
        {"empty string", head + "\"A\"=\"\"\n", "Software\\T", "A", RegistryValue::fromString("")},
        {"default value", head + "@=\"d\"\n", "Software\\T", "", RegistryValue::fromString("d")},
        {"escaped value name", head + "\"a\\\"b\"=\"v\"\n", "Software\\T", "a\"b",
         RegistryValue::fromString("v")},
        {"dword", head + "\"N\"=dword:0000002a\n", "Software\\T", "N",
         RegistryValue::fromDword(42)},
        {"short dword, upper case", head + "\"N\"=DWORD:FF\n", "Software\\T", "N",
         RegistryValue::fromDword(255)},
        {"largest dword", head + "\"N\"=dword:ffffffff\n", "Software\\T", "N",
         RegistryValue::fromDword(0xffffffffu)},
        {"binary", head + "\"B\"=hex:01,02,ff\n", "Software\\T", "B",
         RegistryValue::fromBinary("\x01\x02\xff")},
        {"empty binary", head + "\"B\"=hex:\n", "Software\\T", "B", RegistryValue::fromBinary("")},
        {"continued binary", head + "\"B\"=hex:01,02,\\\n  03,\\\n  04\n", "Software\\T", "B",
         RegistryValue::fromBinary("\x01\x02\x03\x04")},
        {"typed hex kept", head + "\"E\"=hex(2):25,00\n", "Software\\T", "E",
         RegistryValue{Type::kExpandString, std::string("%\0", 2)}},
        {"hex(1) is a string without its NUL", head + "\"S\"=hex(1):61,0a,62,00\n", "Software\\T",
         "S", RegistryValue::fromString("a\nb")},
        {"dword of two bytes", head + "\"N\"=hex(4):01,02\n", "Software\\T", "N",
         RegistryValue{Type::kDword, "\x01\x02"}},
        {"CRLF lines and blanks around =",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n\"A\" = \"v\"  \r\n", "X", "A",
         RegistryValue::fromString("v")},
        {"byte order mark, comments, case of root",
         "\xef\xbb\xbfREGEDIT4\n; note\n[hkey_current_user\\X]\n;\"A\"=\"no\"\n\"A\"=\"v\"\n", "X",
         "A", RegistryValue::fromString("v")},
        {"values at the root", "REGEDIT4\n[HKEY_CURRENT_USER]\n\"R\"=dword:1\n", "", "R",
         RegistryValue::fromDword(1)},
        {"later line wins, name case ignored",
         head + "\"A\"=\"1\"\n[HKEY_CURRENT_USER\\software\\t]\n\"a\"=\"2\"\n", "SOFTWARE\\T", "A",
         RegistryValue::fromString("2")},
        {"empty names in key path skipped", "REGEDIT4\n[HKEY_CURRENT_USER\\\\a\\\\b\\]\n@=\"x\"\n",
         "a\\b", "", RegistryValue::fromString("x")},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The hive stays in a local variable so that it outlives the pointer findValue hands out.
        RegistryHive hive = parsed(c.text);
        const RegistryValue* value = hive.findValue(c.key, c.name);
        // The pointer is dereferenced next, so a missing value has to end the test here, which
        // also skips the remaining cases.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.expected);
    }
}

// Text with nothing but blanks and line ends is accepted without the REGEDIT4 header. As soon as
// there is other content, the header is required, as the refused cases below show.
TEST(RegistryHiveParse, BlankTextIsEmptyHive) {
    for (const char* text : {"", "\n\n", "  \r\n"}) {
        RegistryHive hive = parsed(text);
        EXPECT_TRUE(hive.subkeyNames("").empty());
        EXPECT_TRUE(hive.values("").empty());
    }
}

struct BadCase {
    const char* label;
    std::string text;
    const char* error;  // the whole message, "line N: ..."
};

TEST(RegistryHiveParse, RefusesTextThatIsNotWhole) {
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n";
    const BadCase cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\K]\n",
         "line 1: the text does not begin with \"REGEDIT4\""},
        {"other header", "\nWindows Registry Editor Version 5.00\n",
         "line 2: the text does not begin with \"REGEDIT4\""},
        {"key line cut off", head + "\"A\"=\"1\"\n\n[HKEY_CURRENT_USER\\Soft",
         "line 6: key line without closing \"]\""},
        {"string cut off", head + "\"A\"=\"abc", "line 4: string value without closing quote"},
        {"value name cut off", head + "\"Ab", "line 4: value name without closing quote"},
        {"name without =", head + "\"A\"\n", "line 4: value without \"=\""},
        {"continuation at end", head + "\"B\"=hex:01,02,\\\n",
         "line 4: binary value continued with \"\\\" at the end of the text"},
        {"continuation at end without line feed", head + "\"B\"=hex:01,\\\n  02,\\",
         "line 5: binary value continued with \"\\\" at the end of the text"},
        {"binary ends with comma", head + "\"B\"=hex:01,02,\n",
         "line 4: binary value ends with \",\""},
        {"empty byte", head + "\"B\"=hex:01,,02\n", "line 4: binary value has an empty byte"},
        {"bad byte", head + "\"B\"=hex:01,123\n", "line 4: binary value has a bad byte \"123\""},
        {"bad dword", head + "\"N\"=dword:123456789\n",
         "line 4: dword value is not 1 to 8 hexadecimal digits"},
        {"empty dword", head + "\"N\"=dword:\n",
         "line 4: dword value is not 1 to 8 hexadecimal digits"},
        {"unknown hex kind", head + "\"N\"=hex(zz):01\n", "line 4: unknown value type \"hex(zz)\""},
        {"unknown type", head + "\"N\"=qword:1\n", "line 4: unknown value type"},
        {"text after string", head + "\"A\"=\"1\"x\n",
         "line 4: text after the closing quote of a string value"},
        {"value before key", "REGEDIT4\n\"A\"=\"1\"\n",
         "line 2: a value comes before the first key line"},
        {"other root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n",
         "line 2: key \"HKEY_LOCAL_MACHINE\\K\" is not under HKEY_CURRENT_USER"},
        {"key deletion", "REGEDIT4\n[-HKEY_CURRENT_USER\\K]\n",
         "line 2: a key deletion \"[-...]\" does not belong in a hive"},
        {"value deletion", head + "\"A\"=-\n",
         "line 4: a value deletion \"=-\" does not belong in a hive"},
        {"stray line", head + "A=1\n", "line 4: the line is not a key, a value or a comment"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryHive hive("HKEY_CURRENT_USER");
        std::string error;
        // A good text is loaded first so that the hive holds a key when the refused text arrives.
        // Without it, the emptiness check at the end could not tell a cleared hive from one that
        // was never filled.
        ASSERT_TRUE(hive.parse("REGEDIT4\n[HKEY_CURRENT_USER\\Old]\n", error));
        EXPECT_FALSE(hive.parse(c.text, error));
        EXPECT_EQ(error, c.error);
        // Nothing of the refused text, and nothing of before, is kept.
        EXPECT_TRUE(hive.subkeyNames("").empty());
    }
}

TEST(RegistryHiveFormat, EveryTypeSurvivesWriteAndRead) {
    // The counter wraps after 255, giving bytes 0 to 255 followed by 0 to 43. Every byte value is
    // covered, and at two digits a byte the data cannot fit on one 80-character line.
    std::string longBytes;
    for (int i = 0; i < 300; ++i)
        longBytes.push_back(static_cast<char>(i));
    // These are values that a careless writer would change. "Lines" and "Nul" hold characters that
    // would break a line-based text if written raw, and "Nul" ends in a NUL of its own that must
    // survive although reading hex(1) drops a terminator. "Bytes" mixes a lone \xe9 with a valid
    // UTF-8 pair, so bytes must pass unconverted. "ShortDword" must come back as one byte, not
    // widened to four.
    const std::vector<RegistryNamedValue> values = {
        {"", RegistryValue::fromString("default")},
        {"Plain", RegistryValue::fromString("hello world")},
        {"Escapes", RegistryValue::fromString("C:\\dir\\\"quoted\"\\")},
        {"Empty", RegistryValue::fromString("")},
        {"Bytes", RegistryValue::fromString("caf\xe9 \xc3\xa9")},
        {"Lines", RegistryValue::fromString("one\r\ntwo\n")},
        {"Nul", RegistryValue::fromString(std::string("a\0b\0", 4))},
        {"Zero", RegistryValue::fromDword(0)},
        {"Answer", RegistryValue::fromDword(42)},
        {"Max", RegistryValue::fromDword(0xffffffffu)},
        {"ShortDword", RegistryValue{Type::kDword, "\x07"}},
        {"NoBytes", RegistryValue::fromBinary("")},
        {"Long", RegistryValue::fromBinary(longBytes)},
        {"Multi", RegistryValue{Type::kMultiString, std::string("a\0b\0\0", 5)}},
        {"Qword", RegistryValue{Type::kQword, std::string("\1\0\0\0\0\0\0\0", 8)}},
        {"Odd type", RegistryValue{static_cast<Type>(0x1234), "\xaa"}},
        {"name \"with\" \\ marks", RegistryValue::fromString("v")},
    };
    RegistryHive hive("HKEY_CURRENT_USER");
    ASSERT_TRUE(hive.createKey("Software\\Tolvenix Corp.\\plexor"));
    // A key without values or subkeys has nothing but its own key line to carry it through the
    // text.
    ASSERT_TRUE(hive.createKey("Empty\\Leaf"));
    for (const RegistryNamedValue& named : values) {
        ASSERT_TRUE(hive.setValue("Software\\Tolvenix Corp.\\plexor", named.name, named.value));
    }
    std::string text = hive.format();
    // The difference end - start is the line's length without its line feed. The 300-byte value is
    // what forces the writer to use continuation lines to stay within the limit.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    }

    RegistryHive reread = parsed(text);
    // The path is spelled in another case than at creation, so the lookup in the reread hive also
    // has to ignore case.
    std::vector<RegistryNamedValue> back = reread.values("software\\tolvenix corp.\\PLEXOR");
    ASSERT_EQ(back.size(), values.size());
    // Comparing by index requires the values to come back in the order they were set, not sorted
    // by name.
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(back[i].name, values[i].name);
        EXPECT_EQ(back[i].value, values[i].value) << values[i].name;
    }
    EXPECT_TRUE(reread.hasKey("Empty\\Leaf"));
    // Writing the reread hive must give identical text, so repeated loading and saving does not
    // alter a file.
    EXPECT_EQ(reread.format(), text);
}

TEST(RegistryHiveFormat, WritesTheConventionalText) {
    RegistryHive hive("HKEY_LOCAL_MACHINE");
    ASSERT_TRUE(hive.createKey("Software\\A"));
    ASSERT_TRUE(hive.setValue("Software\\A", "", RegistryValue::fromString("x")));
    ASSERT_TRUE(hive.setValue("Software\\A", "N", RegistryValue::fromDword(42)));
    ASSERT_TRUE(hive.setValue("Software\\A", "B", RegistryValue::fromBinary("\x01\xab")));
    // The parent key gets a line of its own although only the deeper path was created. "N" comes
    // before "B" because values keep the order of setting, and 42 is padded to eight lower-case
    // digits, 0000002a.
    EXPECT_EQ(hive.format(),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\n[HKEY_LOCAL_MACHINE\\Software\\A]\n"
              "@=\"x\"\n\"N\"=dword:0000002a\n\"B\"=hex:01,ab\n\n");
}

TEST(RegistryHiveKeys, NamesIgnoreCaseAndKeepFirstSpelling) {
    RegistryHive hive("HKEY_CURRENT_USER");
    ASSERT_TRUE(hive.createKey("Software\\Adobe\\Acrobat Reader\\7.0"));
    // The first three names already exist and keep their earlier spelling; "6.0" and "Deeper" are
    // new and are stored as written here.
    ASSERT_TRUE(hive.createKey("SOFTWARE\\ADOBE\\acrobat reader\\6.0\\Deeper"));
    ASSERT_TRUE(hive.setValue("software\\adobe", "Name", RegistryValue::fromString("1")));
    ASSERT_TRUE(hive.setValue("SOFTWARE\\ADOBE", "NAME", RegistryValue::fromString("2")));

    EXPECT_EQ(hive.storedPath("software\\ADOBE\\ACROBAT READER\\6.0\\deeper"),
              "Software\\Adobe\\Acrobat Reader\\6.0\\Deeper");
    // "6.0" was created after "7.0" but is listed first: subkeys come back sorted, unlike values.
    EXPECT_EQ(hive.subkeyNames("software\\adobe\\acrobat reader"),
              (std::vector<std::string>{"6.0", "7.0"}));
    // Setting "NAME" after "Name" must overwrite the data of the one value and leave its first
    // spelling alone.
    ASSERT_EQ(hive.values("Software\\Adobe").size(), 1u);
    EXPECT_EQ(hive.values("Software\\Adobe")[0].name, "Name");
    EXPECT_EQ(hive.values("Software\\Adobe")[0].value, RegistryValue::fromString("2"));
    EXPECT_EQ(hive.storedPath("Software\\Nothing"), "");
}

TEST(RegistryHiveKeys, DeletingKeyTakesItsSubtreeOnly) {
    RegistryHive hive("HKEY_CURRENT_USER");
    // The last three names begin with "b" but are siblings of a\b, not children. Space and "!"
    // sort before the backslash and "c" after it, so in plain byte order "b x" and "b!" fall
    // between a\b and a\b\c. Deletion must therefore test for the separator, not just a shared
    // prefix or a sorted run.
    for (const char* path : {"a\\b\\c\\d", "a\\b!", "a\\bc", "a\\b x"}) {
        ASSERT_TRUE(hive.createKey(path));
    }
    ASSERT_TRUE(hive.setValue("a\\b", "v", RegistryValue::fromDword(1)));
    EXPECT_TRUE(hive.deleteKey("A\\B"));
    EXPECT_FALSE(hive.hasKey("a\\b"));
    EXPECT_FALSE(hive.hasKey("a\\b\\c\\d"));
    EXPECT_EQ(hive.findValue("a\\b", "v"), nullptr);
    EXPECT_EQ(hive.subkeyNames("a"), (std::vector<std::string>{"b x", "b!", "bc"}));
    EXPECT_FALSE(hive.deleteKey("a\\b"));
    // The root cannot be deleted, and it exists even when nothing was created under it.
    EXPECT_FALSE(hive.deleteKey(""));
    EXPECT_TRUE(hive.hasKey(""));
}

TEST(RegistryHiveKeys, RefusesNamesTheTextCannotHold) {
    RegistryHive hive("HKEY_CURRENT_USER");
    EXPECT_FALSE(hive.createKey("a\\line\nbreak"));
    // The bad name is the second part of the path, yet "a" must not exist either: a refused
    // createKey leaves no partial path behind.
    EXPECT_FALSE(hive.hasKey("a"));
    ASSERT_TRUE(hive.createKey("a"));
    EXPECT_FALSE(hive.setValue("a", std::string("nul\0name", 8), RegistryValue::fromDword(1)));
    // setValue does not create a missing key, so createKey has to come first.
    EXPECT_FALSE(hive.setValue("missing", "v", RegistryValue::fromDword(1)));
    EXPECT_FALSE(hive.deleteValue("a", "v"));
    EXPECT_TRUE(hive.values("a").empty());
}

}  // namespace
}  // namespace platform
