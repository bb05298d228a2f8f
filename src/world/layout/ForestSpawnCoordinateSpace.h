#pragma once

// How a spawn point's x and y are read: fractions of the island surface, or map coordinates.

#include "platform/foundation/JsonFwd.h"

#include <optional>
#include <string_view>

namespace orvane {

enum class ForestSpawnCoordinateSpace { surface, map };

std::string_view toString(ForestSpawnCoordinateSpace space);
// Exact match only: "Map" names no case.
std::optional<ForestSpawnCoordinateSpace> forestSpawnCoordinateSpaceFromString(std::string_view text);

} // namespace orvane

namespace orvane::platform::json {
template <class T> struct Codec;
template <> struct Codec<orvane::ForestSpawnCoordinateSpace> {
    static orvane::ForestSpawnCoordinateSpace decode(const Json& value, std::string_view what);
    static Json encode(orvane::ForestSpawnCoordinateSpace value, std::string_view what);
};
} // namespace orvane::platform::json
