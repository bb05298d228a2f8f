#pragma once

// The companion's two skins, loaded at most once each for the life of the process. A skin that
// failed stays failed: a broken Halloween manifest costs one load, not one per frame. The cache
// never puts one skin in place of the other; callers fall back themselves. Main thread only.

#include "companion/PetSpriteAtlas.h"

#include <functional>
#include <map>
#include <optional>
#include <variant>

namespace orvane {

class FennoluxPetAtlasCache {
public:
    static constexpr const char* normalManifestPath = "assets/fennolux-pet/pet.json";
    static constexpr const char* halloweenManifestPath = "assets/fennolux-pet/halloween/pibbet-halloween-pet.json";

    // The process's one cache.
    static FennoluxPetAtlasCache& shared();

    // A cache of its own (tests); `loader` stands in for `loadAtlas`.
    explicit FennoluxPetAtlasCache(std::function<PetSpriteAtlas(bool halloween)> loader = nullptr);

    // The skin's atlas, loaded on first request; none once it failed.
    std::optional<PetSpriteAtlas> atlas(bool halloween);
    // Cell (0, 0) of the skin, cut once; none without an atlas.
    platform::scene::TexturePtr icon(bool halloween);

    // Finds the skin's manifest among the resources and loads it; throws PetSpriteAtlasError.
    static PetSpriteAtlas loadAtlas(bool halloween);

    const std::map<bool, std::variant<PetSpriteAtlas, PetSpriteAtlasError>>& atlasResults() const { return atlasResults_; }

private:
    std::function<PetSpriteAtlas(bool)> loader_;
    std::map<bool, std::variant<PetSpriteAtlas, PetSpriteAtlasError>> atlasResults_;
    std::map<bool, platform::scene::TexturePtr> icons_;
};

} // namespace orvane
