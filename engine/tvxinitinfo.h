// The record handed to the engine's initialise function (tvxInitialize, ordinal 208).
//
// The record keeps the byte offsets of the engine's 32-bit layout (1092 bytes, size first).
// On x86-64 the pointers are 8 bytes wide; the record is packed to 4-byte alignment so that
// every pointer can stay at its old offset. Only one field had to move: the message callback
// at 1040 now covers 1040-1047, so the 32-bit word that stood at 1044 moved to 1056, which
// the 32-bit layout leaves unused.
//
//   offset  width  field
//        0      4  size, 1092
//        4      4  (zero)
//        8    512  private folder, UTF-8, NUL-terminated
//      520    512  home folder, UTF-8, NUL-terminated
//     1032      8  error callback        (userData, text)
//     1040      8  message callback      (userData, text)
//     1048      8  user data, handed back to every callback
//     1056      4  reserved word (stood at 1044 in the 32-bit layout), 0
//     1060      4  error code, filled by the engine when initialisation fails
//     1064      4  (zero)
//     1068      8  status callback       (userData, number, text)
//     1076     16  (zero)
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Receives the user data of the record and a NUL-terminated UTF-8 text.
typedef void (*tvxTextCallback)(void* userData, const char* text);
// Receives the user data, a number (a step or percentage; 0 or less for "no number") and a text.
typedef void (*tvxNumberTextCallback)(void* userData, int32_t number, const char* text);

#pragma pack(push, 4)
struct tvxInitInfo {
    uint32_t size;  // sizeof(tvxInitInfo), 1092
    uint32_t reserved4;
    char privateDir[512];
    char homeDir[512];
    tvxTextCallback errorCallback;
    tvxTextCallback messageCallback;
    void* userData;
    uint32_t reservedWord;  // stood at offset 1044 in the 32-bit layout
    uint32_t errorCode;
    uint32_t reserved1064;
    tvxNumberTextCallback statusCallback;
    uint8_t reserved1076[16];
};
#pragma pack(pop)

}  // extern "C"

static_assert(sizeof(tvxInitInfo) == 1092);
static_assert(offsetof(tvxInitInfo, size) == 0);
static_assert(offsetof(tvxInitInfo, privateDir) == 8);
static_assert(offsetof(tvxInitInfo, homeDir) == 520);
static_assert(offsetof(tvxInitInfo, errorCallback) == 1032);
static_assert(offsetof(tvxInitInfo, messageCallback) == 1040);
static_assert(offsetof(tvxInitInfo, userData) == 1048);
static_assert(offsetof(tvxInitInfo, reservedWord) == 1056);
static_assert(offsetof(tvxInitInfo, errorCode) == 1060);
static_assert(offsetof(tvxInitInfo, statusCallback) == 1068);
