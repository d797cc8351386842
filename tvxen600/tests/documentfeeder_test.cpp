// The second thread of the add action: order, failures and an early end.
#include "tvxen600/index/documentfeeder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using tvxengine::detail::DocumentFeeder;
using tvxengine::detail::PreparedFile;

// The number goes into both the record and the document, so a result that mixes the parts of two
// files is noticed.
PreparedFile named(size_t i) {
    PreparedFile file;
    file.read = true;
    file.record.name = "file" + std::to_string(i);
    file.document.set_data(file.record.name);
    return file;
}

TEST(DocumentFeederTest, ResultsComeInOrderWhateverTheLookAhead) {
    // The values cover no look-ahead at all, small ones and one larger than the 50 items.
    for (const size_t ahead : {size_t{0}, size_t{1}, size_t{3}, size_t{100}}) {
        DocumentFeeder feeder(50, named, ahead);
        for (size_t i = 0; i < 50; ++i) {
            const PreparedFile file = feeder.Next();
            EXPECT_EQ(file.record.name, "file" + std::to_string(i)) << "ahead " << ahead;
            EXPECT_EQ(file.document.get_data(), file.record.name);
        }
    }
}

TEST(DocumentFeederTest, NeverPreparesMoreThanTheLookAheadBeforeItIsTaken) {
    // Atomic because the feeder's thread counts while the test reads. It is declared before the
    // feeder so that it is destroyed after it, as the callback holds a reference to it.
    std::atomic<size_t> prepared{0};
    DocumentFeeder feeder(
        20,
        [&](size_t i) {
            ++prepared;
            return named(i);
        },
        4);
    // Waits for the thread to reach `count`, then gives it time to go past it if it would.
    const auto settle = [&](size_t count) {
        // The number of rounds is bounded, so a feeder that stops too soon fails the check instead
        // of hanging the test.
        for (int i = 0; i < 5000 && prepared.load() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return prepared.load();
    };
    // Nothing is taken yet, so the thread stops at the look-ahead of 4. Taking one item frees one
    // place, and the total becomes 5.
    EXPECT_EQ(settle(4), 4u);
    feeder.Next();
    EXPECT_EQ(settle(5), 5u);
}

TEST(DocumentFeederTest, AFailureIsThrownWhenItsItemIsTaken) {
    // The look-ahead of 8 exceeds the 5 items, so the failure of item 2 can happen long before the
    // third Next() throws it. The failed item counts as taken, and the next call gives file3.
    DocumentFeeder feeder(
        5,
        [](size_t i) {
            if (i == 2) {
                throw std::runtime_error("broken file");
            }
            return named(i);
        },
        8);
    EXPECT_EQ(feeder.Next().record.name, "file0");
    EXPECT_EQ(feeder.Next().record.name, "file1");
    EXPECT_THROW(feeder.Next(), std::runtime_error);
    EXPECT_EQ(feeder.Next().record.name, "file3");
}

TEST(DocumentFeederTest, EndingEarlyStopsTheThread) {
    std::atomic<size_t> prepared{0};
    {
        DocumentFeeder feeder(
            1000,
            [&](size_t i) {
                ++prepared;
                return named(i);
            },
            2);
        feeder.Next();
    }  // the destructor returns without preparing the rest
    // One item taken plus two ahead makes 3; the bound of 4 leaves room for one more in work when
    // the feeder ends.
    EXPECT_LE(prepared.load(), 4u);
    DocumentFeeder empty(0, named, 8);  // nothing to prepare: ends at once
}

}  // namespace
