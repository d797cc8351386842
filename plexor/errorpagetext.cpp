/*
 * Turns a navigation status code into display text, using a fixed table for the wording.
 */
#include "plexor/errorpagetext.h"

#include "common/dstring.h"

using namespace common;

namespace {

struct CodeMessage {
    uint32_t code;
    const char* message;
};

constexpr CodeMessage kMessages[] = {
    {404, "Not Found"},
    {500, "Server error"},
    {0x800C0002, "Invalid URL"},
    {0x800C0004, "Cannot connect to server"},
    {0x800C0005, "Resource not found"},
    {0x800C0006, "Object not found"},
    {0x800C0007, "Data not available"},
    {0x800C0009, "Authentication Required"},
    {0x800C000C, "Invalid Request"},
    {0x800C000D, "Unknown Protocol"},
};

}  // namespace

const char* ErrorCodeMessage(uint32_t code) {
    // A linear search over ten rows, so their order does not matter; a new code needs only a new
    // row.
    for (const CodeMessage& entry : kMessages) {
        if (entry.code == code)
            return entry.message;
    }
    return nullptr;
}

std::string ErrorCodeText(uint32_t code) {
    DString text;
    // 0 falls outside the decimal range but still prints as "0" in hexadecimal, while 1000 becomes
    // "3e8".
    if (code >= 1 && code <= 999)
        text.appendUInt32(code);
    else
        text.appendHex(code);
    text.appendChar(' ');
    // The space is already in place, so a code without a message keeps it at the end.
    if (const char* message = ErrorCodeMessage(code)) {
        text.appendChar('"');
        text.append(message);
        text.appendChar('"');
    }
    return text.toStdString();
}
