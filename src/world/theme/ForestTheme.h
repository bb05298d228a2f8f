#pragma once

// The forest theme: background colours, zones, the species and families on offer, spawn points,
// one map variant per screen shape, animation rates and optionally the island's art set. One
// theme serves the whole process, `active()`: the file "forest.theme.json" among the resources
// when it is found, decodes and passes `isValid()`, else the built-in theme. Nothing writes a
// theme file; none ships, so the built-in theme normally serves.

#include "model/species/TreeSpecies.h"
#include "platform/foundation/JsonFwd.h"
#include "world/dressing/ForestThemeEnvironment.h"
#include "world/layout/ForestSpawnPoint.h"
#include "world/theme/ForestThemeAnimation.h"
#include "world/theme/ForestThemeBackground.h"
#include "world/theme/ForestThemeMapVariant.h"
#include "world/theme/ForestThemeObjectFamily.h"
#include "world/theme/ForestThemeSpriteLayer.h"
#include "world/theme/ForestThemeTileLayer.h"
#include "world/theme/ForestThemeZone.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestTheme {
    std::string id;
    std::string displayName;
    ForestThemeBackground background;
    std::vector<ForestThemeZone> zones;
    std::vector<TreeSpecies> treeSpecies;
    std::vector<ForestThemeObjectFamily> objectFamilies;
    std::vector<ForestSpawnPoint> treeSpawnPoints; // theme-wide
    std::vector<ForestThemeMapVariant> mapVariants; // file order decides ties
    ForestThemeAnimation animation;
    std::optional<ForestThemeEnvironment> environment; // absent: the default environment is drawn

    bool operator==(const ForestTheme&) const = default;

    // Strict: a missing or null required key, a wrong JSON type or an unknown coordinate space
    // anywhere fails the whole document (DecodingError). Values are not checked here.
    static ForestTheme fromJSON(const Json& json);
    Json toJSON() const;
    // The document decoded as a unit, or nothing.
    static std::optional<ForestTheme> decode(std::string_view text);

    // The theme in effect, loaded from `platform::paths::resourceDirectory()` on first use (safe
    // under concurrent first use) and kept for the life of the process. Never fails.
    static const ForestTheme& active();
    // The loading steps of `active()` against a given resource folder, without keeping anything:
    // the first candidate file that exists is read, decoded and validated; any failure gives the
    // built-in theme, silently.
    static ForestTheme load(const std::filesystem::path& resourceDirectory);
    // The first existing one of the candidate locations within the resource folder, in order:
    // "forest.theme.json", "Resources/Themes/forest.theme.json" (where a resource lookup by name
    // finds the file), then the same two and "Kestrune/Resources/Themes/forest.theme.json" under
    // the folder. An entry that exists but cannot be read still ends the search.
    static std::optional<std::filesystem::path> themeFileURL(const std::filesystem::path& resourceDirectory);

    // Whether a decoded theme may serve: an id, zones, species, families, theme-wide spawn points
    // and map variants; intact built-in templates; families planting theme species; spawn points
    // in theme zones; usable aspect ratios, viewports and layers in every variant.
    bool isValid() const;

    // "forest-mvp", built once, with its shared parts below.
    static const ForestTheme& builtIn();
    static const std::vector<ForestSpawnPoint>& builtInTreeSpawnPoints(); // 10 × 10 grid
    static const std::vector<ForestThemeTileLayer>& defaultTerrainTileLayers();
    static const std::vector<ForestThemeSpriteLayer>& builtInSpriteLayers(); // empty

    // The first of the theme's species whose id is `id` as Unicode text: canonically equivalent
    // spellings ("chêne" composed or decomposed) are one id, letter case still counts. None when
    // the theme has no such species.
    const TreeSpecies* species(std::string_view id) const;

    // The theme species that the requested id names (its id as the theme spells it); else the
    // species of the first family of that id when the theme has that species; else "oak".
    std::string resolvedTreeSpeciesID(std::string_view requested) const;
    // The variant whose aspect ratio is nearest `aspectRatio`, the earliest of equally near ones.
    // A theme without variants (never an active one) answers an empty variant.
    const ForestThemeMapVariant& mapVariant(double aspectRatio) const;
    // For previews: this theme, or a copy holding only its most tiled variant when the variant for
    // 1.6 has fewer tiles.
    ForestTheme withMostDetailedMapVariant() const;
};

} // namespace orvane
