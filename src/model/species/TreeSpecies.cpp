/*
 * Holds the built-in tree species, picks the image for a growth stage, and converts and hashes
 * species records. One builder fills each built-in record from an id, a name and a width. The
 * records sit in function-local statics, created on first use and kept until exit, so callers may
 * hold references and pointers to them.
 */
#include "model/species/TreeSpecies.h"

#include "model/HashCombine.h"
#include "platform/foundation/Json.h"

#include <cstdint>
#include <functional>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

TreeSpecies TreeSpecies::fromJSON(const Json& json) {
    ObjectReader r(json, "TreeSpecies");
    TreeSpecies s;
    s.id = r.required<std::string>("id");
    s.name = r.required<std::string>("name");
    s.assetPath = r.required<std::string>("assetPath");
    s.matureWidth = r.required<double>("matureWidth");
    s.sproutWidth = r.optional<double>("sproutWidth");
    s.saplingWidth = r.optional<double>("saplingWidth");
    s.sproutAssetPath = r.optional<std::string>("sproutAssetPath");
    s.saplingAssetPath = r.optional<std::string>("saplingAssetPath");
    s.matureAssetPath = r.optional<std::string>("matureAssetPath");
    return s;
}

Json TreeSpecies::toJSON() const {
    return ObjectWriter("TreeSpecies")
        .set("id", id)
        .set("name", name)
        .set("assetPath", assetPath)
        .set("matureWidth", matureWidth)
        .setOptional("sproutWidth", sproutWidth)
        .setOptional("saplingWidth", saplingWidth)
        .setOptional("sproutAssetPath", sproutAssetPath)
        .setOptional("saplingAssetPath", saplingAssetPath)
        .setOptional("matureAssetPath", matureAssetPath)
        .take();
}

// Each case falls into the next larger stage: a sprout without its own path but with a sapling
// path gets the sapling image. The result refers into this object and must not outlive it.
const std::string& TreeSpecies::assetPathForStage(TreeGrowthStage stage) const {
    switch (stage) {
    case TreeGrowthStage::sprout:
        if (sproutAssetPath) return *sproutAssetPath;
        [[fallthrough]];
    case TreeGrowthStage::sapling:
        if (saplingAssetPath) return *saplingAssetPath;
        [[fallthrough]];
    case TreeGrowthStage::mature:
        if (matureAssetPath) return *matureAssetPath;
    }
    return assetPath;
}

namespace {
// For "oak" the mature path is assets/focus-forest-cozy-v2/trees/oak/oak_mature_v2.png, used both
// as assetPath and as the mature stage's path. The initializer is positional, so reordering the
// struct's fields can silently swap widths or paths.
TreeSpecies builtIn(const std::string& id, const std::string& name, double width) {
    const std::string folder = "assets/focus-forest-cozy-v2/trees/" + id + "/" + id;
    const std::string mature = folder + "_mature_v2.png";
    return TreeSpecies{id, name, mature, width, width, width, folder + "_sprout_v2.png", folder + "_sapling_v2.png", mature};
}
} // namespace

// The "oak" entry must stay, because resolve dereferences its lookup as the final fallback.
const std::vector<TreeSpecies>& TreeSpecies::catalog() {
    static const std::vector<TreeSpecies> list{
        builtIn("oak", "Oak", 36),       builtIn("birch", "Birch", 38), builtIn("blossom", "Sakura", 40),
        builtIn("ginkgo", "Ginkgo", 40), builtIn("ume", "Ume", 40),     builtIn("momiji", "Momiji", 40),
        builtIn("sugi", "Sugi", 42),
    };
    return list;
}

const TreeSpecies& TreeSpecies::ancientOak() {
    static const TreeSpecies species = builtIn("ancient-oak", "Ancient Oak", 48);
    return species;
}

// Compares the strings exactly, while resolve also accepts canonically equivalent spellings.
const TreeSpecies* TreeSpecies::catalogEntry(const std::string& id) {
    for (const auto& s : catalog())
        if (s.id == id) return &s;
    return nullptr;
}

} // namespace orvane

namespace {
using orvane::detail::combine;
// The presence flag goes in first, so an absent value and a present empty one feed different
// input.
template <class T> void combineOptional(std::uint64_t& seed, const std::optional<T>& value) {
    combine(seed, value.has_value());
    if (value) combine(seed, std::hash<T>{}(*value));
}
} // namespace

// Covers the same fields as the defaulted equality. A field added to the struct joins equality by
// itself but has to be added here by hand.
std::size_t std::hash<orvane::TreeSpecies>::operator()(const orvane::TreeSpecies& s) const noexcept {
    std::uint64_t seed = 0;
    combine(seed, std::hash<std::string>{}(s.id));
    combine(seed, std::hash<std::string>{}(s.name));
    combine(seed, std::hash<std::string>{}(s.assetPath));
    combine(seed, std::hash<double>{}(s.matureWidth));
    combineOptional(seed, s.sproutWidth);
    combineOptional(seed, s.saplingWidth);
    combineOptional(seed, s.sproutAssetPath);
    combineOptional(seed, s.saplingAssetPath);
    combineOptional(seed, s.matureAssetPath);
    return static_cast<std::size_t>(seed);
}
