/*
 * Maps the sprite manifest to and from a JSON object; both directions spell out the same five
 * keys, so a renamed key must change in both.
 */
#include "companion/PetSpriteManifest.h"

#include "platform/foundation/Json.h"

namespace orvane {

using namespace platform::json;

PetSpriteManifest PetSpriteManifest::fromJSON(const Json& json) {
    ObjectReader r(json, "PetSpriteManifest");
    PetSpriteManifest m;
    // The first member that is missing or mistyped throws, so a caller never receives a
    // half-filled manifest.
    m.id = r.required<std::string>("id");
    m.displayName = r.required<std::string>("displayName");
    m.description = r.required<std::string>("description");
    m.spriteVersionNumber = r.required<std::int64_t>("spriteVersionNumber");
    m.spritesheetPath = r.required<std::string>("spritesheetPath");
    return m;
}

Json PetSpriteManifest::toJSON() const {
    return ObjectWriter("PetSpriteManifest")
        .set("id", id)
        .set("displayName", displayName)
        .set("description", description)
        .set("spriteVersionNumber", spriteVersionNumber)
        .set("spritesheetPath", spritesheetPath)
        .take();
}

} // namespace orvane
