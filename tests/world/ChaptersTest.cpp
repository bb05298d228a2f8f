/*
 * Checks how a world's objects, kept as one list, split into forests of 500 by planting order, and
 * how each object is matched to a tree slot. An object's number gives its forest (number / 500),
 * the forest gives one of four templates in rotation, and the remainder gives the object's
 * position. Slot assignment and the choice of a slot for a new tree both build on that split. The
 * helpers make planting order equal to vector index, so a test can pass objects in shuffled and
 * still name the expected one by number.
 */
#include "world/layout/ForestLayoutCatalog.h"
#include "world/layout/WorldProgressSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace chapters_test {

using namespace orvane;
using Catalog = ForestLayoutCatalog;

namespace {

const ForestLayoutTemplate& layout(std::size_t k) { return Catalog::templates()[k]; }

// Objects planted one second apart, numbered by their planting order.
std::vector<WorldObject> plantedObjects(std::size_t count) {
    // The ids are random, so the distinct times alone decide the order: element i is the one
    // planted at position i.
    std::vector<WorldObject> objects(count);
    for (std::size_t i = 0; i < count; ++i) {
        objects[i].id = UUID::random();
        objects[i].createdAt = Date(static_cast<double>(i));
    }
    return objects;
}

std::vector<WorldObject> shuffled(std::vector<WorldObject> objects) {
    // The fixed seed makes a failure repeatable, and the by-value parameter leaves the caller's
    // vector in planting order for the expectations.
    std::mt19937 random(7);
    std::shuffle(objects.begin(), objects.end(), random);
    return objects;
}

// Layouts hold spawn points while the catalog answers with placement slots, so expectations are
// converted before comparing.
WorldPlacementSlot slotOf(const ForestSpawnPoint& slot) { return {slot.id, slot.x, slot.y, slot.treeWidthScale}; }

} // namespace

TEST(ForestChapters, ForestIndexAndFirstObject) {
    // 499 / 500 is 0 and 500 / 500 is 1, so the 500th object closes a forest. Negative counts
    // clamp to forest 0.
    for (auto [n, forest] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {0, 0}, {499, 0}, {500, 1}, {1999, 3}, {2000, 4}, {-7, 0}, {INT64_MAX, INT64_MAX / 500}})
        EXPECT_EQ(Catalog::forestIndex(n), forest) << n;
    // The way back, forest × 500, saturates at INT64_MAX instead of overflowing.
    for (auto [forest, first] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {0, 0}, {1, 500}, {4, 2000}, {5, 2500}, {-1, 0}, {INT64_MAX, INT64_MAX}})
        EXPECT_EQ(Catalog::startElementCount(forest), first) << forest;
}

TEST(ForestChapters, PlantingOrderBreaksTiesByIdText) {
    std::vector<WorldObject> objects(4);
    objects[0].id = UUID::fromString("A0000000-0000-0000-0000-000000000000");
    objects[1].id = UUID::fromString("00000000-0000-0000-0000-00000000000F");
    objects[2].id = UUID::fromString("A0000000-0000-0000-0000-000000000000");
    // Objects 0 and 2 share date and id, so this text alone tells them apart. The whole-object
    // comparisons below therefore require the sort to keep their input order.
    objects[2].placementId = "second copy";
    objects[3].id = UUID::fromString("FFFFFFFF-0000-0000-0000-000000000000");
    objects[3].createdAt = Date(-1);
    // NaN compares false with every number, so a plain less-than on dates would not give the sort
    // a valid ordering.
    objects[1].createdAt = Date(std::nan("")); // a damaged record goes last
    auto sorted = Catalog::sortedObjects(objects);
    EXPECT_EQ(sorted[0].id, objects[3].id);
    EXPECT_EQ(sorted[1], objects[0]);
    EXPECT_EQ(sorted[2], objects[2]);
    EXPECT_EQ(sorted[3].id, objects[1].id);

    objects[1].createdAt = Date(0);
    EXPECT_EQ(Catalog::sortedObjects(objects)[1].id, objects[1].id); // "0…" before "A…"
}

