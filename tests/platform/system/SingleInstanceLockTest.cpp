#include "platform/system/SingleInstanceLock.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using orvane::platform::system::SingleInstanceLock;

TEST(SingleInstanceLock, OneHolderAtATimeAndFreedWhenDropped) {
    orvane::testing::TempDirectory temp;
    auto first = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_EQ(first.result, SingleInstanceLock::Result::acquired);
    EXPECT_EQ(first.lock->path(), temp.path() / "Kestrune.lock");

    auto second = SingleInstanceLock::acquire("Kestrune", temp.path());
    EXPECT_EQ(second.result, SingleInstanceLock::Result::heldByAnother);
    EXPECT_FALSE(second.lock);

    first.lock.reset();
    EXPECT_EQ(SingleInstanceLock::acquire("Kestrune", temp.path()).result, SingleInstanceLock::Result::acquired);
}

TEST(SingleInstanceLock, RefusesNamesThatAreNotPlainFileNamesAndMissingFolders) {
    orvane::testing::TempDirectory temp;
    for (std::string name : {"", "../escape", "a/b", ".."}) {
        auto attempt = SingleInstanceLock::acquire(name, temp.path());
        EXPECT_EQ(attempt.result, SingleInstanceLock::Result::failed) << name;
        EXPECT_FALSE(attempt.error.empty());
    }
    auto missing = SingleInstanceLock::acquire("Kestrune", temp.path() / "absent");
    EXPECT_EQ(missing.result, SingleInstanceLock::Result::failed);
    EXPECT_NE(missing.error.find("absent"), std::string::npos);
}

TEST(SingleInstanceLock, AWaitingAcquireTakesTheLockOnceTheOtherCopyHasGone) {
    orvane::testing::TempDirectory temp;
    auto hung = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_EQ(hung.result, SingleInstanceLock::Result::acquired);
    double slept = 0;
    auto waiting = SingleInstanceLock::acquire("Kestrune", temp.path(), 5, [&](double seconds) {
        slept += seconds;
        if (slept > 1.25) hung.lock.reset();  // the hung copy finishes exiting
    });
    EXPECT_EQ(waiting.result, SingleInstanceLock::Result::acquired);
    EXPECT_NEAR(slept, 1.3, 1e-9);
}

TEST(SingleInstanceLock, AWaitingAcquireGivesUpAfterItsPatience) {
    orvane::testing::TempDirectory temp;
    auto other = SingleInstanceLock::acquire("Kestrune", temp.path());
    ASSERT_EQ(other.result, SingleInstanceLock::Result::acquired);
    int pauses = 0;
    auto waiting = SingleInstanceLock::acquire("Kestrune", temp.path(), 5, [&](double seconds) {
        EXPECT_DOUBLE_EQ(seconds, 0.1);
        ++pauses;
    });
    EXPECT_EQ(waiting.result, SingleInstanceLock::Result::heldByAnother);
    EXPECT_EQ(pauses, 50);
    // Without patience it answers at once, as the plain acquire does.
    pauses = 0;
    EXPECT_EQ(SingleInstanceLock::acquire("Kestrune", temp.path(), 0, [&](double) { ++pauses; }).result,
              SingleInstanceLock::Result::heldByAnother);
    EXPECT_EQ(pauses, 0);
}
