/*
 * Compares the crash report writer's output byte for byte with expected text. The fixture gives a
 * test its own folder and a loaded module table. Its report() opens a file, hands a DCrashReport
 * on that descriptor to a callback, finishes and closes it, and returns the bytes. walk() builds
 * on report() and parses the printed call stack back into pairs of code address and frame. The
 * stack tests lay out chains of saved frame pointers and return addresses in memory they own, so
 * the walk reads real pointers.
 */
#include "common/dcrashreport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/signalsafeio.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// Each test writes a report into a file of its own and reads it back.
class DCrashReportTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X's, so the pattern must be a writable array
        // and is copied into folder_ only after the call.
        char pattern[] = "/tmp/dcrashreport_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        modules_.load();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Runs `write` on a fresh report and returns the file's text.
    template <typename Write>
    std::string report(Write write) {
        fs::path path = folder_ / "report.txt";
        // Some tests call report() in a loop. Removing the previous file lets each call start on a
        // name that does not exist.
        fs::remove(path);
        int fd = platform::openCrashReportFile(path.c_str());
        EXPECT_GE(fd, 0);
        DCrashReport text(fd, modules_);
        write(text);
        // The order matters: the report is finished while its descriptor is open, and the file is
        // read only after both steps.
        EXPECT_TRUE(text.finish());
        platform::closeSignalSafe(fd);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The (code address, frame) pairs of the call stack walked from `rip` and `rbp`.
    std::vector<std::pair<uint64_t, uint64_t>> walk(uint64_t rip, uint64_t rbp) {
        platform::CrashRegisters registers = {};
        registers.rip = rip;
        registers.rbp = rbp;
        platform::MemoryProbe probe;
        std::string text = report([&](DCrashReport& w) { w.writeCallStack(registers, probe); });
        const std::string heading =
            "\r\nCall stack:\r\nAddress   Frame     Logical addr  Module\r\n";
        EXPECT_EQ(text.substr(0, heading.size()), heading);
        std::vector<std::pair<uint64_t, uint64_t>> lines;
        // Takes one line per round and steps over its two-byte CRLF. A report shorter than the
        // heading gives no rounds, because find() past the end returns npos.
        for (size_t start = heading.size(), end;
             (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string line = text.substr(start, end - start);
            unsigned long address = 0, frame = 0;
            char tail[32] = {};
            // Three fields are needed, so the empty line that closes the list fails the scan and
            // ends the loop. The set in the last field admits spaces, which keeps the trailing
            // blank in `tail`.
            if (std::sscanf(line.c_str(), "%16lX  %16lX  %31[^\n]", &address, &frame, tail) != 3) {
                EXPECT_EQ(line, "") << "only the last line is empty";
                EXPECT_EQ(end + 2, text.size());
                break;
            }
            EXPECT_EQ(line.size(), 16u + 2 + 16 + 2 + 14) << line;
            EXPECT_STREQ(tail, "0000:00000000 ") << "no module holds these addresses";
            lines.emplace_back(address, frame);
        }
        return lines;
    }

    fs::path folder_;
    platform::ElfModuleTable modules_;
};

TEST_F(DCrashReportTest, Header) {
    // std::tm counts months from 0 and years from 1900, so 6 and 107 mean July 2007 and 230 means
    // 2130. The second case shows that a one-digit day is padded with a blank.
    const struct {
        std::tm time;
        const char* line;
    } cases[] = {
        {{7, 3, 14, 21, 6, 107, 6, 0, 0, 0, nullptr}, " Log started at: Sat Jul 21 14:03:07 2007"},
        {{59, 59, 23, 1, 0, 100, 6, 0, 0, 0, nullptr}, " Log started at: Sat Jan  1 23:59:59 2000"},
        {{0, 0, 0, 31, 11, 230, 0, 0, 0, 0, nullptr}, " Log started at: Sun Dec 31 00:00:00 2130"},
    };
    for (const auto& c : cases) {
        std::string text =
            report([&](DCrashReport& r) { r.writeHeader(c.time, "help@example.org"); });
        EXPECT_EQ(text, "\r\n" + std::string(58, '=') +
                            "\r\nTolvenix Error Log\r\n\r\n"
                            "Please send this file to Tolvenix Corp. (help@example.org)\r\n"
                            "Build version: 7467 Jul 21 2007\r\n" +
                            c.line + "\r\n\r\n\r\n\r\n");
    }
}

TEST_F(DCrashReportTest, ExceptionAndRegisterLines) {
    platform::CrashEvent event = {};
    event.exceptionCode = 0xC0000094;
    platform::CrashRegisters& r = event.registers;
    // The pointers stand in the order in which the report prints the registers. Giving each its
    // index makes a swapped or skipped register visible: R14 is entry 12 and must print as C. RAX
    // and R15 are then overwritten with values that use all 16 digits.
    uint64_t* general[] = {&r.rax, &r.rbx, &r.rcx, &r.rdx, &r.rsi, &r.rdi, &r.r8,
                           &r.r9,  &r.r10, &r.r11, &r.r12, &r.r13, &r.r14, &r.r15};
    for (int i = 0; i < 14; ++i)
        *general[i] = static_cast<uint64_t>(i);
    r.rax = 0x0123456789ABCDEF;
    r.r15 = 0xFEDCBA9876543210;
    // An address in no module: the fault line must show zeros for section and offset and end in a
    // blank where the module's name would follow.
    r.rip = 0xFFFFFFFFFFFFFFFF;
    r.rsp = 0x1000;
    r.rbp = 0x7FFC0000;
    r.cs = 0x33;
    r.ss = 0x2B;
    r.fs = 0x5;
    r.gs = 0x12;
    r.flags = 0x10246;
    std::string text = report([&](DCrashReport& w) {
        w.writeException(event);
        w.writeRegisters(r);
    });
    EXPECT_EQ(text,
              "Exception code: C0000094 INT_DIVIDE_BY_ZERO\r\n"
              "Fault address:  FFFFFFFFFFFFFFFF 00:00000000 \r\n"
              "\r\nRegisters:\r\n"
              "RAX:0123456789ABCDEF\r\nRBX:0000000000000001\r\nRCX:0000000000000002\r\n"
              "RDX:0000000000000003\r\nRSI:0000000000000004\r\nRDI:0000000000000005\r\n"
              "R8:0000000000000006\r\nR9:0000000000000007\r\nR10:0000000000000008\r\n"
              "R11:0000000000000009\r\nR12:000000000000000A\r\nR13:000000000000000B\r\n"
              "R14:000000000000000C\r\nR15:FEDCBA9876543210\r\n"
              "CS:RIP:0033:FFFFFFFFFFFFFFFF\r\n"
              "SS:RSP:002B:0000000000001000  RBP:000000007FFC0000\r\n"
              "DS:0000  ES:0000  FS:0005  GS:0012\r\n"
              "Flags:00010246\r\n"
              "\r\n");
}

TEST_F(DCrashReportTest, ExceptionNames) {
    // The last three codes have no name and must give an empty string. EXPECT_STREQ tells a null
    // pointer from "", so null would fail here.
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x80000001, "GUARD_PAGE"},
        {0x80000002, "DATATYPE_MISALIGNMENT"},
        {0xC0000005, "ACCESS_VIOLATION"},
        {0xC000001D, "ILLEGAL_INSTRUCTION"},
        {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
        {0xC0000094, "INT_DIVIDE_BY_ZERO"},
        {0xC0000096, "PRIV_INSTRUCTION"},
        {0xC00000FD, "STACK_OVERFLOW"},
        {0xC0000007, ""},
        {0x00000000, ""},
        {0xE06D7363, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DCrashReport::exceptionName(c.code), c.name) << std::hex << c.code;
}

// A fake stack of frames in a page followed by an unreadable one; each frame holds the
// caller's frame and the return address. The last frame's link decides where the walk ends.
TEST_F(DCrashReportTest, CallStackFollowsFramesUntilTheChainBreaks) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* memory =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    // Reading the second page would now raise SIGSEGV, so a walk that followed a link into it
    // without probing would kill the test.
    ASSERT_EQ(::mprotect(static_cast<char*>(memory) + page, page, PROT_NONE), 0);
    auto* words = static_cast<uint64_t*>(memory);
    const uint64_t base = reinterpret_cast<uint64_t>(memory);
    const uint64_t frames[] = {base + 0x100, base + 0x200, base + 0x300};
    // Offsets are in bytes and the array is in 8-byte words. The frame at 0x100 has its link in
    // word 32, which holds base + 0x200, and its return address 0xA000 in word 33.
    for (int i = 0; i < 3; ++i) {
        words[(frames[i] - base) / 8 + 1] = 0xA000 + i;  // return address
        if (i < 2)
            words[(frames[i] - base) / 8] = frames[i + 1];
    }
    const uint64_t lastLink = (frames[2] - base) / 8;
    using Line = std::pair<uint64_t, uint64_t>;  // code address, frame
    const Line top = {0x1234, frames[0]};
    // The first line pairs the two registers. Each later one pairs the return address stored in a
    // frame with the frame its link leads to, so 0xA000 from frames[0] appears beside frames[1].
    const Line chain[] = {top, {0xA000, frames[1]}, {0xA001, frames[2]}};
    // 0xA002 lies in the last frame and is printed only if that frame's link is accepted. Refused
    // links are zero, misaligned, not above the current frame, or not readable for both words: at
    // page - 8 the link is readable but the return address is not. At page - 16 both words just
    // fit. They are zero there, so the walk ends after that line.
    const struct {
        const char* name;
        uint64_t link;  // the last frame's link to its caller
        std::vector<Line> lines;
    } cases[] = {
        {"end of the chain", 0, {chain[0], chain[1], chain[2]}},
        {"caller not a multiple of 8", frames[2] + 0x104, {chain[0], chain[1], chain[2]}},
        {"caller below the frame", frames[1], {chain[0], chain[1], chain[2]}},
        {"caller equal to the frame", frames[2], {chain[0], chain[1], chain[2]}},
        {"caller unreadable", base + page + 0x100, {chain[0], chain[1], chain[2]}},
        {"caller straddling the readable end", base + page - 8, {chain[0], chain[1], chain[2]}},
        {"caller readable",
         base + page - 16,
         {chain[0], chain[1], chain[2], {0xA002, base + page - 16}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        words[lastLink] = c.link;
        EXPECT_EQ(walk(top.first, top.second), c.lines);
    }
    // The first frame comes from a register and is checked too.
    words[lastLink] = 0;
    // The line for the registers is printed even when the frame cannot be read; only the steps
    // after it depend on the frame.
    EXPECT_EQ(walk(0x1234, base + page), std::vector<Line>{Line(0x1234, base + page)});
    EXPECT_EQ(walk(0x1234, 0), std::vector<Line>{Line(0x1234, 0)});
    EXPECT_EQ(walk(0x1234, frames[1]),
              (std::vector<Line>{{0x1234, frames[1]}, {0xA001, frames[2]}}));
    ::munmap(memory, 2 * page);
}

TEST_F(DCrashReportTest, CallStackStopsAfterMaxFrames) {
    const size_t frames = DCrashReport::kMaxFrames + 10;
    // Zero filling leaves the last frame's link at 0. The chain is longer than the limit, so the
    // limit has to end the walk and not the zero.
    std::vector<uint64_t> words(2 * frames + 2, 0);
    for (size_t i = 0; i + 1 < frames; ++i) {
        words[2 * i] = reinterpret_cast<uint64_t>(&words[2 * i + 2]);
        words[2 * i + 1] = 0xB000 + i;
    }
    std::vector<std::pair<uint64_t, uint64_t>> lines =
        walk(0x1234, reinterpret_cast<uint64_t>(words.data()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(DCrashReport::kMaxFrames));
    EXPECT_EQ(lines.back().first, 0xB000u + DCrashReport::kMaxFrames - 2);
}

}  // namespace
