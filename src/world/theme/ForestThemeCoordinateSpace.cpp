/*
 * Converts a sprite layer's coordinate space between its enum case and the texts "map" and
 * "surface", and plugs both directions into the JSON codec. Decoding hands the text parser to the
 * shared enum helper, which also receives the caller's description of the value.
 */
#include "world/theme/ForestThemeCoordinateSpace.h"

#include "model/JsonEnum.h"

namespace orvane {

std::string_view toString(ForestThemeCoordinateSpace space) {
    // Each value other than surface comes out as "map", so a new case needs a branch here as well
    // as in the parser.
    return space == ForestThemeCoordinateSpace::surface ? "surface" : "map";
}

std::optional<ForestThemeCoordinateSpace> forestThemeCoordinateSpaceFromString(std::string_view text) {
    if (text == "map") return ForestThemeCoordinateSpace::map;
    if (text == "surface") return ForestThemeCoordinateSpace::surface;
    return std::nullopt;
}

} // namespace orvane

namespace orvane::platform::json {

orvane::ForestThemeCoordinateSpace Codec<orvane::ForestThemeCoordinateSpace>::decode(const Json& value,
                                                                                     std::string_view what) {
    return json_enum::decode<orvane::ForestThemeCoordinateSpace>(value, what,
                                                                 orvane::forestThemeCoordinateSpaceFromString);
}

Json Codec<orvane::ForestThemeCoordinateSpace>::encode(orvane::ForestThemeCoordinateSpace value, std::string_view) {
    return json_enum::encode(value);
}

} // namespace orvane::platform::json
