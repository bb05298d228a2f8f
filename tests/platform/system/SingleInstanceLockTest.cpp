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
