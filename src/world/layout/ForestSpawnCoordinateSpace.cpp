/*
 * Translates the coordinate space enum to its text names and back, and the JSON codec goes through
 * the same two functions, so what it encodes it can also decode.
 */
#include "world/layout/ForestSpawnCoordinateSpace.h"

#include "platform/foundation/Json.h"

namespace orvane {

std::string_view toString(ForestSpawnCoordinateSpace space) {
    switch (space) {
    case ForestSpawnCoordinateSpace::surface: return "surface";
    case ForestSpawnCoordinateSpace::map: return "map";
    }
    // Reached only by a value outside the enumerators; a new enumerator needs its own case above
    // and a matching line in the parser below, or it is written as "surface".
    return "surface";
}

std::optional<ForestSpawnCoordinateSpace> forestSpawnCoordinateSpaceFromString(std::string_view text) {
    if (text == "surface") return ForestSpawnCoordinateSpace::surface;
    if (text == "map") return ForestSpawnCoordinateSpace::map;
    return std::nullopt;
}

} // namespace orvane

namespace orvane::platform::json {

orvane::ForestSpawnCoordinateSpace Codec<orvane::ForestSpawnCoordinateSpace>::decode(const Json& value,
                                                                                     std::string_view what) {
    std::string text = decodeString(value, what);
    if (auto space = orvane::forestSpawnCoordinateSpaceFromString(text)) return *space;
    // With what "space" and text "Map" the message reads: space: "Map" names no coordinate space.
    throw DecodingError(std::string(what) + ": \"" + text + "\" names no coordinate space");
}

Json Codec<orvane::ForestSpawnCoordinateSpace>::encode(orvane::ForestSpawnCoordinateSpace value, std::string_view) {
    return std::string(orvane::toString(value));
}

} // namespace orvane::platform::json
