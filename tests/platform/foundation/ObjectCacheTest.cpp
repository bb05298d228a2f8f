/*
 * Checks a cache bounded by total cost and, if given, by number of entries. Storing an entry can
 * push out older ones, and reading one makes it recent again. The cost must follow every
 * replacement, removal and emptying tested here, since evictions depend on it.
 */
#include "platform/foundation/ObjectCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using orvane::platform::ObjectCache;

TEST(ObjectCache, TheLeastRecentlyUsedGoFirstWhenTheCostIsExceeded) {
    ObjectCache<int> cache("test", 100);
    cache.setObject("a", 1, 40);
    cache.setObject("b", 2, 40);
    EXPECT_EQ(cache.object("a"), 1);  // a is now the most recently used
    // The third entry would bring the cost to 120, over 100. Without the read of a just before, a
    // would go instead of b.
    cache.setObject("c", 3, 40);
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_TRUE(cache.contains("c"));
    EXPECT_EQ(cache.totalCost(), 80u);
    EXPECT_EQ(cache.object("b"), 0);  // a miss is a default value
}

TEST(ObjectCache, ACountLimitBoundsTheEntriesWhateverTheirCost) {
    ObjectCache<int> cache("test", 1000, 2);
    for (int i = 0; i < 5; ++i) cache.setObject(std::to_string(i), i, 1);
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_TRUE(cache.contains("3"));
    EXPECT_TRUE(cache.contains("4"));
}

TEST(ObjectCache, ReplacingRemovingAndEmptyingKeepTheCostTrue) {
    ObjectCache<int> cache("test", 100);
    cache.setObject("a", 1, 30);
    cache.setObject("a", 2, 50);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.totalCost(), 50u);
    // An entry too large for the whole cache stays alone until the next one arrives.
    cache.setObject("huge", 3, std::numeric_limits<std::uint64_t>::max());
    // Added to the 50 already held, this cost would wrap round to 49 in 64 bits and seem to fit,
    // leaving two entries.
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(cache.contains("huge"));
    cache.removeObject("huge");
    EXPECT_EQ(cache.totalCost(), 0u);
    cache.setObject("b", 4, 10);
    cache.removeAllObjects();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.totalCost(), 0u);
}
