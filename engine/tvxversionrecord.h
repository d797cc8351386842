// The 12-byte record filled by tvxGetVersion (221): major version (16 bits at offset 0),
// minor version (16 bits at 4) and build number (32 bits at 8).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct tvxVersionRecord {
    uint16_t major;
    uint16_t reserved2;
    uint16_t minor;
    uint16_t reserved6;
    uint32_t build;
};

}  // extern "C"

static_assert(sizeof(tvxVersionRecord) == 12);
static_assert(offsetof(tvxVersionRecord, major) == 0);
static_assert(offsetof(tvxVersionRecord, minor) == 4);
static_assert(offsetof(tvxVersionRecord, build) == 8);
