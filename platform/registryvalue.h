// One typed value of a registry key, as a hive file stores it.
//
// The data is kept as bytes in the form the value type gives it:
//   string  "caf\xe9"             => type kString, data "caf\xe9" (code page text, no NUL)
//   dword   42                    => type kDword,  data "\x2a\x00\x00\x00" (little-endian)
//   binary  01,02,ff              => type kBinary, data "\x01\x02\xff"
// Other type numbers of the hive format (hex(2), hex(7), hex(b), ...) are kept with their raw
// bytes, so that rewriting a hive never loses a value this layer does not interpret.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The value type numbers of the hive format; any other number may occur and is kept as read.
enum class RegistryValueType : uint32_t {
    kNone = 0,
    kString = 1,
    kExpandString = 2,
    kBinary = 3,
    kDword = 4,
    kMultiString = 7,
    kQword = 11,
};

// A value's type and bytes. A kDword value normally holds 4 bytes; one read from a hive with
// another length keeps that length, and isDword() tells the two apart.
struct RegistryValue {
    RegistryValueType type = RegistryValueType::kString;
    std::string data;

    static RegistryValue fromString(std::string_view text) {
        return {RegistryValueType::kString, std::string(text)};
    }
    static RegistryValue fromDword(uint32_t number) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((number >> (8 * i)) & 0xff);
        return {RegistryValueType::kDword, bytes};
    }
    static RegistryValue fromBinary(std::string_view bytes) {
        return {RegistryValueType::kBinary, std::string(bytes)};
    }

    // True for a 32-bit number value of exactly 4 bytes.
    bool isDword() const { return type == RegistryValueType::kDword && data.size() == 4; }

    // The number of a value for which isDword() is true; 0 otherwise.
    uint32_t dword() const {
        if (!isDword())
            return 0;
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(data[i]);
        return number;
    }

    bool operator==(const RegistryValue&) const = default;
};

}  // namespace platform
