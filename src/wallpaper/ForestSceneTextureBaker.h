#pragma once

// Flattens a node subtree into a texture, so that the scene can replace a masked layer by one
// plain sprite with the same pixels.

#include "platform/scene/Node.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Texture.h"

#include <vector>

namespace orvane {

struct ForestSceneTextureBaker {
    // The part of the node's parent's coordinates inside `rect`, at `scale` pixels per point:
    // scale × width by scale × height pixels, each rounded (halves away from zero). None for a
    // rectangle narrower or lower than one point, or when it cannot be drawn. The node stays where
    // it is in its tree.
    platform::scene::TexturePtr bake(const platform::scene::Node& node, const platform::scene::Rect& rect,
                                     double scale) const;
    // Several nodes of one parent drawn together, in their drawing order, into one texture.
    platform::scene::TexturePtr bake(const std::vector<const platform::scene::Node*>& nodes,
                                     const platform::scene::Rect& rect, double scale) const;
};

} // namespace orvane
