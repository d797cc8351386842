/*
 * Turns a fatal signal into one filter call with an exception code and registers, then lets the
 * signal take the course it had before. install() fills the single file-wide state and only then
 * sets the handlers, because onSignal() may run from the first sigaction() on. onSignal() builds
 * the event with readRegisters() and exceptionCode(), calls the filter and hands over to passOn(),
 * which uses the saved dispositions. uninstall() puts the handlers back first and frees the stack
 * memory last.
 */
#include "platform/crashsignals.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// The position in this list is the index into previous and messages below, so SIGABRT's saved
// disposition and description are both at 4.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr uint32_t kOwnCodeBase = 0xE0000000;
// The filter formats the report in a stack buffer of some kilobytes; room to spare.
constexpr size_t kAlternateStackSize = 256 * 1024;
// How near the stack pointer a fault counts as the stack running into its limit: a function
// may fault anywhere in the frame it has just made.
constexpr uint64_t kStackOverflowReach = 64 * 1024;
// uc_flags bit of the kernel's ucontext: the SS field of the signal context is valid.
constexpr unsigned long kSignalContextSs = 0x2;

// Everything the handler reads is set before the handlers are installed and is not changed
// while they are.
struct InstalledState {
    std::atomic<CrashSignals::Filter> filter{nullptr};
    void* context = nullptr;
    struct sigaction previous[kSignalCount];
    char messages[kSignalCount][128];
    stack_t previousStack;
    void* stackMemory = nullptr;
    size_t stackMapping = 0;
};

InstalledState state;

int signalIndex(int signalNumber) {
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == signalNumber)
            return i;
    }
    return -1;
}

#if defined(__x86_64__)
uint16_t currentSegment(int which) {
    uint16_t value = 0;
    if (which == 0)
        asm volatile("mov %%ds, %0" : "=r"(value));
    else if (which == 1)
        asm volatile("mov %%es, %0" : "=r"(value));
    else
        asm volatile("mov %%ss, %0" : "=r"(value));
    return value;
}

void readRegisters(const ucontext_t* context, CrashRegisters& r) {
    const greg_t* g = context->uc_mcontext.gregs;
    r.rax = g[REG_RAX];
    r.rbx = g[REG_RBX];
    r.rcx = g[REG_RCX];
    r.rdx = g[REG_RDX];
    r.rsi = g[REG_RSI];
    r.rdi = g[REG_RDI];
    r.r8 = g[REG_R8];
    r.r9 = g[REG_R9];
    r.r10 = g[REG_R10];
    r.r11 = g[REG_R11];
    r.r12 = g[REG_R12];
    r.r13 = g[REG_R13];
    r.r14 = g[REG_R14];
    r.r15 = g[REG_R15];
    r.rip = g[REG_RIP];
    r.rsp = g[REG_RSP];
    r.rbp = g[REG_RBP];
    r.flags = static_cast<uint32_t>(g[REG_EFL]);
    // CSGSFS packs cs, gs, fs and (when the kernel says so) ss, 16 bits each.
    uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    // A packed value of 0x002B000000000033 gives cs 0x33, gs 0, fs 0 and, if the flag is set, ss
    // 0x2B.
    r.cs = static_cast<uint16_t>(segments);
    r.gs = static_cast<uint16_t>(segments >> 16);
    r.fs = static_cast<uint16_t>(segments >> 32);
    r.ss = (context->uc_flags & kSignalContextSs) ? static_cast<uint16_t>(segments >> 48)
                                                  : currentSegment(2);
    r.ds = currentSegment(0);
    r.es = currentSegment(1);
}
#else
void readRegisters(const ucontext_t*, CrashRegisters&) {}
#endif

// Hands the signal on as if the filter had not been there; see the header.
void passOn(int index, int signalNumber, siginfo_t* info, void* context) {
    const struct sigaction& previous = state.previous[index];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction != nullptr &&
            reinterpret_cast<void*>(previous.sa_sigaction) != reinterpret_cast<void*>(SIG_IGN)) {
            // Returning here leaves onSignal() installed. If the previous handler returns from a
            // processor fault without curing it, the instruction faults again and the filter is
            // called again.
            previous.sa_sigaction(signalNumber, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signalNumber);
        return;
    }
    ::sigaction(signalNumber, &previous, nullptr);
    // A fault of the processor (positive si_code) happens again when the instruction is run
    // again on return; a sent signal has to be sent again. It stays pending until the handler
    // returns, since the handler blocks it.
    if (info == nullptr || info->si_code <= 0)
        ::raise(signalNumber);
}

void onSignal(int signalNumber, siginfo_t* info, void* context) {
    // The filter's calls may change errno; the interrupted code, or a previous handler that looks
    // at it, must find the value it had when the signal came.
    int savedErrno = errno;
    int index = signalIndex(signalNumber);
    CrashSignals::Filter filter = state.filter.load();
    if (filter != nullptr) {
        CrashEvent event = {};
        event.signalNumber = signalNumber;
        if (context != nullptr)
            readRegisters(static_cast<const ucontext_t*>(context), event.registers);
        // Without signal information the signal is treated as sent: SI_USER is not positive, so a
        // SIGSEGV then gives 0xC0000005 whatever the address.
        event.exceptionCode = CrashSignals::exceptionCode(
            signalNumber, info != nullptr ? info->si_code : SI_USER,
            info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0, event.registers.rsp);
        filter(event, state.context);
    }
    errno = savedErrno;
    if (index >= 0)
        passOn(index, signalNumber, info, context);
}

