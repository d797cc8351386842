#include "platform/crashsignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

namespace platform {
namespace {

TEST(CrashSignals, ExceptionCodeOfSignal) {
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
        EXPECT_EQ(CrashSignals::exceptionCode(c.signalNumber, c.signalCode), c.expected)
            << c.signalNumber << " " << c.signalCode;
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
    EXPECT_EQ(CrashSignals::codeMessage(0xE0000106), nullptr);

    CrashSignals second;
    EXPECT_EQ(second.install(ignoreCrash, nullptr), EBUSY);
    signals.uninstall();
    EXPECT_EQ(second.install(ignoreCrash, nullptr), 0);
}

}  // namespace
}  // namespace platform
