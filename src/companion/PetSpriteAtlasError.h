#pragma once

#include <cstdint>

namespace orvane {

// Why a skin of the companion could not be loaded. Never shown: the companion falls back to the
// normal skin or to no image.
struct PetSpriteAtlasError {
    enum class Case {
        unsupportedSpriteVersion,  // `first`: the manifest's version
        invalidAtlasSize,          // `first`, `second`: the sheet's pixel width and height
        cellOutsideAtlas,          // `first`, `second`: the requested row and column
        missingManifest,
        invalidManifest,
        missingSpritesheet,
        unreadableSpritesheet,
    };
    Case value = Case::missingManifest;
    std::int64_t first = 0;
    std::int64_t second = 0;
    bool operator==(const PetSpriteAtlasError&) const = default;

    static PetSpriteAtlasError unsupportedSpriteVersion(std::int64_t version) { return {Case::unsupportedSpriteVersion, version, 0}; }
    static PetSpriteAtlasError invalidAtlasSize(std::int64_t width, std::int64_t height) { return {Case::invalidAtlasSize, width, height}; }
    static PetSpriteAtlasError cellOutsideAtlas(std::int64_t row, std::int64_t column) { return {Case::cellOutsideAtlas, row, column}; }
    static PetSpriteAtlasError missingManifest() { return {Case::missingManifest}; }
    static PetSpriteAtlasError invalidManifest() { return {Case::invalidManifest}; }
    static PetSpriteAtlasError missingSpritesheet() { return {Case::missingSpritesheet}; }
    static PetSpriteAtlasError unreadableSpritesheet() { return {Case::unreadableSpritesheet}; }
};

} // namespace orvane
