/*
 * Formats a crash as text and sends it to an open descriptor, using a fixed buffer in the object
 * and small stack arrays, so that it can run in a signal handler. The public writers build their
 * lines from hex(), decimal() and text(); the first two also end in text(), which fills the buffer
 * and calls flush() when it is full. Sections appear in the order the caller asks for them, and
 * finish() has to come last, because nothing else writes out a part-filled buffer. A failed write
 * is kept in failed_ while formatting carries on.
 */
#include "common/dcrashreport.h"

#include "platform/signalsafeio.h"

namespace common {

namespace {

struct ExceptionName {
    uint32_t code;
    const char* name;
};

// Searched from the top by exceptionName(), so the order of entries is free; with a duplicate code
// the first entry would win.
constexpr ExceptionName kExceptionNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

// Both name tables are indexed directly by std::tm fields, which count from 0 (Sunday, January),
// so their order is fixed.
constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// The module table is held by reference and must outlive the report.
DCrashReport::DCrashReport(int fd, const platform::ElfModuleTable& modules)
    : fd_(fd), modules_(modules) {}

// The result is never null, so it can go straight to text(), which dereferences its argument
// without a test.
const char* DCrashReport::exceptionName(uint32_t code) {
    for (const ExceptionName& entry : kExceptionNames) {
        if (entry.code == code)
            return entry.name;
    }
    const char* message = platform::CrashSignals::codeMessage(code);
    return message != nullptr ? message : "";
}

void DCrashReport::writeHeader(const std::tm& localTime, const char* supportAddress) {
    endLine();
    for (int i = 0; i < 58; ++i)
        text("=");
    endLine();
    text("Tolvenix Error Log");
    endLine();
    endLine();
    text("Please send this file to Tolvenix Corp. (");
    text(supportAddress);
    text(")");
    endLine();
    text("Build version: 7467 Jul 21 2007");
    endLine();
    text(" Log started at: ");
    text(localTime.tm_wday >= 0 && localTime.tm_wday < 7 ? kDayNames[localTime.tm_wday] : "???");
    text(" ");
    text(localTime.tm_mon >= 0 && localTime.tm_mon < 12 ? kMonthNames[localTime.tm_mon] : "???");
    text(" ");
    // A day below 10 is padded with a space (7 gives " 7"), while the clock fields below use zeros
    // (7 gives "07").
    decimal(static_cast<unsigned>(localTime.tm_mday), 2, ' ');
    text(" ");
    decimal(static_cast<unsigned>(localTime.tm_hour), 2, '0');
    text(":");
    decimal(static_cast<unsigned>(localTime.tm_min), 2, '0');
    text(":");
    decimal(static_cast<unsigned>(localTime.tm_sec), 2, '0');
    text(" ");
    // tm_year counts from 1900, so 107 is printed as 2007.
    decimal(static_cast<unsigned>(localTime.tm_year + 1900), 1, ' ');
    endLine();
    endLine();
    endLine();
}

void DCrashReport::writeException(const platform::CrashEvent& event) {
    text("Exception code: ");
    hex(event.exceptionCode, 8);
    text(" ");
    text(exceptionName(event.exceptionCode));
    endLine();
    text("Fault address:  ");
    hex(event.registers.rip, 16);
    text(" ");
    location(event.registers.rip, 2);
    endLine();
}

void DCrashReport::writeRegisters(const platform::CrashRegisters& r) {
    endLine();
    text("Registers:");
    endLine();
    const struct {
        const char* name;
        uint64_t value;
    } general[] = {{"RAX:", r.rax}, {"RBX:", r.rbx}, {"RCX:", r.rcx}, {"RDX:", r.rdx},
                   {"RSI:", r.rsi}, {"RDI:", r.rdi}, {"R8:", r.r8},   {"R9:", r.r9},
                   {"R10:", r.r10}, {"R11:", r.r11}, {"R12:", r.r12}, {"R13:", r.r13},
                   {"R14:", r.r14}, {"R15:", r.r15}};
    for (const auto& entry : general) {
        text(entry.name);
        hex(entry.value, 16);
        endLine();
    }
    // Segment selectors are 16 bits wide, hence four digits; hex() would print a larger value in
    // full, not cut it.
    text("CS:RIP:");
    hex(r.cs, 4);
    text(":");
    hex(r.rip, 16);
    endLine();
    text("SS:RSP:");
    hex(r.ss, 4);
    text(":");
    hex(r.rsp, 16);
    text("  RBP:");
    hex(r.rbp, 16);
    endLine();
    text("DS:");
    hex(r.ds, 4);
    text("  ES:");
    hex(r.es, 4);
    text("  FS:");
    hex(r.fs, 4);
    text("  GS:");
    hex(r.gs, 4);
    endLine();
    text("Flags:");
    hex(r.flags, 8);
    endLine();
}

void DCrashReport::writeCallStack(const platform::CrashRegisters& registers,
                                  const platform::MemoryProbe& probe) {
    endLine();
    text("Call stack:");
    endLine();
    text("Address   Frame     Logical addr  Module");
    endLine();
    uint64_t frame = registers.rbp;
    // Printed before any stack memory is read, so the faulting address is listed even when RBP is
    // unusable.
    stackLine(registers.rip, frame);
    // words[0]: the caller's frame; words[1]: the return address into the caller. The first
    // frame comes from a register and is checked like every later one before it is read.
    uint64_t words[2];
    if (!probe.read(frame, words, sizeof words))
        return;
    // Counting starts at 1 because the line above is already one of the kMaxFrames; at most 1023
    // follow.
    for (int lines = 1; lines < kMaxFrames; ++lines) {
        // Both words are copied out first, since the probe in the condition below overwrites the
        // array with the next frame's pair.
        uint64_t next = words[0];
        uint64_t address = words[1];
        // Requiring a strictly higher frame stops a chain that loops back on itself, and also ends
        // the walk at a saved frame of 0. The address is printed beside the frame it returns into,
        // so a return address found at frame 1000 goes on the line of the frame that 1000 points
        // to.
        if (next % 8 != 0 || next <= frame || !probe.read(next, words, sizeof words))
            return;
        frame = next;
        stackLine(address, frame);
    }
}

bool DCrashReport::finish() {
    endLine();
    flush();
    return !failed_;
}

void DCrashReport::stackLine(uint64_t address, uint64_t frame) {
    hex(address, 16);
    text("  ");
    hex(frame, 16);
    text("  ");
    location(address, 4);
    endLine();
}

// The digit count is only a minimum: section 0x10 is "10" on the fault address line (2) and "0010"
// in the call stack (4).
void DCrashReport::location(uint64_t address, int sectionDigits) {
    platform::ModuleLocation where = modules_.locate(address);
    hex(where.section, sectionDigits);
    text(":");
    hex(where.offset, 8);
    text(" ");
    text(where.path);
}

void DCrashReport::text(const char* value) {
    for (; *value != '\0'; ++value) {
        // Flushing before the store keeps used_ within the buffer, and lets a text longer than the
        // space left continue across writes.
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = *value;
    }
}

void DCrashReport::hex(uint64_t value, int minDigits) {
    char digits[17];
    int count = 0;
    // Digits come out lowest first and are reversed below. The do loop gives 0 one digit, and 64
    // bits need at most 16, which leaves room for the terminator.
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    char out[17];
    int length = 0;
    for (int i = count; i < minDigits && i < 16; ++i)
        out[length++] = '0';
    while (count > 0)
        out[length++] = digits[--count];
    out[length] = '\0';
    text(out);
}

void DCrashReport::decimal(unsigned value, int width, char padding) {
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char out[12];
    int length = 0;
    // An unsigned of 32 bits has at most 10 digits, and the limit of 10 keeps padding inside the
    // array whatever width is asked for.
    for (int i = count; i < width && i < 10; ++i)
        out[length++] = padding;
    while (count > 0)
        out[length++] = digits[--count];
    out[length] = '\0';
    text(out);
}

void DCrashReport::endLine() {
    text("\r\n");
}

void DCrashReport::flush() {
    if (used_ > 0 && !platform::writeAllSignalSafe(fd_, buffer_, used_))
        failed_ = true;
    // The buffer is emptied even after a failed write, so that text() has room again; that part of
    // the report is dropped and finish() returns false.
    used_ = 0;
}

}  // namespace common
