#pragma once

// The companion's sprite in a view tree: a FennoluxPetSpriteLayerView kept for as long as the
// view keeps its place, given the skin of the environment's Halloween-art flag and the four
// inputs on every build. It takes whatever frame its parent gives it.

#include "companion/FennoluxPetAnimation.h"
#include "platform/scene/Texture.h"
#include "platform/ui/View.h"

namespace orvane {

class FennoluxPetAtlasCache;
class FennoluxPetMouseLookTracker;

struct FennoluxPetSpriteView {
    FennoluxPetAnimation animation;
    bool reducesMotion = false;
    bool reducedPerformance = false;
    bool isActive = false;
    // The process's cache when none.
    FennoluxPetAtlasCache* atlasCache = nullptr;
    // While given, the pet looks where the tracker says, and `animation` is its pose while the
    // eyes rest. A new direction re-poses the sprite and redraws its rectangle alone: the pointer
    // moving around the pet never builds the views again.
    FennoluxPetMouseLookTracker* lookTracker = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // The sheet of the skin asked for; a Halloween skin that failed gives the normal sheet, and
    // with both failed there is none (the sprite then stays transparent).
    static platform::scene::TexturePtr spritesheet(FennoluxPetAtlasCache& cache, bool halloween);
    // The pose shown: looking where the tracker points, else `animation`.
    static FennoluxPetAnimation posed(const FennoluxPetAnimation& animation, const FennoluxPetMouseLookTracker* lookTracker);
};

} // namespace orvane