// Unmaps the guard page along with the stack, as both are one mapping. The null pointer makes a
// second call do nothing.
void freeAlternateStack() {
    if (state.stackMemory != nullptr)
        ::munmap(state.stackMemory, state.stackMapping);
    state.stackMemory = nullptr;
}

// Maps the alternate stack with a guard page below it and makes it the thread's.
int setUpAlternateStack() {
    size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    state.stackMapping = kAlternateStackSize + page;
    void* memory = ::mmap(nullptr, state.stackMapping, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return errno;
    state.stackMemory = memory;
    // The stack grows downwards, so running past its end hits this page and faults instead of
    // overwriting whatever is mapped below.
    if (::mprotect(memory, page, PROT_NONE) != 0) {
        int error = errno;
        freeAlternateStack();
        return error;
    }
    stack_t stack = {};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = kAlternateStackSize;
    if (::sigaltstack(&stack, &state.previousStack) != 0) {
        int error = errno;
        freeAlternateStack();
        return error;
    }
    return 0;
}

}  // namespace

// An object whose install() failed or was never called has installed_ false, so destroying it
// leaves another object's filter in place.
CrashSignals::~CrashSignals() {
    uninstall();
}

int CrashSignals::install(Filter filter, void* context) {
    if (installed_ || state.filter.load() != nullptr)
        return EBUSY;
    for (int i = 0; i < kSignalCount; ++i) {
        const char* text = ::strsignal(kSignals[i]);
        size_t length = text != nullptr ? ::strnlen(text, sizeof state.messages[i] - 1) : 0;
        ::memcpy(state.messages[i], text != nullptr ? text : "", length);
        state.messages[i][length] = '\0';
    }
    if (int error = setUpAlternateStack())
        return error;
    state.context = context;
    state.filter.store(filter);

    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    // SA_ONSTACK makes a stack overflow reportable: with the thread's own stack used up, the
    // handler could not start there.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int i = 0; i < kSignalCount; ++i) {
        // Each call also saves the disposition it replaces. If the third one fails, the first two
        // are put back and the filter is cleared, so a later install() can try again.
        if (::sigaction(kSignals[i], &action, &state.previous[i]) != 0) {
            int error = errno;
            for (int j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &state.previous[j], nullptr);
            state.filter.store(nullptr);
            ::sigaltstack(&state.previousStack, nullptr);
            freeAlternateStack();
            return error;
        }
    }
    installed_ = true;
    return 0;
}

void CrashSignals::uninstall() {
    if (!installed_)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &state.previous[i], nullptr);
    state.filter.store(nullptr);
    ::sigaltstack(&state.previousStack, nullptr);
    freeAlternateStack();
    installed_ = false;
}

uint32_t CrashSignals::exceptionCode(int signalNumber, int signalCode, uint64_t faultAddress,
                                     uint64_t stackPointer) {
    switch (signalNumber) {
        case SIGSEGV: {
            // The absolute distance, since the fault may lie on either side of the stack pointer
            // and unsigned subtraction would wrap. With the stack pointer at 0x7FFC00001000, a
            // fault at 0x7FFC00000FF8 is 8 bytes away and gives 0xC00000FD; a null pointer is far
            // beyond 65536 bytes and gives 0xC0000005. A sent signal (code 0 or below) carries no
            // fault address, so its distance is not used.
            uint64_t distance = faultAddress > stackPointer ? faultAddress - stackPointer
                                                            : stackPointer - faultAddress;
            return signalCode > 0 && distance < kStackOverflowReach ? 0xC00000FD : 0xC0000005;
        }
        case SIGBUS:
            return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000005;
        case SIGILL:
            return signalCode == ILL_PRVOPC ? 0xC0000096 : 0xC000001D;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV:
                    return 0xC0000094;
                case FPE_INTOVF:
                    return 0xC0000095;
                case FPE_FLTDIV:
                    return 0xC000008E;
                case FPE_FLTOVF:
                    return 0xC0000091;
                case FPE_FLTUND:
                    return 0xC0000093;
                case FPE_FLTRES:
                    return 0xC000008F;
                case FPE_FLTINV:
                    return 0xC0000090;
                case FPE_FLTSUB:
                    return 0xC000008C;
            }
            // Other codes, such as that of a SIGFPE sent by kill(), fall to the last line:
            // 0xE0000000 + 8 = 0xE0000008.
            break;
    }
    return kOwnCodeBase + static_cast<uint32_t>(signalNumber);
}

const char* CrashSignals::codeMessage(uint32_t exceptionCode) {
    // For 0xE0000006 the upper 24 bits match and the low byte 6 is SIGABRT. 0xE0000009 passes this
    // test too, but signalIndex() has no entry for 9, so the result is null.
    if ((exceptionCode & 0xFFFFFF00) != kOwnCodeBase)
        return nullptr;
    int index = signalIndex(static_cast<int>(exceptionCode & 0xFF));
    // Static storage starts zeroed, so before the first install() the text is empty and the answer
    // null. The texts stay readable after uninstall().
    return index >= 0 && state.messages[index][0] != '\0' ? state.messages[index] : nullptr;
}

}  // namespace platform
