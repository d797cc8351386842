/*
 * Checks a growable byte string that lives either in its own buffer or in one lent by the caller.
 * The tests pin down the exact capacities after growth, when the string leaves a lent buffer, and
 * what copies, moves and failed allocations leave behind. Table-driven tests then cover searching,
 * cutting, token replacement, and the number, HTML and hex dump output. Lengths and offsets count
 * bytes, not characters, and a NUL follows the content outside the counted length.
 */
#include "common/dstring.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstring>
#include <string>

using namespace common;

namespace {

TEST(DStringTest, DefaultAndTextConstruction) {
    DString empty;
    EXPECT_EQ(empty.capacity(), 1023u);
    EXPECT_TRUE(empty.ownsBuffer());
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_STREQ(empty.c_str(), "");

    DString shortText("abc");
    EXPECT_EQ(shortText.capacity(), 1023u);
    EXPECT_EQ(shortText, "abc");

    std::string big(5000, 'x');
    DString longText(big);
    // A text longer than the default capacity gets exactly the room it needs, with the NUL on top
    // of the 5000.
    EXPECT_EQ(longText.capacity(), 5000u);
    EXPECT_EQ(longText.c_str()[5000], '\0');
}

TEST(DStringTest, GrowthRules) {
    DString text;
    text.append(std::string(1000, 'a'));
    EXPECT_EQ(text.capacity(), 1023u);
    // n bytes that do not fit: length + n + old capacity.
    text.append(std::string(100, 'b'));
    // 1,100 bytes don't fit into 1,023, so the new capacity is 2,123.
    EXPECT_EQ(text.capacity(), 1000u + 100u + 1023u);
    EXPECT_EQ(text.length(), 1100u);

    DString chars;
    chars.append(std::string(1023, 'c'));
    EXPECT_EQ(chars.capacity(), 1023u);
    // One character that does not fit: twice the old capacity plus one.
    chars.appendChar('d');
    // Twice 1,023 plus one is 2,047, which with the NUL makes a block of 2,048 bytes.
    EXPECT_EQ(chars.capacity(), 2047u);
    EXPECT_EQ(chars.length(), 1024u);
    EXPECT_EQ(chars[1023], 'd');
    EXPECT_EQ(chars.c_str()[1024], '\0');
}

TEST(DStringTest, PlacedOnCallerBuffer) {
    char buffer[8];
    // The fill guarantees that a NUL found in the buffer later was written by the string.
    std::memset(buffer, 'z', sizeof buffer);
    DString text(buffer, sizeof buffer);
    // One of the eight bytes is kept for the NUL.
    EXPECT_EQ(text.capacity(), 7u);
    EXPECT_FALSE(text.ownsBuffer());
    text.append("1234567");
    EXPECT_EQ(text.c_str(), buffer);
    EXPECT_STREQ(buffer, "1234567");

    // Growing past the buffer moves to an owned buffer of at least 512 bytes and leaves the
    // caller's buffer alone.
    text.appendChar('8');
    EXPECT_TRUE(text.ownsBuffer());
    // Doubling would give only 2 * 7 + 1 = 15, so the 512-byte minimum applies, less one byte for
    // the NUL.
    EXPECT_EQ(text.capacity(), 511u);
    EXPECT_EQ(text, "12345678");
    EXPECT_STREQ(buffer, "1234567");

    char large[2048];
    DString big(large, sizeof large);
    big.append(std::string(2047, 'q'));
    EXPECT_FALSE(big.ownsBuffer());
    big.append("rr");
    EXPECT_TRUE(big.ownsBuffer());
    // Here the append rule gives 4,096, well above the minimum.
    EXPECT_EQ(big.capacity(), 2047u + 2u + 2047u);

    // Assigning a text that fits keeps the string on the caller's buffer.
    char small[16];
    DString placed(small, sizeof small);
    placed = DString("hello");
    EXPECT_FALSE(placed.ownsBuffer());
    EXPECT_STREQ(small, "hello");
}

TEST(DStringTest, CopyMoveAndSelfAppend) {
    DString original("abc");
    DString copy(original);
    copy.append("d");
    EXPECT_EQ(original, "abc");
    EXPECT_EQ(copy, "abcd");

    DString moved(std::move(copy));
    EXPECT_EQ(moved, "abcd");
    EXPECT_EQ(copy.length(), 0u);
    EXPECT_STREQ(copy.c_str(), "");
    copy.append("again");  // a moved-from string is usable
    EXPECT_EQ(copy, "again");

    char buffer[32];
    DString placed(buffer, sizeof buffer);
    placed.append("placed");
    DString fromPlaced(std::move(placed));
    EXPECT_EQ(fromPlaced, "placed");
    // A lent buffer can't be handed over by a move, since it belongs to the caller and may end
    // before the new string does. The content has to be copied out.
    EXPECT_NE(fromPlaced.c_str(), buffer);

    // Appending a piece of itself while the buffer moves.
    DString self;
    self.append(std::string(1000, 'x'));
    // The source lies in the buffer being replaced: 2,000 bytes exceed the capacity of 1,023. The
    // old block must stay alive until its bytes have been copied.
    self.append(self.view());
    EXPECT_EQ(self.length(), 2000u);
    EXPECT_EQ(self.view(), std::string(2000, 'x'));
    // Source and target share one buffer: the last ten bytes move to the front, so the source must
    // be read before it is overwritten or cut off.
    self.assign(self.view().substr(1990));
    EXPECT_EQ(self, std::string(10, 'x'));
}

TEST(DStringTest, OutOfMemoryThrowsText) {
    DString text("abc");
    // A capacity that would pass 32 bits.
    try {
        // With the NUL added, this size no longer fits in 32 bits and would wrap to 0. The error
        // is thrown as a plain C string, hence the catch by const char*.
        text.reserve(UINT32_MAX);
        FAIL() << "no exception";
    } catch (const char* error) {
        EXPECT_STREQ(error, "Out of memory");
    }
    EXPECT_EQ(text, "abc");
}

// Runs in a child process: a very large request under an address-space limit, where the
// allocation itself fails. Exits 0 when the text was thrown and the string kept its content.
[[noreturn]] void requestBeyondAddressSpaceLimit() {
    // The limit is 256 MiB and the request below is 1 GiB, so the size passes the 32-bit check and
    // the allocator has to refuse it.
    struct rlimit limit = {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    DString text("kept");
    try {
        text.reserve(1u << 30);
    } catch (const char* error) {
        // Status 2 marks a wrong text or lost content, and 1 below means that nothing was thrown.
        std::exit(std::strcmp(error, "Out of memory") == 0 && text == "kept" ? 0 : 2);
    }
    std::exit(1);
}

TEST(DStringTest, OutOfMemoryWhenAllocationFails) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit allows";
#endif
    // The death test runs the function in a child process, so the lowered limit never applies to
    // the other tests.
    EXPECT_EXIT(requestBeyondAddressSpaceLimit(), testing::ExitedWithCode(0), "");
}

TEST(DStringTest, Find) {
    // A negative start counts as 0. An empty needle matches at the start offset up to and
    // including the length, so 5 works in Hello and 6 doesn't. Ignoring case folds ASCII letters
    // only: the bytes c3 89 at offset 0 don't match c3 a9, which is found at 3.
    struct Case {
        const char* text;
        const char* needle;
        int from;
        int exact;
        int noCase;
    } cases[] = {
        {"Hello World hello", "hello", 0, 12, 0},
        {"Hello World hello", "hello", 1, 12, 12},
        {"Hello World hello", "WORLD", 0, -1, 6},
        {"Hello", "lo", -5, 3, 3},
        {"Hello", "lo", 4, -1, -1},
        {"Hello", "", 5, 5, 5},
        {"Hello", "", 6, -1, -1},
        {"Hello", "Hello!", 0, -1, -1},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9", 0, 3, 3},  // bytes above 127 compare exactly
        {"", "a", 0, -1, -1},
    };
    for (const Case& c : cases) {
        DString text(c.text);
        EXPECT_EQ(text.find(c.needle, c.from), c.exact) << c.text << " / " << c.needle;
        EXPECT_EQ(text.findNoCase(c.needle, c.from), c.noCase) << c.text << " / " << c.needle;
    }
}

TEST(DStringTest, RemoveCutTrim) {
    // A count past the end is shortened, so 4,10 removes just the last two bytes. A start outside
    // the text changes nothing.
    struct RemoveCase {
        int start;
        int count;
        const char* expected;
    } removes[] = {
        {1, 2, "adef"},   {4, 10, "abcd"},   {0, 6, ""},
        {6, 1, "abcdef"}, {-1, 2, "abcdef"}, {2, 0, "abcdef"},
    };
    for (const RemoveCase& c : removes) {
        DString text("abcdef");
        text.remove(c.start, c.count);
        EXPECT_EQ(text, c.expected) << c.start << "," << c.count;
        EXPECT_EQ(text.c_str()[text.length()], '\0');
    }

    // A negative length drops that many bytes from the end: -2 leaves 6 - 2 = 4. Dropping more
    // than there is gives an empty text. INT_MIN is included because negating it overflows an int.
    struct CutCase {
        int length;
        const char* expected;
    } cuts[] = {{2, "ab"}, {-2, "abcd"}, {0, ""}, {-6, ""}, {-9, ""}, {9, "abcdef"}, {INT_MIN, ""}};
    for (const CutCase& c : cuts) {
        DString text("abcdef");
        text.cut(c.length);
        EXPECT_EQ(text, c.expected) << c.length;
    }

    struct TrimCase {
        const char* text;
        const char* expected;
    } trims[] = {
        {"  a b \t\r\n", "a b"}, {"\v\fx", "x"}, {" \t ", ""}, {"", ""}, {"ab", "ab"},
    };
    for (const TrimCase& c : trims) {
        DString text(c.text);
        text.trim();
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(DStringTest, ReplaceTokenNoCase) {
    // The count is the number of replacements made. In the last case the ab at offset 0 becomes
    // bbaa, giving bbaab, and the ab now at offset 3 is left alone because scanning goes on behind
    // the insertion.
    struct Case {
        const char* page;
        const char* token;
        const char* value;
        const char* expected;
        int count;
    } cases[] = {
        {"<p>%%CODE%%</p><p>%%URL%%</p>", "%%URL%%", "http://x/a&amp;b",
         "<p>%%CODE%%</p><p>http://x/a&amp;b</p>", 1},
        {"%%url%% and %%Url%%", "%%URL%%", "u", "u and u", 2},
        // A value that holds the token in any case replaces nothing.
        {"a %%URL%% b", "%%URL%%", "x%%url%%y", "a %%URL%% b", 0},
        {"no token", "%%URL%%", "x", "no token", 0},
        {"%%URL%%", "", "x", "%%URL%%", 0},
        {"%%URL%%%%URL%%", "%%URL%%", "", "", 2},
        // An insertion is never scanned again, so a token it forms with its neighbours stays.
        {"abb", "ab", "bbaa", "bbaab", 1},
    };
    for (const Case& c : cases) {
        DString page(c.page);
        EXPECT_EQ(page.replaceTokenNoCase(c.token, c.value), c.count) << c.page;
        EXPECT_EQ(page, c.expected) << c.page;
    }

    char buffer[64];
    DString placed(buffer, sizeof buffer);
    placed.append("[%%CODE%%]");
    placed.replaceTokenNoCase("%%code%%", "404 \"Not Found\"");
    // The result is 17 bytes long and fits in 64, so the replacement happens inside the caller's
    // buffer.
    EXPECT_STREQ(buffer, "[404 \"Not Found\"]");
}

TEST(DStringTest, NumberAppends) {
    DString text;
    // The smallest values have no positive counterpart of the same width, so flipping the sign
    // before printing would overflow.
    text.appendInt32(INT32_MIN);
    text.appendChar(' ');
    text.appendUInt32(UINT32_MAX);
    text.appendChar(' ');
    text.appendInt64(INT64_MIN);
    text.appendChar(' ');
    text.appendHex(0x800C0005u);
    text.appendChar(' ');
    text.appendHex(0);
    EXPECT_EQ(text, "-2147483648 4294967295 -9223372036854775808 800c0005 0");
}

TEST(DStringTest, NumberForms) {
    // Decimal digits are grouped by three and hex digits by four, both from the right: 70000 is
    // 0x11170, shown as 1 1170. The hex part shows the sign and the magnitude, not two's
    // complement, so -5 gives 0x-5.
    struct SignedCase {
        int32_t value;
        const char* expected;
    } signedCases[] = {
        {404, "404 (0x194)"},
        {-5, "-5 (0x-5)"},
        {0, "0 (0x0)"},
        {999, "999 (0x3e7)"},
        {1000, "1,000 (0x3e8)"},
        {70000, "70,000 (0x1 1170)"},
        {INT32_MAX, "2,147,483,647 (0x7fff ffff)"},
        {INT32_MIN, "-2,147,483,648 (0x-8000 0000)"},
    };
    for (const SignedCase& c : signedCases) {
        DString text;
        text.appendSignedNumberForm(c.value);
        EXPECT_EQ(text, c.expected) << c.value;
    }
    // The same grouping has to hold for the full 64 bits. 65535 has exactly four hex digits and so
    // gets no space.
    struct UnsignedCase {
        uint64_t value;
        const char* expected;
    } unsignedCases[] = {
        {0x800C0005u, "2,148,270,085 (0x800c 0005)"},
        {UINT64_MAX, "18,446,744,073,709,551,615 (0xffff ffff ffff ffff)"},
        {65535, "65,535 (0xffff)"},
    };
    for (const UnsignedCase& c : unsignedCases) {
        DString text;
        text.appendUnsignedNumberForm(c.value);
        EXPECT_EQ(text, c.expected) << c.value;
    }
}

TEST(DStringTest, HtmlEscaping) {
    DString text;
    // CR LF together give one line break tag. Other control bytes below 32 become numeric
    // references, while 7f and the bytes above it pass through unchanged.
    text.appendHtmlEscaped(std::string_view("a\r\nb\"&<>\t\x01\x1f \x7f\xc3\xa9", 15));
    EXPECT_EQ(text, "a<BR>b&quot;&amp;&lt;&gt;&#9;&#1;&#31; \x7f\xc3\xa9");
    DString withNul;
    // The explicit length keeps the NUL and the y, as a view made from the bare literal would end
    // at x.
    withNul.appendHtmlEscaped(std::string_view("x\0y", 3));
    EXPECT_EQ(withNul, "x&#0;y");
}

TEST(DStringTest, HexDump) {
    const char data[] = "0123456789abcdef\x01Hi\xff";
    DString text;
    // 20 bytes make one full row of 16 and a row of 4 at offset 10 hex. The short row is padded so
    // that its text column lines up, and bytes without a printable form show as dots.
    text.appendHexDump(data, 20);
    EXPECT_EQ(text,
              "00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  0123456789abcdef\n"
              "00000010  01 48 69 ff                                       .Hi.\n");
    DString none;
    none.appendHexDump(data, 0);
    EXPECT_EQ(none, "");
}

}  // namespace
