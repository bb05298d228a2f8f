#pragma once

// The two radial glows the scene draws its soft lights with, made once. The soft dot also stands
// in for every procedural texture that cannot be drawn.

#include "platform/scene/Texture.h"

namespace orvane {

struct ForestSceneGlowTextures {
    // 128 × 128 pixels: white fading out from the centre to a radius of 62. None only when not
    // even a small bitmap can be made; callers then leave their glow out.
    static const platform::scene::TexturePtr& softDot();
    // 256 × 256 pixels, a fuller glow to the edge; the soft dot when it cannot be drawn.
    static const platform::scene::TexturePtr& radialGlow();
};

} // namespace orvane
