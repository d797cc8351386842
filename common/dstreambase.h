// DStreamBase: the stream interface of the common library, with 64-bit sizes and positions.
//
// The virtual functions keep their fixed order (destructor, size, position, read, write, seek,
// setLength, canWrite, canRead, isFile), which classes deriving from it extend.
#pragma once

#include <cstdint>

namespace common {

class DStreamBase {
public:
    virtual ~DStreamBase() = default;
    // Length of the stream in bytes.
    virtual int64_t size() const = 0;
    // Current position in bytes from the start.
    virtual int64_t position() const = 0;
    // Reads up to `count` bytes at the position; returns the number read, or -1.
    virtual int64_t read(void* buffer, int64_t count) = 0;
    // Writes `count` bytes at the position; returns the number written, or -1.
    virtual int64_t write(const void* buffer, int64_t count) = 0;
    // Moves to `position`; 0 or -1.
    virtual int seek(int64_t position) = 0;
    // Ends the stream at `length`; 0 or -1.
    virtual int setLength(int64_t length) = 0;
    virtual bool canWrite() const = 0;
    virtual bool canRead() const = 0;
    // True for every stream that is a file.
    virtual bool isFile() const = 0;
};

}  // namespace common
