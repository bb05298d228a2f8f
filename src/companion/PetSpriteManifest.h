#pragma once

#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <string>

namespace orvane {

// The small JSON file that describes one skin of the companion's sprite sheet. Members beyond
// these five are ignored.
struct PetSpriteManifest {
    std::string id;
    std::string displayName;
    std::string description;
    std::int64_t spriteVersionNumber = 0;
    // The sheet image, relative to the folder that holds the manifest.
    std::string spritesheetPath;

    bool operator==(const PetSpriteManifest&) const = default;

    // Throws json::DecodingError when a member is missing or of the wrong type.
    static PetSpriteManifest fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
