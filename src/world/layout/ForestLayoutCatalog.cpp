/*
 * Holds the fixed tables of clearings and layouts and derives reserved areas from a clearing's
 * recipe. Each table is built on first call and not changed afterwards, so the pointers and
 * references handed out stay valid while the program runs. Both functions for reserved areas go
 * through areasAround, to which they pass the clearing, its centre and the pond's radii.
 */
#include "world/layout/ForestLayoutCatalog.h"

#include "world/layout/ForestLayoutGeometry.h"

#include <string>

namespace orvane {

namespace {

constexpr ForestThemePoint clearingRadii{0.15714285714285714, 0.12142857142857143};
// Multiplied by a variant's pathWidthScale: 0.92 gives a half width of about 0.0471.
constexpr double basePathHalfWidth = 0.05119047619047619;

// The first entry must stay first, since baseReservedAreas takes it with front() and pairs it with
// pond radii meant for it alone. Values follow the field order of the struct.
std::vector<ForestClearingVariantDefinition> makeClearingVariants() {
    return {
        {"woodland-clearing", "Woodland Clearing", "Original", 11,
         {{0.5, 1.0}, {0.47, 0.82}, {0.54, 0.69}, {0.56, 0.56}, {0.7, 0.44}, {0.82, 0.3}, {0.93, 0.16}, {1.0, 0.1}},
         1.0, {0.38095238095238093, 0.24047619047619048}, 0.2, 0.2},
        {"winding-path", "Woodland Clearing · Mirrored", "Mirrored", 29,
         {{0.5, 1.0}, {0.53, 0.82}, {0.46, 0.69}, {0.44, 0.56}, {0.3, 0.44}, {0.18, 0.3}, {0.07, 0.16}, {0.0, 0.1}},
         0.92, {0.7, 0.24}, 0.2, 0.2},
        {"twin-groves", "Woodland Clearing · Fine Path", "Fine Path", 47,
         {{0.43, 1.0}, {0.45, 0.83}, {0.51, 0.7}, {0.54, 0.57}, {0.66, 0.45}, {0.79, 0.31}, {0.91, 0.17}, {1.0, 0.12}},
         0.82, {0.79, 0.76}, 0.18, 0.18},
        {"forest-edge", "Woodland Clearing · Broad Path", "Broad Path", 71,
         {{0.57, 1.0}, {0.55, 0.83}, {0.49, 0.7}, {0.46, 0.57}, {0.34, 0.45}, {0.21, 0.31}, {0.09, 0.17}, {0.0, 0.12}},
         1.16, {0.21, 0.76}, 0.22, 0.2},
    };
}

std::vector<ForestReservedArea> areasAround(const ForestClearingVariantDefinition& variant, ForestThemePoint center,
                                            ForestThemePoint pondRadii) {
    std::vector<ForestReservedArea> areas;
    areas.push_back({variant.id + "/central-clearing", ForestReservedArea::Kind::clearing,
                     forestEllipsePolygon(center, clearingRadii.x, clearingRadii.y)});
    areas.push_back({variant.id + "/pond-and-shore", ForestReservedArea::Kind::water,
                     forestEllipsePolygon(variant.pondCenter, pondRadii.x, pondRadii.y)});
    double halfWidth = variant.pathWidthScale * basePathHalfWidth;
    // Each strip joins a point to the one before it, so eight points give path-1 to path-7 and
    // fewer than two give none.
    for (std::size_t i = 1; i < variant.pathPoints.size(); ++i) {
        areas.push_back({variant.id + "/path-" + std::to_string(i), ForestReservedArea::Kind::path,
                         forestPathStrip(variant.pathPoints[i - 1], variant.pathPoints[i], halfWidth)});
    }
    return areas;
}

} // namespace

const std::vector<ForestClearingVariantDefinition>& ForestLayoutCatalog::clearingVariants() {
    static const std::vector<ForestClearingVariantDefinition> variants = makeClearingVariants();
    return variants;
}

const std::vector<ForestLayoutTemplate>& ForestLayoutCatalog::templates() {
    // makeTemplates runs during this initialisation, so it must not call templates() itself;
    // re-entering is undefined.
    static const std::vector<ForestLayoutTemplate> table = makeTemplates();
    return table;
}

// Null stands for both a missing and an unknown id; the placement functions then turn to the
// forest cycle.
const ForestLayoutTemplate* ForestLayoutCatalog::layout(std::optional<std::string_view> id) {
    if (!id) return nullptr;
    for (const auto& layout : templates())
        if (layout.id == *id) return &layout;
    return nullptr;
}

const ForestClearingVariantDefinition* ForestLayoutCatalog::clearingVariant(std::string_view id) {
    for (const auto& variant : clearingVariants())
        if (variant.id == id) return &variant;
    return nullptr;
}

std::vector<ForestReservedArea> ForestLayoutCatalog::reservedAreas(const ForestClearingVariantDefinition& variant,
                                                                   ForestThemePoint center) {
    // Half the pond plus a margin for the shore: a pond of 0.22 × 0.2 reserves radii of 0.185 ×
    // 0.168.
    return areasAround(variant, center,
                       {variant.pondWidthFraction * 0.5 + 0.075, variant.pondHeightFraction * 0.5 + 0.068});
}

std::vector<ForestReservedArea> ForestLayoutCatalog::baseReservedAreas() {
    // The first clearing's shore was drawn by hand; the rule of the others would give 0.175 × 0.168.
    return areasAround(clearingVariants().front(), clearingCenter, {0.17857142857142858, 0.16904761904761906});
}

// The same four ellipses serve any layout; only the ids differ. A grove may reach past the island,
// as the northwest one does at x = 0.2 − 0.24, and the western two overlap: (0.215, 0.53) scores
// about 0.92 in one and 0.91 in the other.
std::vector<ForestGrowableArea> ForestLayoutCatalog::growableAreas(std::string_view layoutID) {
    std::string prefix(layoutID);
    using Density = ForestGrowableArea::Density;
    return {
        {prefix + "/grove-northwest", Density::dense, {0.2, 0.32}, 0.24, 0.22},
        {prefix + "/grove-northeast", Density::dense, {0.73, 0.23}, 0.22, 0.2},
        {prefix + "/grove-southwest", Density::dense, {0.23, 0.72}, 0.23, 0.2},
        {prefix + "/grove-southeast", Density::dense, {0.73, 0.72}, 0.24, 0.22},
    };
}

} // namespace orvane
