#include "platform/runloop/ManualRunLoop.h"
#include "platform/runloop/WriteRetry.h"

#include <gtest/gtest.h>

#include <vector>

namespace write_retry_test {

using namespace orvane::platform;

// A write that keeps failing is tried again soon, then ever less often, never more than the
// longest delay apart; the attempt that goes through ends the attempts, and a later failure
// starts soon again. Failures said again meanwhile, from inside an attempt too, add no attempt.
TEST(WriteRetry, TriesSoonThenLessOftenUntilTheWriteGoesThrough) {
    ManualRunLoop loop;
    const double start = loop.clock().monotonic();
    std::vector<double> attempts;
    bool writable = false;
    WriteRetry* self = nullptr;
    WriteRetry retry(loop, [&] {
        attempts.push_back(loop.clock().monotonic() - start);
        self->schedule();  // the write failed again, and says so
        return writable;
    });
    self = &retry;

    retry.schedule();
    retry.schedule();
    loop.advance(45);
    EXPECT_EQ(attempts, (std::vector<double>{1, 3, 7, 15, 25, 35, 45}));
    EXPECT_TRUE(retry.isScheduled());

    writable = true;
    loop.advance(10);
    EXPECT_EQ(attempts.size(), 8u);
    EXPECT_FALSE(retry.isScheduled());
    loop.advance(60);
    EXPECT_EQ(attempts.size(), 8u) << "nothing is tried once written";

    writable = false;
    retry.schedule();
    loop.advance(1);
    EXPECT_EQ(attempts.size(), 9u) << "a new failure is tried again soon";
    retry.cancel();
    loop.advance(60);
    EXPECT_EQ(attempts.size(), 9u);
}

} // namespace write_retry_test
