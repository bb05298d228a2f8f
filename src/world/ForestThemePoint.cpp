/*
 * Reads and writes a point as a JSON object; the coordinates pass through without a range check,
 * so callers must expect values outside 0 … 1.
 */
#include "world/ForestThemePoint.h"

#include "platform/foundation/Json.h"

namespace orvane {

using namespace platform::json;

ForestThemePoint ForestThemePoint::fromJSON(const Json& json) {
    ObjectReader reader(json, "ForestThemePoint");
    return ForestThemePoint{reader.required<double>("x"), reader.required<double>("y")};
}

Json ForestThemePoint::toJSON() const { return ObjectWriter("ForestThemePoint").set("x", x).set("y", y).take(); }

} // namespace orvane