TEST(ForestChapters, CurrentForest) {
    auto empty = Catalog::currentSlice({});
    EXPECT_EQ(empty.index, 0);
    EXPECT_EQ(empty.layout.id, "woodland-clearing");
    EXPECT_TRUE(empty.objects.empty());

    // Exactly 500 objects finish forest 0, so the current forest is the next one, still empty.
    auto full = Catalog::currentSlice(plantedObjects(500));
    EXPECT_EQ(full.index, 1);
    EXPECT_EQ(full.layout.id, "winding-path");
    EXPECT_TRUE(full.objects.empty());

    // 730 = 500 + 230, so the slice holds objects 500 to 729, sorted although the input is
    // shuffled. The summary counts forests from one, hence 2 for index 1.
    auto objects = plantedObjects(730);
    auto slice = Catalog::currentSlice(shuffled(objects));
    EXPECT_EQ(slice.index, 1);
    EXPECT_EQ(slice.layout, layout(1));
    ASSERT_EQ(slice.objects.size(), 230u);
    EXPECT_EQ(slice.objects.front(), objects[500]);
    EXPECT_EQ(slice.objects.back(), objects[729]);
    EXPECT_EQ(WorldProgressSummary::of(slice), (WorldProgressSummary{2, 230, 500}));

    // 2001 objects reach forest 4, and 4 % 4 = 0 brings the first template round again.
    EXPECT_EQ(Catalog::currentSlice(plantedObjects(2001)).layout.id, "woodland-clearing");
}

TEST(ForestChapters, ProgressFromTheCountAloneMatchesTheSlice) {
    for (std::size_t n : {0, 1, 499, 500, 501, 999, 1000, 1999, 2000, 2001, 2730}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Catalog::currentProgress(static_cast<std::int64_t>(n)), WorldProgressSummary::of(Catalog::currentSlice(plantedObjects(n))));
    }
    EXPECT_EQ(Catalog::currentProgress(-4), (WorldProgressSummary{1, 0, 500}));
}

TEST(ForestChapters, SlotOfAnObjectNumber) {
    EXPECT_EQ(Catalog::placementSlot(0, std::nullopt), slotOf(layout(0).treeSlots[0]));
    EXPECT_EQ(Catalog::placementSlot(-3, std::nullopt), slotOf(layout(0).treeSlots[0]));
    EXPECT_EQ(Catalog::placementSlot(500, std::nullopt), slotOf(layout(1).treeSlots[0]));
    // 2001 = 4 × 500 + 1: the first template again, second slot.
    EXPECT_EQ(Catalog::placementSlot(2001, std::nullopt), slotOf(layout(0).treeSlots[1]));
    // 1503 is position 3 of forest 3. A known layout id swaps the template but keeps the position;
    // an unknown id falls back to the forest's own template.
    EXPECT_EQ(Catalog::placementSlot(1503, "twin-groves"), slotOf(layout(2).treeSlots[3]));
    EXPECT_EQ(Catalog::placementSlot(1503, "no-such-layout"), slotOf(layout(3).treeSlots[3]));
}

TEST(ForestChapters, SlotAssignment) {
    const auto& slots = layout(0).treeSlots;
    auto objects = plantedObjects(6);
    objects[0].placementId = slots[40].id;       // kept wherever it is
    objects[1].placementId = layout(1).treeSlots[1].id; // another layout's: as if none
    objects[3].placementId = slots[40].id;       // taken earlier: its own position, 3, is free
    objects[4].placementId = slots[40].id;
    objects[2].placementId = slots[4].id;        // so object 4's own slot is taken: first free
    // Of the three objects claiming slot 40, the earliest planted keeps it. Object 4 finds slot 4
    // held by object 2 and takes slot 0, which object 0 left free.
    auto assigned = Catalog::placementAssignments(shuffled(objects), slots);
    // Size comes first because operator[] below would insert an entry for a missing id.
    ASSERT_EQ(assigned.size(), 6u);
    EXPECT_EQ(assigned[objects[0].id], slots[40].id);
    EXPECT_EQ(assigned[objects[1].id], slots[1].id);
    EXPECT_EQ(assigned[objects[2].id], slots[4].id);
    EXPECT_EQ(assigned[objects[3].id], slots[3].id);
    EXPECT_EQ(assigned[objects[4].id], slots[0].id);
    EXPECT_EQ(assigned[objects[5].id], slots[5].id);

    EXPECT_TRUE(Catalog::placementAssignments(objects, {}).empty());

    // With 501 objects for 500 slots, the last one gets none and has no entry in the result.
    auto crowd = plantedObjects(501);
    crowd[0].placementId = slots[499].id;
    auto all = Catalog::placementAssignments(crowd, slots);
    EXPECT_EQ(all.size(), 500u);
    EXPECT_FALSE(all.count(crowd[500].id));
    EXPECT_EQ(all[crowd[499].id], slots[0].id); // its own slot is taken: the first free one
}

