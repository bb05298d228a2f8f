/*
 * Checks how stored trees and timer settings are read back, and how opening a store moves trees
 * from their legacy forest slots to the current ones. The conversion tests change single
 * attributes of a row and compare the whole object that comes out. The upgrade test fills a store,
 * closes it and opens it again, since the move happens on opening. A tree's legacy slot follows
 * from its place in the order of creation, so the dates given to tree() matter there as much as
 * the placement ids.
 */
#include "StoreFixture.h"

#include "model/settings/PomodoroSettings.h"
#include "model/world/WorldObject.h"
#include "persistence/schema/CurrentSchema.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <gtest/gtest.h>

#include <map>

namespace stored_world_test {

using namespace orvane;
using orvane::testing::rowCount;
using orvane::testing::StoreFixture;

namespace {

// Builds a tree whose id ends in n padded to twelve digits, so 250 gives 000000000250; n must not
// be negative, and must differ between trees kept in one store. The buffer holds the 36 characters
// of a UUID and the closing null. The world is left at its default, and the "kept-" placement is a
// marker that shows whether a tree was moved.
WorldObject tree(int n, Date createdAt) {
    WorldObject o;
    char id[37];
    std::snprintf(id, sizeof id, "7E3F0000-0000-4000-8000-%012d", n);
    o.id = UUID::fromString(id);
    o.createdAt = createdAt;
    o.createdFromSessionId = UUID::fromString("7E3F0000-0000-4000-8000-FFFFFFFFFFFF");
    o.placementId = "kept-" + std::to_string(n);
    o.positionX = 0.1;
    o.positionY = 0.2;
    o.growthStage = 5;
    o.plannedDurationSeconds = 1500;
    o.treeSpeciesID = "birch";
    return o;
}

} // namespace

TEST(StoredWorldObjects, EveryObjectReadNamesAKnownWorldAndSpecies) {
    struct Case {
        const char* what;
        std::function<void(PersistentWorldObject&)> stored;
        std::function<void(WorldObject&)> expected;
    };
    // An empty expected change means that the object must equal the untouched tree: a missing,
    // empty or blank world reads as the default one, and a type of "Bush" leaves no trace in the
    // object. A padded world is trimmed, and a species outside the known ones becomes oak.
    std::vector<Case> cases{
        {"no world", [](auto& r) { r.worldID.reset(); }, [](auto&) {}},
        {"empty world", [](auto& r) { r.worldID = ""; }, [](auto&) {}},
        {"blank world", [](auto& r) { r.worldID = " \n "; }, [](auto&) {}},
        {"padded world", [](auto& r) { r.worldID = "  forest "; }, [](auto& o) { o.worldID = "forest"; }},
        {"another type", [](auto& r) { r.typeRawValue = "Bush"; }, [](auto&) {}},
        {"unknown species", [](auto& r) { r.treeSpeciesID = "baobab"; }, [](auto& o) { o.treeSpeciesID = "oak"; }},
        {"ancient oak", [](auto& r) { r.treeSpeciesID = "ancient-oak"; },
         [](auto& o) { o.treeSpeciesID = "ancient-oak"; }},
        {"odd numbers kept",
         [](auto& r) {
             // Reading does not clamp these numbers, unlike the world and the species, which are
             // replaced when they are not usable.
             r.growthStage = -2;
             r.positionX = -0.5;
             r.plannedDurationSeconds = 0;
         },
         [](auto& o) {
             o.growthStage = -2;
             o.positionX = -0.5;
             o.plannedDurationSeconds = 0;
         }},
    };
    for (const auto& c : cases) {
        PersistentWorldObject row(tree(1, Date(10)));
        EXPECT_EQ(row.typeRawValue, "tree");
        c.stored(row);
        WorldObject expected = tree(1, Date(10));
        c.expected(expected);
        EXPECT_EQ(row.worldObject(), expected) << c.what;
    }
}

TEST(StoredTimerSettings, MissingOptionalValuesReadAsDefaultsAndWritesAreSanitised) {
    PersistentPomodoroSettings bare;
    bare.focusMinutes = 500;
    // The expected settings below do not set the two breaks and the interval, so these values have
    // to equal the defaults of PomodoroSettings.
    bare.shortBreakMinutes = 5;
    bare.longBreakMinutes = 15;
    bare.longBreakInterval = 4;
    bare.selectedTreeSpeciesID = "birch";
    PomodoroSettings expected;
    expected.focusMinutes = 500; // the store's load sanitises, not the conversion
    expected.selectedTreeSpeciesID = "birch";
    EXPECT_EQ(bare.pomodoroSettings(), expected);
    // A stored false must be read as false and not be taken for a missing value.
    bare.completionSoundEnabled = false;
    EXPECT_FALSE(bare.pomodoroSettings().completionSoundEnabled);

    PomodoroSettings odd;
    // Building the row sanitises: 0 focus minutes become 1, a chime interval of 7 becomes 0 and a
    // nag interval of 45 seconds becomes 30.
    odd.focusMinutes = 0;
    odd.chimeIntervalMinutes = 7;
    odd.nagAlarmIntervalSeconds = 45;
    odd.autoStartFocus = true;
    PersistentPomodoroSettings row(odd);
    EXPECT_EQ(row.focusMinutes, 1);
    EXPECT_EQ(row.chimeIntervalMinutes, 0);
    EXPECT_EQ(row.nagAlarmIntervalSeconds, 30);
    EXPECT_EQ(row.autoStartFocus, true);

    StoreFixture f;
    auto store = f.open();
    store->mainContext().insert(row);
    store->save();
    // The columns are queried directly because reading through the row would put defaults in place
    // of NULLs and hide them.
    auto db = f.database();
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM PersistentPomodoroSettings WHERE autoStartBreak IS NULL OR "
                            "autoStartFocus IS NULL OR chimeIntervalMinutes IS NULL OR nagAlarmEnabled IS NULL OR "
                            "completionSoundEnabled IS NULL OR nagAlarmRepeatCount IS NULL OR nagAlarmIntervalSeconds IS NULL")
                  .getInt(),
              0);
    EXPECT_EQ(store->fetchRows<PersistentPomodoroSettings>().at(0).pomodoroSettings(), odd.sanitized());
}

