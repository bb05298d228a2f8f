/*
 * Moves a theme in and out of JSON and answers lookups on its species and map variants. decode
 * parses the text, hands it to fromJSON and turns their decoding errors into an empty result. The
 * lookups scan the stored lists from the front, so list order settles duplicates and ties. Species
 * resolution goes through species(), and the preview copy depends on what mapVariant picks for
 * 1.6.
 */
#include "world/theme/ForestTheme.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <cmath>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

ForestTheme ForestTheme::fromJSON(const Json& json) {
    ObjectReader r(json, "ForestTheme");
    ForestTheme t;
    // The keys read here must match those toJSON writes, or a saved theme could not be read back.
    t.id = r.required<std::string>("id");
    t.displayName = r.required<std::string>("displayName");
    t.background = r.required<ForestThemeBackground>("background");
    t.zones = r.required<std::vector<ForestThemeZone>>("zones");
    t.treeSpecies = r.required<std::vector<TreeSpecies>>("treeSpecies");
    t.objectFamilies = r.required<std::vector<ForestThemeObjectFamily>>("objectFamilies");
    t.treeSpawnPoints = r.required<std::vector<ForestSpawnPoint>>("treeSpawnPoints");
    t.mapVariants = r.required<std::vector<ForestThemeMapVariant>>("mapVariants");
    t.animation = r.required<ForestThemeAnimation>("animation");
    t.environment = r.optional<ForestThemeEnvironment>("environment");
    return t;
}

Json ForestTheme::toJSON() const {
    return ObjectWriter("ForestTheme")
        .set("id", id)
        .set("displayName", displayName)
        .set("background", background)
        .set("zones", zones)
        .set("treeSpecies", treeSpecies)
        .set("objectFamilies", objectFamilies)
        .set("treeSpawnPoints", treeSpawnPoints)
        .set("mapVariants", mapVariants)
        .set("animation", animation)
        .setOptional("environment", environment)
        .take();
}

std::optional<ForestTheme> ForestTheme::decode(std::string_view text) {
    try {
        return fromJSON(platform::json::parse(text));
    } catch (const platform::json::DecodingError&) {
        // Two exception types are caught because DecodingError and the JSON library's own
        // exceptions are handled separately; anything else, such as std::bad_alloc, still reaches
        // the caller.
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The pointer refers into treeSpecies, so it is valid only while this theme lives and that list is
// unchanged.
const TreeSpecies* ForestTheme::species(std::string_view id) const {
    for (const auto& candidate : treeSpecies)
        if (platform::text::nfcEquals(candidate.id, id)) return &candidate;
    return nullptr;
}

std::string ForestTheme::resolvedTreeSpeciesID(std::string_view requested) const {
    if (const TreeSpecies* found = species(requested)) return found->id;
    for (const auto& family : objectFamilies) {
        if (family.id != requested) continue;
        // The first family with the id decides. If its species is not in the theme the answer is
        // "oak", and later families with the same id are not tried.
        const TreeSpecies* planted = species(family.treeSpeciesID);
        return planted ? planted->id : "oak";
    }
    return "oak";
}

const ForestThemeMapVariant& ForestTheme::mapVariant(double aspectRatio) const {
    // Static because the function returns a reference, which must outlive the call.
    static const ForestThemeMapVariant none;
    if (mapVariants.empty()) return none;
    const ForestThemeMapVariant* choice = &mapVariants.front();
    // The strict comparison keeps the earlier variant on a tie. With ratios 1.6, 1.78 and 2.33, a
    // request for 2.0 has distances 0.4, 0.22 and 0.33 and gets the second.
    for (const auto& variant : mapVariants)
        if (std::abs(variant.aspectRatio - aspectRatio) < std::abs(choice->aspectRatio - aspectRatio))
            choice = &variant;
    return *choice;
}

ForestTheme ForestTheme::withMostDetailedMapVariant() const {
    if (mapVariants.empty()) return *this;
    const ForestThemeMapVariant* detailed = &mapVariants.front();
    for (const auto& variant : mapVariants)
        if (variant.tileCount() > detailed->tileCount()) detailed = &variant;
    // If the 1.6 variant has 4 tiles and another has 9, the copy keeps only the latter, so
    // mapVariant then returns it for every ratio.
    if (mapVariant(1.6).tileCount() >= detailed->tileCount()) return *this;
    ForestTheme copy = *this;
    copy.mapVariants = {*detailed};
    return copy;
}

} // namespace orvane
