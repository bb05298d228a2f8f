/*
 * Loads a companion skin when it is first asked for and keeps the outcome, atlas or error, under
 * its Halloween flag. An icon request goes through the atlas request, so both share that one
 * stored outcome.
 */
#include "companion/FennoluxPetAtlasCache.h"

namespace orvane {

FennoluxPetAtlasCache& FennoluxPetAtlasCache::shared() {
    static FennoluxPetAtlasCache cache;
    return cache;
}

FennoluxPetAtlasCache::FennoluxPetAtlasCache(std::function<PetSpriteAtlas(bool)> loader) : loader_(std::move(loader)) {}

PetSpriteAtlas FennoluxPetAtlasCache::loadAtlas(bool halloween) {
    auto url = petResourceURL(halloween ? halloweenManifestPath : normalManifestPath);
    if (!url) throw PetSpriteAtlasError::missingManifest();
    return PetSpriteAtlas::load(*url);
}

std::optional<PetSpriteAtlas> FennoluxPetAtlasCache::atlas(bool halloween) {
    auto found = atlasResults_.find(halloween);
    if (found == atlasResults_.end()) {
        // A variant of these two types needs a starting value; the load or the catch below
        // replaces it.
        std::variant<PetSpriteAtlas, PetSpriteAtlasError> outcome = PetSpriteAtlasError::missingManifest();
        // Only this error type is stored. Another exception from the loader leaves the map
        // untouched, so the next request loads again.
        try {
            outcome = loader_ ? loader_(halloween) : loadAtlas(halloween);
        } catch (const PetSpriteAtlasError& error) {
            outcome = error;
        }
        found = atlasResults_.emplace(halloween, std::move(outcome)).first;
    }
    if (auto* atlas = std::get_if<PetSpriteAtlas>(&found->second)) return *atlas;
    return std::nullopt;
}

platform::scene::TexturePtr FennoluxPetAtlasCache::icon(bool halloween) {
    if (auto found = icons_.find(halloween); found != icons_.end() && found->second) return found->second;
    auto sheet = atlas(halloween);
    if (!sheet) return nullptr;
    platform::scene::TexturePtr image;
    try {
        image = sheet->cellImage(0, 0);
    } catch (const PetSpriteAtlasError&) {
        // Nothing is stored here, so a later call tries the cut again.
        return nullptr;
    }
    icons_[halloween] = image;
    return image;
}

} // namespace orvane