TEST(ForestPlacementUpgrade, LegacySlotsRepeatEvery500Trees) {
    const auto& templates = ForestLayoutCatalog::templates();
    // Copies the four fields of a layout's slot into the type legacyPlacementSlot returns, so that
    // slots are compared whole.
    auto slotOf = [&](std::size_t layout, std::size_t n) {
        const auto& s = templates.at(layout).treeSlots.at(n);
        return WorldPlacementSlot{s.id, s.x, s.y, s.treeWidthScale};
    };
    EXPECT_EQ(WorldStore::legacyPlacementSlot(0), slotOf(0, 0));
    EXPECT_EQ(WorldStore::legacyPlacementSlot(-3), slotOf(0, 0));
    EXPECT_EQ(WorldStore::legacyPlacementSlot(199), slotOf(0, 199));
    // The first layout covers places 0 to 199, so place 250 is slot 250 - 200 = 50 of the second.
    // The third begins at 300 and the fourth at 400, which makes 499 its slot 99.
    EXPECT_EQ(WorldStore::legacyPlacementSlot(250), slotOf(1, 50));
    EXPECT_EQ(WorldStore::legacyPlacementSlot(300), slotOf(2, 0));
    EXPECT_EQ(WorldStore::legacyPlacementSlot(499), slotOf(3, 99));
    EXPECT_EQ(WorldStore::legacyPlacementSlot(500), WorldStore::legacyPlacementSlot(0));
}

TEST(ForestPlacementUpgrade, MovesOnlyTreesOnTheirLegacySlotAndOnlyOnce) {
    for (bool onLegacySlot : {true, false}) {
        SCOPED_TRACE(onLegacySlot);
        StoreFixture f;
        // The 250 trees numbered 0 to 249 are older than the last one, so its place in the order,
        // counted from zero, is 250.
        const auto legacy = WorldStore::legacyPlacementSlot(250);
        const auto current = ForestLayoutCatalog::placementSlot(250, std::nullopt);
        // Were both slots the same, a move could not be told from a tree left alone.
        ASSERT_NE(legacy.placementId, current.placementId);
        WorldObject last = tree(250, Date(250));
        std::map<UUID, std::optional<std::string>> inserted;
        {
            // The block closes this store before the same fixture opens another one.
            auto store = f.open();
            for (int n = 0; n < 250; ++n) {
                WorldObject o = tree(n, Date(n));
                PersistentWorldObject row(o);
                // If these two rows were left out of the order, the last tree would have place
                // 248, and its slot would no longer be the legacy one of its place.
                if (n == 0) row.worldID.reset(); // counts as the default world
                if (n == 1) row.worldID = "  ";
                store->mainContext().insert(row);
                inserted[o.id] = o.placementId;
            }
            // Neither counts in the order, nor moves, though each sits on the legacy slot of its place.
            WorldObject elsewhere = tree(900, Date(100.5));
            elsewhere.worldID = "meadow";
            elsewhere.placementId = WorldStore::legacyPlacementSlot(101).placementId;
            store->mainContext().insert(PersistentWorldObject(elsewhere));
            PersistentWorldObject bush(tree(901, Date(100.7)));
            bush.typeRawValue = "bush";
            bush.placementId = WorldStore::legacyPlacementSlot(101).placementId;
            store->mainContext().insert(bush);
            inserted[elsewhere.id] = inserted[bush.id] = elsewhere.placementId;

            // Only this value differs between the two runs: the same tree in the same place moves
            // or stays by its stored placement alone.
            last.placementId = onLegacySlot ? legacy.placementId : std::optional<std::string>("elsewhere");
            store->mainContext().insert(PersistentWorldObject(last));
            store->save();
        }
        auto store = f.open();
        EXPECT_FALSE(store->forestPlacementMigrationFailed());
        // The count belongs to the newly opened store, so the save made above is not in it. With
        // nothing to move, opening must not commit at all.
        EXPECT_EQ(store->mainContext().commitCount(), onLegacySlot ? 1 : 0);
        auto rows = store->fetchRows<PersistentWorldObject>();
        // 250 trees, the one in the meadow, the bush and the last tree.
        ASSERT_EQ(rows.size(), 253u);
        for (const auto& row : rows) {
            auto object = row.worldObject();
            if (object.id != last.id) {
                EXPECT_EQ(object.placementId, inserted.at(object.id)) << "only the last tree may move";
                continue;
            }
            if (onLegacySlot) {
                EXPECT_EQ(object.placementId, current.placementId);
                // The position moves along with the placement id; left behind, it would still be
                // the 0.1 and 0.2 set by tree().
                EXPECT_EQ(object.positionX, current.x);
                EXPECT_EQ(object.positionY, current.y);
            } else {
                EXPECT_EQ(object.placementId, "elsewhere");
                EXPECT_EQ(object.positionX, 0.1);
            }
        }
        // The next opening finds nothing to move.
        store.reset();
        EXPECT_EQ(f.open()->mainContext().commitCount(), 0);
    }
}

} // namespace stored_world_test
