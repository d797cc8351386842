// The texts an error page shows for a failed navigation's status code.
//
// Codes are HTTP status codes as they are, or the browser status codes (0x800C....) that the
// view maps its network errors to.
#pragma once

#include <cstdint>
#include <string>

// The message of a status code, or null when the table has none:
//   404 => "Not Found"; 0x800C0005 => "Resource not found"; 403 => null
const char* ErrorCodeMessage(uint32_t code);

// The code in decimal (1 to 999) or lower-case hexadecimal (anything else), a space, and the
// message in double quotes when there is one:
//   404 => "404 \"Not Found\""; 0x800C0005 => "800c0005 \"Resource not found\"";
//   403 => "403 "; 0 => "0 "
std::string ErrorCodeText(uint32_t code);
