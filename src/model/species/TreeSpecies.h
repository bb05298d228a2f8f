#pragma once

#include "model/species/TreeGrowthStage.h"
#include "platform/foundation/JsonFwd.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ForestTheme;

// What a completed focus session plants. Everywhere else a species travels as its `id`.
struct TreeSpecies {
    std::string id;
    std::string name;
    std::string assetPath;          // the last fallback of the stage lookup
    double matureWidth = 0;
    std::optional<double> sproutWidth;
    std::optional<double> saplingWidth;
    std::optional<std::string> sproutAssetPath;
    std::optional<std::string> saplingAssetPath;
    std::optional<std::string> matureAssetPath;

    bool operator==(const TreeSpecies&) const = default;

    static TreeSpecies fromJSON(const Json& json);
    Json toJSON() const;

    // The image of a growth stage: the stage's own path, else the next larger stage's, else
    // `assetPath`. A present but empty path counts as present.
    const std::string& assetPathForStage(TreeGrowthStage stage) const;

    // The seven built-in species, in catalog order: oak, birch, blossom, ginkgo, ume, momiji, sugi.
    static const std::vector<TreeSpecies>& catalog();
    // "ancient-oak", kept apart from the catalog.
    static const TreeSpecies& ancientOak();
    // A catalog entry by exact id, or nullptr.
    static const TreeSpecies* catalogEntry(const std::string& id);

    // The species a stored id stands for: the active theme's of that id, else the catalog's, else
    // "ancient-oak", else the catalog's oak. Never fails; ids match exactly. The record lives until
    // exit.
    static const TreeSpecies& resolve(std::string_view id);
    // The same against `theme`; a record of the theme lives as long as the theme.
    static const TreeSpecies& resolve(std::string_view id, const ForestTheme& theme);
};

} // namespace orvane

template <> struct std::hash<orvane::TreeSpecies> {
    std::size_t operator()(const orvane::TreeSpecies& species) const noexcept;
};
