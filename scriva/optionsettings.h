// OptionSettings: reads the desktop application's settings from the registry by identifier.
//
// A setting is the value named by its row of OptionTable in the key "<base key>\<section>".
// Each look-up reads HKEY_CURRENT_USER first and HKEY_LOCAL_MACHINE only when the value cannot
// be read there: the key or value is missing, or the value has a type the reading does not
// take. A value found under HKEY_CURRENT_USER counts even when it is an empty string.
//   text:      a string value, or a 32-bit number value as decimal text ("42")
//   number:    a 32-bit number value of exactly 4 bytes; anything else gives the row's default
//   character: the text trimmed of blanks, its first byte: "  ^ " => '^'; "   " => 0
//   flag list: hexadecimal numbers split at commas and blanks: "20, 7f,1FF" => flags 0x20, 0x7F
// Texts come back as UTF-8 (the registry's code page text converted). A missing setting is
// never an error: the row's default stands in for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class OptionSettings {
public:
    // The key "Group Policy" under the base key holds the administrator's fallback values.
    static constexpr const char* kGroupPolicySection = "Group Policy";

    // `baseKey` is the subkey under both roots, such as "software\Tolvenix Corp.\Tolvenix".
    explicit OptionSettings(std::string baseKey);

    const std::string& BaseKey() const { return baseKey_; }

    // The text of setting `id`. When the registry gives an empty text and `groupPolicy` is set,
    // the same value name is read from the "Group Policy" key; when still empty, the row's
    // default text.
    std::string ReadText(int32_t id, bool groupPolicy = false) const;

    // The number of setting `id`, or the row's default number.
    int32_t ReadNumber(int32_t id) const;

    // The first character of the blank-trimmed text of setting `id`, or 0 when none is left.
    char ReadChar(int32_t id) const;

    // Replaces all 256 flags by those the text of setting `id` names: each piece between
    // commas and blanks is read as hexadecimal (an optional "0x", digits up to the first other
    // character), and each value from 0 to 255 sets its flag to 1.
    void ReadFlags(int32_t id, uint8_t (&flags)[256]) const;

    // The flags a flag-list text names, as ReadFlags reads them.
    static void ParseFlags(std::string_view text, uint8_t (&flags)[256]);

private:
    // Reads a value as text from "<base>\<section>", HKEY_CURRENT_USER before
    // HKEY_LOCAL_MACHINE. False when neither hive has a string or 32-bit number value.
    bool ReadRegistryText(const char* section, const char* valueName, std::string& text) const;
    // Reads a 32-bit number value the same way.
    bool ReadRegistryNumber(const char* section, const char* valueName, uint32_t& number) const;

    std::string baseKey_;
};
