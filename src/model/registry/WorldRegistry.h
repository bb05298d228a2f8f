#pragma once

#include "model/registry/WorldDefinition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The worlds the program knows, in display order, and the one used when no other is chosen.
struct WorldRegistry {
    // The id that replaces a blank world id anywhere in the program.
    static constexpr std::string_view defaultWorldIDValue = "tannewyk";

    std::vector<WorldDefinition> definitions;
    std::string defaultWorldID;

    bool operator==(const WorldRegistry&) const = default;

    // The program's one registry; built on first use and never changed.
    static const WorldRegistry& shared();

    // The first definition whose id is exactly `id` (no trimming, no case folding); nullptr when
    // `id` is absent or unknown. The pointer lives as long as this registry.
    const WorldDefinition* definition(std::optional<std::string_view> id) const;

    // Not empty, and the default world is listed and available.
    bool satisfiesInvariant() const;
};

// `id` trimmed of white space and line breaks; the default world id when nothing is left.
std::string worldIDOrDefault(std::string_view id);

} // namespace orvane