TEST(ForestChapters, NewTreeSlot) {
    UUID nil;
    // The hash of seed and layout id picks among the free slots: remainder 2 lands on slot 2 of an
    // empty forest.
    EXPECT_EQ(Catalog::placementSeedHash(nil, "woodland-clearing") % 100, 2u);
    EXPECT_EQ(Catalog::nextPlacementSlot({}, nil, std::nullopt), slotOf(layout(0).treeSlots[2]));
    EXPECT_EQ(Catalog::nextPlacementSlot({}, nil, "no-such-layout"), slotOf(layout(0).treeSlots[2]));

    // A nearly full second forest: its 450 objects stand on every slot but the 50 with numbers
    // ending in 3, which are the candidates in slot order.
    auto objects = plantedObjects(950);
    const auto& slots = layout(1).treeSlots;
    std::vector<const ForestSpawnPoint*> free;
    // k starts at 500 because the first 500 objects fill the finished forest, and it advances just
    // for slots that get a tree, ending after object 949.
    for (std::size_t s = 0, k = 500; s < 500; ++s) {
        if (s % 10 == 3) free.push_back(&slots[s]);
        else objects[k++].placementId = slots[s].id;
    }
    UUID seed = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    auto expected = slotOf(*free[Catalog::placementSeedHash(seed, "winding-path") % 50]);
    EXPECT_EQ(Catalog::nextPlacementSlot(shuffled(objects), seed, std::nullopt), expected);
    EXPECT_EQ(Catalog::nextPlacementSlot(objects, seed, std::nullopt), expected);

    // Against another known layout the forest's objects count by position; the hash uses its id.
    auto preview = Catalog::nextPlacementSlot(objects, seed, "twin-groves");
    // The objects' slot ids are unknown to this layout, so they take positions 0 to 449 and the
    // free slots start at 450.
    EXPECT_EQ(preview, slotOf(layout(2).treeSlots[450 + Catalog::placementSeedHash(seed, "twin-groves") % 50]));
}

// Another world's trees, mixed in and standing on slots still free in this world's forest, change
// nothing once the world is named.
TEST(ForestChapters, ANamedWorldCountsOnlyItsOwnTrees) {
    auto ours = plantedObjects(520); // twenty into the second forest
    for (auto& o : ours) o.worldID = "tannewyk";
    auto theirs = plantedObjects(40);
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        theirs[i].worldID = "elsewhere";
        // The half second slips these trees between ours without ties, so counting them would
        // shift the positions of our later trees.
        theirs[i].createdAt = Date(505.5 + static_cast<double>(i));
        theirs[i].placementId = layout(1).treeSlots[i].id;
    }
    auto mixed = ours;
    mixed.insert(mixed.end(), theirs.begin(), theirs.end());
    mixed = shuffled(mixed);
    UUID seed = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    EXPECT_EQ(Catalog::currentSlice(mixed, "tannewyk"), Catalog::currentSlice(ours));
    EXPECT_EQ(Catalog::nextPlacementSlot(mixed, seed, std::nullopt, "tannewyk"), Catalog::nextPlacementSlot(ours, seed, std::nullopt));
    EXPECT_EQ(Catalog::nextPlacementSlot(mixed, seed, "twin-groves", "tannewyk"), Catalog::nextPlacementSlot(ours, seed, "twin-groves"));
    // 520 + 40 = 560 objects, 60 past the first forest.
    EXPECT_EQ(Catalog::currentSlice(mixed).objects.size(), 60u); // unnamed, every tree counts
}

} // namespace chapters_test
