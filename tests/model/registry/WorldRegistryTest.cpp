/*
 * Pins the contents of the shared world table and the rules around it: exact id lookup,
 * order-sensitive equality, the invariant on the default world, and the fallback for blank ids.
 * Tests that need a different table edit a copy, so the shared one stays as it is.
 */
#include "model/registry/WorldRegistry.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(WorldRegistry, SharedTable) {
    const WorldRegistry& r = WorldRegistry::shared();
    EXPECT_EQ(r.defaultWorldID, "tannewyk");
    ASSERT_EQ(r.definitions.size(), 1u);
    const WorldDefinition* d = r.definition("tannewyk");
    // Ends the test on a failed lookup, as the pointer is dereferenced next.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, (WorldDefinition{"tannewyk", "Tannewyk", "A calm forest shaped by completed focus sessions.", "tree",
                                   WorldAvailability::available, {"Tree", "Trees", "World Archive", "Tree Inspector"}}));
    EXPECT_TRUE(r.satisfiesInvariant());
}

TEST(WorldRegistry, LookupIsExact) {
    const WorldRegistry& r = WorldRegistry::shared();
    for (const char* id : {"Tannewyk", " tannewyk", "tannewyk ", ""}) EXPECT_EQ(r.definition(id), nullptr) << id;
    EXPECT_EQ(r.definition(std::nullopt), nullptr);
}

TEST(WorldRegistry, EqualityInvariantAndAvailabilityStrings) {
    WorldRegistry a = WorldRegistry::shared();
    WorldDefinition other = a.definitions[0];
    other.id = "tidepool";
    other.availability = WorldAvailability::comingSoon;
    a.definitions.push_back(other);
    WorldRegistry b = a;
    std::swap(b.definitions[0], b.definitions[1]);
    // Both hold the same two worlds in a different order, so order counts in equality.
    EXPECT_NE(a, b);
    b.defaultWorldID = "tidepool";
    EXPECT_FALSE(b.satisfiesInvariant());   // the default must be available
    // An empty registry has no world its default could name.
    EXPECT_FALSE(WorldRegistry{}.satisfiesInvariant());

    for (auto v : {WorldAvailability::available, WorldAvailability::comingSoon, WorldAvailability::unavailable})
        EXPECT_EQ(worldAvailabilityFromString(toString(v)), v);
    EXPECT_EQ(worldAvailabilityFromString("Available"), std::nullopt);
}

TEST(WorldRegistry, BlankWorldIDsBecomeTheDefault) {
    EXPECT_EQ(worldIDOrDefault(""), "tannewyk");
    EXPECT_EQ(worldIDOrDefault(" \n\t"), "tannewyk");
    // The id is trimmed but not looked up: meadow is not in the shared table and still comes back.
    EXPECT_EQ(worldIDOrDefault("  meadow "), "meadow");
}
