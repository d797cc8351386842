/*
 * Finds a setting's row in OptionTable, tries the registry and falls back to the row's defaults.
 * ReadText and ReadNumber each go through the table and then a private reader that walks both
 * roots; ReadChar and ReadFlags build on ReadText, so default texts reach them too. Keys are
 * opened afresh at each look-up and no value is kept between calls.
 */
#include "scriva/optionsettings.h"

#include <cstring>

#include "common/dregistrykey.h"
#include "common/dstring.h"
#include "platform/asciitext.h"
#include "scriva/optiontable.h"

using namespace common;

namespace {

using platform::ascii::hexDigitValue;
constexpr auto isBlank = platform::ascii::isFormSpace;

// "0x1F" => 31, "7fz" => 127, "zz" => 0; values past 32 bits stay above 255.
uint32_t readHex(std::string_view piece) {
    if (piece.size() >= 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X')) {
        piece.remove_prefix(2);
    }
    uint32_t value = 0;
    for (char c : piece) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            break;
        }
        // Once the value passes 0x0FFFFFFF another shift would lose its top digit, so it sticks at
        // 0xFFFFFFFF. Without that, "100000041" would wrap round to 0x41 and set that flag.
        value = value > 0x0FFFFFFF ? 0xFFFFFFFF : (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

const DRegistryKey::Root kRootsInOrder[] = {DRegistryKey::kCurrentUser,
                                            DRegistryKey::kLocalMachine};

}  // namespace

OptionSettings::OptionSettings(std::string baseKey) : baseKey_(std::move(baseKey)) {}

bool OptionSettings::ReadRegistryText(const char* section, const char* valueName,
                                      std::string& text) const {
    const std::string subkey = baseKey_ + "\\" + section;
    for (DRegistryKey::Root root : kRootsInOrder) {
        DRegistryKey key;
        DString value;
        if (key.open(root, subkey.c_str()) == 0 && key.readText(valueName, value) == 0) {
            text = value.toStdString();
            return true;
        }
    }
    text.clear();
    return false;
}

bool OptionSettings::ReadRegistryNumber(const char* section, const char* valueName,
                                        uint32_t& number) const {
    const std::string subkey = baseKey_ + "\\" + section;
    for (DRegistryKey::Root root : kRootsInOrder) {
        DRegistryKey key;
        if (key.open(root, subkey.c_str()) == 0 && key.readNumber(valueName, number) == 0) {
            return true;
        }
    }
    return false;
}

std::string OptionSettings::ReadText(int32_t id, bool groupPolicy) const {
    const OptionRow* row = OptionTable::Find(id);
    if (row == nullptr) {
        return std::string();
    }
    std::string text;
    ReadRegistryText(row->section, row->valueName, text);
    // The fallbacks go by emptiness, not by whether a value was found: a StemmingChar stored as an
    // empty text still reads as "~".
    if (text.empty() && groupPolicy) {
        ReadRegistryText(kGroupPolicySection, row->valueName, text);
    }
    if (text.empty() && row->defaultText != nullptr) {
        text = row->defaultText;
    }
    return text;
}

int32_t OptionSettings::ReadNumber(int32_t id) const {
    const OptionRow* row = OptionTable::Find(id);
    if (row == nullptr) {
        return 0;
    }
    uint32_t number = 0;
    if (ReadRegistryNumber(row->section, row->valueName, number)) {
        // The cast keeps the 32 bits, so a stored 0xFFFFFFFF comes back as -1.
        return static_cast<int32_t>(number);
    }
    return row->defaultNumber;
}

char OptionSettings::ReadChar(int32_t id) const {
    for (char c : ReadText(id)) {
        if (!isBlank(c)) {
            return c;
        }
    }
    return 0;
}

void OptionSettings::ReadFlags(int32_t id, uint8_t (&flags)[256]) const {
    ParseFlags(ReadText(id), flags);
}

void OptionSettings::ParseFlags(std::string_view text, uint8_t (&flags)[256]) {
    std::memset(flags, 0, sizeof flags);
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of(", \t\n\f\r", pos);
        const std::string_view piece =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Neighbouring separators, as in "20, 7f", leave empty pieces. readHex gives 0 for no
        // digits, so without this test they would set flag 0, as a piece such as "zz" does.
        if (!piece.empty()) {
            const uint32_t value = readHex(piece);
            if (value <= 255) {
                flags[value] = 1;
            }
        }
        // npos + 1 wraps to 0, so without this exit the loop would start again at the front of the
        // text for ever.
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
    }
}
