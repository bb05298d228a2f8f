#pragma once

// The space of a sprite layer's position and width: map coordinates or the island surface. A
// type of its own: spawn points have their own spaces, with a default this one lacks.

#include "platform/foundation/JsonFwd.h"

#include <optional>
#include <string_view>

namespace orvane {

enum class ForestThemeCoordinateSpace { map, surface };

std::string_view toString(ForestThemeCoordinateSpace space);
// Exact match only: "Surface" names no case.
std::optional<ForestThemeCoordinateSpace> forestThemeCoordinateSpaceFromString(std::string_view text);

} // namespace orvane

namespace orvane::platform::json {
template <class T> struct Codec;
template <> struct Codec<orvane::ForestThemeCoordinateSpace> {
    static orvane::ForestThemeCoordinateSpace decode(const Json& value, std::string_view what);
    static Json encode(orvane::ForestThemeCoordinateSpace value, std::string_view what);
};
} // namespace orvane::platform::json
