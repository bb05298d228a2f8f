/*
 * Finds, reads, decodes and checks the theme file, and falls back to the built-in theme as soon as
 * one of these steps yields nothing usable. load() runs the steps in that order, and active()
 * keeps its first result for the whole run. isValid() stands between decoding and use: it makes
 * sure that the ids by which records refer to each other resolve and that ratios and viewport
 * fractions are positive.
 */
#include "world/theme/ForestTheme.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <unordered_set>

namespace orvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* themeFileName = "forest.theme.json";
constexpr const char* themesFolder = "Resources/Themes";
// Far above what a theme holds; a larger file is not one.
constexpr std::size_t maximumThemeBytes = std::size_t(16) << 20;

bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The built-in templates are part of the program, not of the file; they are checked once.
bool templatesAreIntact() {
    static const bool intact = [] {
        for (const auto& layout : ForestLayoutCatalog::templates()) {
            if (layout.treeSlots.size() != 500) return false;
            // A fresh set for each template: ids must differ within one template, while two
            // templates may use the same ones.
            std::unordered_set<std::string> ids;
            for (std::size_t i = 0; i < layout.treeSlots.size(); ++i) {
                const auto& slot = layout.treeSlots[i];
                if (!ids.insert(slot.id).second) return false;
                if (!layout.isValidTreeSlot(slot, static_cast<std::int64_t>(i))) return false;
            }
        }
        return true;
    }();
    return intact;
}

// Ids match as whole text, letter case included, with Unicode-equivalent forms equal.
class IdSet {
public:
    // Normalizes on insertion just as contains() does on lookup. If only one side did, an id
    // spelled with a combining accent would miss its precomposed twin.
    template <class Range, class Id> IdSet(const Range& records, Id id) {
        for (const auto& record : records) ids_.insert(platform::text::nfc(id(record)));
    }
    bool contains(const std::string& id) const { return ids_.count(platform::text::nfc(id)) != 0; }

private:
    std::unordered_set<std::string> ids_;
};

bool positive(double value) { return value > 0; } // NaN is not

} // namespace

std::optional<fs::path> ForestTheme::themeFileURL(const fs::path& resourceDirectory) {
    if (resourceDirectory.empty()) return std::nullopt;
    // The first two are what a lookup of the resource by name finds; it finds only what exists.
    std::vector<fs::path> candidates;
    for (const auto& lookup : {resourceDirectory / themeFileName, resourceDirectory / themesFolder / themeFileName})
        if (entryExists(lookup)) candidates.push_back(lookup);
    candidates.push_back(resourceDirectory / themeFileName);
    candidates.push_back(resourceDirectory / themesFolder / themeFileName);
    candidates.push_back(resourceDirectory / "Kestrune" / themesFolder / themeFileName);
    for (const auto& candidate : candidates)
        if (entryExists(candidate)) return candidate;
    return std::nullopt;
}

ForestTheme ForestTheme::load(const fs::path& resourceDirectory) {
    auto file = themeFileURL(resourceDirectory);
    if (!file) return builtIn();
    auto bytes = platform::paths::readFile(*file, maximumThemeBytes);
    if (!bytes) return builtIn();
    auto theme = decode(*bytes);
    if (!theme || !theme->isValid()) return builtIn();
    return std::move(*theme);
}

// The load happens on the first call, so a theme file changed later has no effect until the next
// run.
const ForestTheme& ForestTheme::active() {
    static const ForestTheme theme = load(platform::paths::resourceDirectory());
    return theme;
}

bool ForestTheme::isValid() const {
    if (id.empty() || zones.empty() || treeSpecies.empty() || objectFamilies.empty() || treeSpawnPoints.empty())
        return false;
    if (!templatesAreIntact()) return false;
    if (mapVariants.empty()) return false;

    IdSet zoneIDs(zones, [](const ForestThemeZone& zone) { return zone.id; });
    IdSet speciesIDs(treeSpecies, [](const TreeSpecies& species) { return species.id; });
    for (const auto& family : objectFamilies)
        if (!speciesIDs.contains(family.treeSpeciesID)) return false;
    for (const auto& point : treeSpawnPoints)
        if (!zoneIDs.contains(point.zoneId)) return false;
    for (const auto& variant : mapVariants) {
        // An absent render ratio is replaced by aspectRatio: 1.6 with no render ratio passes, 1.6
        // with a render ratio of 0 fails.
        if (!positive(variant.aspectRatio) || !positive(variant.renderAspectRatio.value_or(variant.aspectRatio)))
            return false;
        if (!positive(variant.viewport.widthFraction) || !positive(variant.viewport.heightFraction)) return false;
        // Something must cover the ground: a variant with sprite layers alone is refused, one with
        // a single shape or tile layer passes.
        if (variant.shapeLayers.empty() && variant.tileLayers.empty()) return false;
        // A variant's own points must also allow at least one type; the theme-wide points above
        // are checked for their zone only.
        for (const auto& point : variant.treeSpawnPoints)
            if (!zoneIDs.contains(point.zoneId) || point.allowedTypes.empty()) return false;
    }
    return true;
}

} // namespace orvane
