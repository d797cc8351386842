// DCrashReport: the text of one crash report, written from inside a signal handler.
//
// The text is built in a fixed buffer (no allocation, no stdio, no locks) and written to the
// report file whenever the buffer fills and at finish(). Every line ends with CR LF. On
// x86-64 addresses and registers have 16 hexadecimal digits, offsets at least 8:
//
//   Exception code: C0000005 ACCESS_VIOLATION
//   Fault address:  000055D0C2A1B2C4 10:00000B24 /opt/tolvenix/bin/plexor
//   ...
//   Call stack:
//   Address   Frame     Logical addr  Module
//   000055D0C2A1B2C4  00007FFD5E0C1A40  0010:00000B24 /opt/tolvenix/bin/plexor
//
// The call stack follows the frame-pointer chain from RBP: the return address sits just
// above a frame (frame + 8) and the caller's frame at the frame itself. The walk stops when
// the next frame is not a multiple of 8, is not above the current one, cannot be read, or
// after kMaxFrames lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/crashsignals.h"
#include "platform/elfmoduletable.h"
#include "platform/memoryprobe.h"

namespace common {

class DCrashReport {
public:
    static constexpr int kMaxFrames = 1024;

    // Writes to the open descriptor `fd` (not closed here), naming addresses by `modules`.
    DCrashReport(int fd, const platform::ElfModuleTable& modules);

    // The heading: rule, title, support address, build version, the time `localTime` in the
    // C library's "%c" form of the C locale ("Sat Jul 21 14:03:07 2007"), two empty lines.
    void writeHeader(const std::tm& localTime, const char* supportAddress);

    // The exception code with its name, and the fault address (the instruction pointer)
    // with its module, section and offset.
    void writeException(const platform::CrashEvent& event);

    // "Registers:" and the register lines.
    void writeRegisters(const platform::CrashRegisters& registers);

    // "Call stack:", its heading and one line per frame, reading the stack through `probe`.
    void writeCallStack(const platform::CrashRegisters& registers,
                        const platform::MemoryProbe& probe);

    // Ends the report with an empty line and writes what is left. Returns false when any
    // write failed.
    bool finish();

    // The name of an exception code: the table of known codes, else the description of the
    // signal behind the code (CrashSignals::codeMessage), else "".
    static const char* exceptionName(uint32_t code);

private:
    void text(const char* value);
    void hex(uint64_t value, int minDigits);
    void decimal(unsigned value, int width, char padding);
    void endLine();
    void location(uint64_t address, int sectionDigits);
    void stackLine(uint64_t address, uint64_t frame);
    void flush();

    int fd_;
    const platform::ElfModuleTable& modules_;
    char buffer_[4096];
    size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace common
