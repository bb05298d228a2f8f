#pragma once

#include "model/species/TreeGrowthStage.h"
#include "platform/foundation/JsonFwd.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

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
};

} // namespace orvane

template <> struct std::hash<orvane::TreeSpecies> {
    std::size_t operator()(const orvane::TreeSpecies& species) const noexcept;
};
