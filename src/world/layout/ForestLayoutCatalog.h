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

#include <optional>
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
};

} // namespace orvane
