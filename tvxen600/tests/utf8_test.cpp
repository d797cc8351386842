// UTF-8 checks of the engine's text decoding, around the eight-byte ASCII steps.
#include "tvxen600/support/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tvxengine::detail::isValidUtf8;

TEST(Utf8Test, ValidityWhereverTheFaultSits) {
    const std::string faults[] = {"\x80",    "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xF5\x80\x80\x80",
                                  "\xC0\xAF"};
    const std::string good[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"};
    // Before, inside and after the eight-byte blocks of ASCII, and at the very end.
    for (size_t lead = 0; lead <= 17; ++lead) {
        const std::string ascii(lead, 'a');
        for (const std::string& fault : faults) {
            EXPECT_FALSE(isValidUtf8(ascii + fault + "tail text")) << lead;
            EXPECT_FALSE(isValidUtf8(ascii + fault)) << lead;
        }
        for (const std::string& ok : good) {
            EXPECT_TRUE(isValidUtf8(ascii + ok + "tail text")) << lead;
            EXPECT_TRUE(isValidUtf8(ascii + ok)) << lead;
        }
        EXPECT_TRUE(isValidUtf8(ascii));
    }
}

}  // namespace
