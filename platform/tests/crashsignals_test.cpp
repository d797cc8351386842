/*
 * Checks how a signal number and its code become a 32-bit exception code, and which of those codes
 * have a message. The first two tests call the static exceptionCode with plain numbers, so no
 * signal is raised and no handler is needed. The last test does install handlers. They are shared
 * by the whole process, which is why a second object is refused until the first one uninstalls.
 */
#include "platform/crashsignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

namespace platform {
namespace {

TEST(CrashSignals, ExceptionCodeOfSignal) {
    // Pairs without a code of their own give 0xE0000000 plus the signal number: SIGABRT is 6 and
    // gives 0xE0000006, and SIGFPE sent by a thread is 8 and gives 0xE0000008.
    const struct {
        int signalNumber;
        int signalCode;
        uint32_t expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005}, {SIGSEGV, SEGV_ACCERR, 0xC0000005},
        {SIGSEGV, SI_USER, 0xC0000005},     {SIGBUS, BUS_ADRALN, 0x80000002},
        {SIGBUS, BUS_ADRERR, 0xC0000005},   {SIGBUS, BUS_OBJERR, 0xC0000005},
        {SIGILL, ILL_ILLOPN, 0xC000001D},   {SIGILL, ILL_PRVOPC, 0xC0000096},
        {SIGILL, ILL_PRVREG, 0xC000001D},   {SIGFPE, FPE_INTDIV, 0xC0000094},
        {SIGFPE, FPE_INTOVF, 0xC0000095},   {SIGFPE, FPE_FLTDIV, 0xC000008E},
        {SIGFPE, FPE_FLTOVF, 0xC0000091},   {SIGFPE, FPE_FLTUND, 0xC0000093},
        {SIGFPE, FPE_FLTRES, 0xC000008F},   {SIGFPE, FPE_FLTINV, 0xC0000090},
        {SIGFPE, FPE_FLTSUB, 0xC000008C},   {SIGFPE, SI_TKILL, 0xE0000008},
        {SIGABRT, SI_TKILL, 0xE0000006},    {SIGABRT, SI_USER, 0xE0000006},
    };
    for (const auto& c : cases) {
        // Fault address 0 lies far from the stack pointer passed here, so the SIGSEGV rows stay
        // clear of the stack overflow rule tested below.
        EXPECT_EQ(CrashSignals::exceptionCode(c.signalNumber, c.signalCode, 0, 0x7FFC0000),
                  c.expected)
            << c.signalNumber << " " << c.signalCode;
    }
}

TEST(CrashSignals, FaultNearTheStackPointerIsStackOverflow) {
    const uint64_t stack = 0x7FFC00010000;
    // The fault must be less than 0x10000 bytes from the stack pointer, on either side: 0xFFFF
    // below counts and 0x10000 does not. SI_USER marks a signal sent by a process, so its address
    // says nothing, even when it equals the stack pointer.
    const struct {
        int signalCode;
        uint64_t faultAddress;
        uint32_t expected;
    } cases[] = {
        {SEGV_MAPERR, stack - 8, 0xC00000FD},
        {SEGV_ACCERR, stack - 8, 0xC00000FD},
        {SEGV_MAPERR, stack + 0x1000, 0xC00000FD},
        {SEGV_MAPERR, stack - 0xFFFF, 0xC00000FD},
        {SEGV_MAPERR, stack - 0x10000, 0xC0000005},
        {SEGV_MAPERR, stack + 0x10000, 0xC0000005},
        {SEGV_MAPERR, 0, 0xC0000005},
        {SI_USER, stack, 0xC0000005},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CrashSignals::exceptionCode(SIGSEGV, c.signalCode, c.faultAddress, stack),
                  c.expected)
            << std::hex << c.faultAddress;
    }
}

void ignoreCrash(const CrashEvent&, void*) {}

TEST(CrashSignals, CodesOfTheirOwnHaveTheSignalsDescription) {
    CrashSignals signals;
    ASSERT_EQ(signals.install(ignoreCrash, nullptr), 0);
    EXPECT_STREQ(CrashSignals::codeMessage(0xE0000006), ::strsignal(SIGABRT));
    EXPECT_STREQ(CrashSignals::codeMessage(0xE0000008), ::strsignal(SIGFPE));
    EXPECT_EQ(CrashSignals::codeMessage(0xE0000001), nullptr) << "SIGHUP is not caught";
    EXPECT_EQ(CrashSignals::codeMessage(0xC0000005), nullptr);
    // The low byte is 6 as for SIGABRT, but a higher bit is set too, so the code must be refused
    // and not masked down to a signal number.
    EXPECT_EQ(CrashSignals::codeMessage(0xE0000106), nullptr);

    CrashSignals second;
    EXPECT_EQ(second.install(ignoreCrash, nullptr), EBUSY);
    signals.uninstall();
    // The object whose install failed can be used again once the handlers are free.
    EXPECT_EQ(second.install(ignoreCrash, nullptr), 0);
}

}  // namespace
}  // namespace platform
