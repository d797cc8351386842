// Fatal signals as the process's unhandled-exception filter.
//
// install() catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT with sigaction, on an
// alternate signal stack of the installing thread (other threads run the filter on their own
// stack; a stack overflow there ends the process without a report). The filter receives the
// signal as an exception record: the system exception code the signal stands for and the
// registers of the interrupted thread.
//
//   SIGSEGV                 0xC00000FD STACK_OVERFLOW when the processor faulted on an address
//                           within 64 KiB of the stack pointer (the stack ran into its limit),
//                           else 0xC0000005 ACCESS_VIOLATION
//   SIGBUS                  0x80000002 DATATYPE_MISALIGNMENT (BUS_ADRALN), else 0xC0000005
//   SIGILL                  0xC0000096 PRIV_INSTRUCTION (ILL_PRVOPC), else 0xC000001D
//   SIGFPE                  0xC0000094 INT_DIVIDE_BY_ZERO (FPE_INTDIV), 0xC0000095 (FPE_INTOVF),
//                           0xC000008E / 91 / 93 / 8F / 90 (FPE_FLTDIV / OVF / UND / RES / INV),
//                           0xC000008C ARRAY_BOUNDS_EXCEEDED (FPE_FLTSUB)
//   anything else           0xE0000000 + the signal number, e.g. SIGABRT => 0xE0000006
//
// Codes of the last row have no name of their own; codeMessage() gives the signal's
// description from strsignal(), copied at installation because strsignal() may not be called
// inside a signal handler.
//
// After the filter returns, the signal goes on as if the filter had not been there: a
// previous handler is called with the same signal information and context (and may return
// or jump out); otherwise the previous disposition is put back and the signal raised again,
// so that the process ends by that signal (exit status, core dump) as the system would end
// it. A previous handler keeps the filter installed; a put-back disposition replaces it.
//
// The filter must only make async-signal-safe calls. While it runs, the five signals are
// blocked in the thread, so a fault inside the filter ends the process at once.
#pragma once

#include <cstdint>

namespace platform {

// Registers of the interrupted thread, x86-64. DS and ES are the thread's current values
// (signal delivery leaves them alone; the signal context does not save them). Zero on other
// processors.
struct CrashRegisters {
    uint64_t rax, rbx, rcx, rdx, rsi, rdi;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip, rsp, rbp;
    uint16_t cs, ss, ds, es, fs, gs;
    uint32_t flags;
};

// One fatal signal, as the filter sees it.
struct CrashEvent {
    int signalNumber;
    uint32_t exceptionCode;
    CrashRegisters registers;
};

// Installs the filter for the five fatal signals and removes it again.
class CrashSignals {
public:
    using Filter = void (*)(const CrashEvent& event, void* context);

    CrashSignals() = default;
    ~CrashSignals();
    CrashSignals(const CrashSignals&) = delete;
    CrashSignals& operator=(const CrashSignals&) = delete;

    // Installs `filter`, called with `context` on every fatal signal, and remembers the
    // dispositions it replaces. Returns 0, EBUSY when a filter is installed already (one per
    // process), or the errno value of the failed call (nothing is left installed then).
    int install(Filter filter, void* context);

    // Puts the remembered dispositions and alternate stack back. Nothing when not installed.
    void uninstall();

    // The exception code of `signalNumber` with the signal's si_code `signalCode`, the
    // faulting address `faultAddress` (si_addr) and the thread's `stackPointer`.
    static uint32_t exceptionCode(int signalNumber, int signalCode, uint64_t faultAddress,
                                  uint64_t stackPointer);

    // The description of a code of the "0xE0000000 + signal" form, for the signals caught
    // here, once a filter has been installed; null for every other code.
    static const char* codeMessage(uint32_t exceptionCode);

private:
    bool installed_ = false;
};

}  // namespace platform
