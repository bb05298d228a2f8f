#pragma once

// The four forest clearings and their laid-out templates, in catalog order. Both tables are built
// once, on first use (safe under concurrent first use), and only read afterwards. Slot allocation
// cycles through the templates in this order, forest after forest.

#include "world/ForestThemePoint.h"
#include "world/layout/ForestBlueprintCandidate.h"
#include "world/layout/ForestClearingVariantDefinition.h"
#include "world/layout/ForestGrowableArea.h"
#include "world/layout/ForestLayoutTemplate.h"
#include "world/layout/ForestReservedArea.h"
#include "world/layout/ForestSlice.h"
#include "world/layout/ForestSpawnPoint.h"
#include "world/layout/WorldPlacementSlot.h"
#include "world/layout/WorldProgressSummary.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestLayoutCatalog {
    using BlueprintCandidate = ForestBlueprintCandidate;

    // Every template keeps its central clearing here, the mirrored one too.
    static constexpr ForestThemePoint clearingCenter{0.5321428571428571, 0.5178571428571429};

    static const std::vector<ForestClearingVariantDefinition>& clearingVariants();
    static const std::vector<ForestLayoutTemplate>& templates();

    // First entry whose id equals the text exactly; nullptr for none. The tables live until exit.
    static const ForestLayoutTemplate* layout(std::optional<std::string_view> id);
    static const ForestClearingVariantDefinition* clearingVariant(std::string_view id);

    // The reserved areas of a variant other than the first: central clearing, pond and shore
    // (radii pond size × 0.5 + 0.075 and + 0.068), then one strip per path segment, "path-1" on.
    static std::vector<ForestReservedArea> reservedAreas(const ForestClearingVariantDefinition& variant,
                                                         ForestThemePoint clearingCenter);
    // The first template's reserved areas: as above, but its pond keeps fixed radii of its own.
    static std::vector<ForestReservedArea> baseReservedAreas();
    // The four dense groves, northwest, northeast, southwest, southeast, ids prefixed by `layoutID`.
    static std::vector<ForestGrowableArea> growableAreas(std::string_view layoutID);

    // Computes the template table from the variants, 500 slots each; `templates()` calls it
    // exactly once. A broken invariant of the fixed data stops the program.
    static std::vector<ForestLayoutTemplate> makeTemplates();
    // The first template with its 200 grove slots.
    static ForestLayoutTemplate makeBaseTemplate();
    // A later variant's template: the base's 200 slots renamed, rescaled and fitted to its terrain.
    static ForestLayoutTemplate makeVariantTemplate(const ForestClearingVariantDefinition& variant,
                                                    const ForestLayoutTemplate& base);

    // Forests and their slots. Objects are numbered from 0 in planting order and fill forest after
    // forest, each laid out by the next template, cycling through the catalog: with four
    // templates of 500 slots, forest k holds objects 500·k … 500·k + 499 on template k mod 4.
    // Negative numbers count as 0.

    // Planting order: by `createdAt` (a NaN moment last), then by the id's text.
    static bool plantedBefore(const WorldObject& a, const WorldObject& b);
    // A copy in planting order, stable for objects that compare equal.
    static std::vector<WorldObject> sortedObjects(std::vector<WorldObject> objects);
    // The forest of object number n; with the current count, the forest the next object joins.
    static std::int64_t forestIndex(std::int64_t elementCount);
    // The number of a forest's first object (held at the largest number for absurd indexes).
    static std::int64_t startElementCount(std::int64_t forestIndex);
    // The forest the next object joins, with the objects it holds so far. Where `worldID` is
    // named, only that world's objects count (picked out without copying the rest).
    static ForestSlice currentSlice(const std::vector<WorldObject>& objects,
                                    std::optional<std::string_view> worldID = std::nullopt);
    // How far that forest has grown, from the number of objects alone (what `currentSlice` would
    // give, without copying or sorting them).
    static WorldProgressSummary currentProgress(std::int64_t elementCount);
    // The slot of object number n: in the template `layoutID` names (n mod its slots), else in
    // its own forest.
    static WorldPlacementSlot placementSlot(std::int64_t elementIndex, std::optional<std::string_view> layoutID);
    // Which object stands on which slot id. Stored slot ids among `slots` are kept, the earlier
    // object winning a shared one; the others take the slot of their position when it is free,
    // else the first free slot; once every slot is taken the rest get none.
    static std::map<UUID, std::string> placementAssignments(const std::vector<WorldObject>& objects,
                                                            const std::vector<ForestSpawnPoint>& slots);
    // 64-bit FNV-1a of the seed's text, a 0xFF byte and the layout id.
    static std::uint64_t placementSeedHash(const UUID& seed, std::string_view layoutID);
    // The slot of a new tree: one of the first 100 free slots of the current forest's layout (or
    // of the template `layoutID` names), picked by the seed hash; when none is free, the slot of
    // its own number. Where `worldID` is named, only that world's objects count.
    static WorldPlacementSlot nextPlacementSlot(const std::vector<WorldObject>& objects, const UUID& seed,
                                                std::optional<std::string_view> layoutID,
                                                std::optional<std::string_view> worldID = std::nullopt);
};

} // namespace orvane
