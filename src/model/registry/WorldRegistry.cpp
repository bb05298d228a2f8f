/*
 * Holds the built-in table of worlds and the lookups over it, with the conversion between
 * availability and its stored string. The table is filled and checked once, on the first call of
 * shared(), and handed out as const. worldIDOrDefault only cleans an id and does not consult the
 * table, so definition() may still give nullptr for its result.
 */
#include "model/registry/WorldRegistry.h"

#include "platform/foundation/Text.h"

#include <cstdlib>
#include <cstdio>

namespace orvane {

std::string_view toString(WorldAvailability availability) {
    switch (availability) {
    case WorldAvailability::available: return "available";
    case WorldAvailability::comingSoon: return "comingSoon";
    case WorldAvailability::unavailable: return "unavailable";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "available";
}

std::optional<WorldAvailability> worldAvailabilityFromString(std::string_view text) {
    // A new enumerator must be added to this list as well as to the switch, or its string cannot
    // be read back.
    for (auto value : {WorldAvailability::available, WorldAvailability::comingSoon, WorldAvailability::unavailable})
        if (toString(value) == text) return value;
    return std::nullopt;
}

const WorldRegistry& WorldRegistry::shared() {
    static const WorldRegistry registry = [] {
        WorldRegistry r;
        r.defaultWorldID = std::string(defaultWorldIDValue);
        r.definitions.push_back(WorldDefinition{
            .id = "tannewyk",
            .displayName = "Tannewyk",
            .descriptor = "A calm forest shaped by completed focus sessions.",
            .systemImage = "tree",
            .availability = WorldAvailability::available,
            .vocabulary = {"Tree", "Trees", "World Archive", "Tree Inspector"},
        });
        if (!r.satisfiesInvariant()) {
            // A table that breaks the invariant is a programming error, never a run-time state.
            std::fputs("WorldRegistry: the built-in table has no available default world\n", stderr);
            std::abort();
        }
        return r;
    }();
    return registry;
}

const WorldDefinition* WorldRegistry::definition(std::optional<std::string_view> id) const {
    if (!id) return nullptr;
    for (const auto& d : definitions)
        if (d.id == *id) return &d;
    return nullptr;
}

bool WorldRegistry::satisfiesInvariant() const {
    if (definitions.empty()) return false;
    // An unlisted default gives nullptr, so the pointer is tested before the availability is read.
    const WorldDefinition* d = definition(defaultWorldID);
    return d && d->availability == WorldAvailability::available;
}

std::string worldIDOrDefault(std::string_view id) {
    std::string trimmed = platform::text::trimmed(id);
    if (trimmed.empty()) return std::string(WorldRegistry::defaultWorldIDValue);
    return trimmed;
}

} // namespace orvane
