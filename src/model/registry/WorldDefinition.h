#pragma once

#include "model/registry/WorldAvailability.h"
#include "model/registry/WorldVocabulary.h"

#include <string>

namespace orvane {

// One world that completed focus sessions can grow.
struct WorldDefinition {
    std::string id;
    std::string displayName;
    std::string descriptor{};
    std::string systemImage{};
    WorldAvailability availability = WorldAvailability::available;
    WorldVocabulary vocabulary{};

    bool operator==(const WorldDefinition&) const = default;
};

} // namespace orvane
