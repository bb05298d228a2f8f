/*
 * Holds the stored strings of the decoration and surface feature kinds. Reading goes through the
 * same strings as writing, by comparing the text with toString of each listed kind, so a spelling
 * exists in one place only.
 */
#include "world/dressing/ForestDecorationKind.h"
#include "world/dressing/ForestSurfaceFeatureKind.h"

namespace orvane {

std::string_view toString(ForestDecorationKind kind) {
    switch (kind) {
    case ForestDecorationKind::shrub: return "shrub";
    case ForestDecorationKind::grass: return "grass";
    case ForestDecorationKind::flower: return "flower";
    case ForestDecorationKind::mushroom: return "mushroom";
    case ForestDecorationKind::stone: return "stone";
    }
    // Reached only by a value outside the enum.
    return "shrub";
}

std::optional<ForestDecorationKind> forestDecorationKindFromString(std::string_view text) {
    // A kind missing from this array could be written but not read back.
    for (auto kind : allForestDecorationKinds)
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

std::string_view toString(ForestSurfaceFeatureKind kind) {
    switch (kind) {
    case ForestSurfaceFeatureKind::path: return "path";
    case ForestSurfaceFeatureKind::water: return "water";
    case ForestSurfaceFeatureKind::clearing: return "clearing";
    }
    return "path";
}

std::optional<ForestSurfaceFeatureKind> forestSurfaceFeatureKindFromString(std::string_view text) {
    // This list is kept by hand, so a new kind must be added here as well as to the switch.
    for (auto kind : {ForestSurfaceFeatureKind::path, ForestSurfaceFeatureKind::water, ForestSurfaceFeatureKind::clearing})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

} // namespace orvane
