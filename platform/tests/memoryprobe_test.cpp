/*
 * Checks that MemoryProbe reads memory that may be unreadable and reports failure where a plain
 * access would crash. The fixture maps two adjacent pages and blocks the second, so the boundary
 * between readable and unreadable bytes is known exactly. One probe serves all reads of the test,
 * failed ones included.
 */
#include "platform/memoryprobe.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

// One readable page followed by one that cannot be read.
class MemoryProbeTest : public testing::Test {
protected:
    void SetUp() override {
        page_ = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        // Both pages come from one mapping, which guarantees that the blocked page directly
        // follows the readable one.
        void* memory =
            ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory, MAP_FAILED);
        memory_ = static_cast<unsigned char*>(memory);
        // Neighbouring bytes differ, so a read that starts a few bytes off does not compare equal.
        for (size_t i = 0; i < page_; ++i)
            memory_[i] = static_cast<unsigned char>(i * 7);
        ASSERT_EQ(::mprotect(memory_ + page_, page_, PROT_NONE), 0);
    }
    void TearDown() override { ::munmap(memory_, 2 * page_); }

    uint64_t at(size_t offset) const { return reinterpret_cast<uint64_t>(memory_ + offset); }

    unsigned char* memory_ = nullptr;
    size_t page_ = 0;
};

TEST_F(MemoryProbeTest, ReadsOnlyWhatIsWhollyReadable) {
    // A read succeeds only as a whole: 16 bytes starting 8 before the boundary fail, although the
    // first 8 could be read.
    const struct {
        const char* name;
        size_t offset;
        size_t size;
        bool readable;
    } cases[] = {
        {"start of the page", 0, 16, true},
        {"last bytes of the page", page_ - 16, 16, true},
        {"a whole page", 0, page_, true},
        {"across into the unreadable page", page_ - 8, 16, false},
        {"inside the unreadable page", page_ + 64, 8, false},
        {"more than a page", 0, page_ + 1, false},
    };
    MemoryProbe probe;
    // Every read follows a failed one, so a failure must leave the probe usable.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The filler keeps an untouched buffer from passing as a good read. After a failure
            // the contents are not checked, so callers should not rely on them.
            std::vector<unsigned char> out(c.size, 0xEE);
            EXPECT_EQ(probe.read(at(c.offset), out.data(), c.size), c.readable);
            if (c.readable) {
                EXPECT_EQ(std::memcmp(out.data(), memory_ + c.offset, c.size), 0);
            }
        }
    }
    uint64_t word = 0;
    // Addresses 0 and 8 lie in the lowest page, which is normally unmapped; the good read after
    // them shows that the probe still works.
    EXPECT_FALSE(probe.read(0, &word, sizeof word));
    EXPECT_FALSE(probe.read(8, &word, sizeof word));
    EXPECT_TRUE(probe.read(at(8), &word, sizeof word));
    EXPECT_EQ(std::memcmp(&word, memory_ + 8, sizeof word), 0);
}

}  // namespace
}  // namespace platform
