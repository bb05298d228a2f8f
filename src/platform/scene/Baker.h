#pragma once

#include "platform/scene/Node.h"
#include "platform/scene/Rect.h"
#include "platform/scene/Texture.h"

#include <memory>
#include <vector>

namespace orvane::platform::scene {

// Draws `node` and its subtree into a new texture: the part of the node's parent's coordinates
// inside `rect`, at `scale` pixels per unit. The texture is round(scale × width) by
// round(scale × height) pixels (halves away from zero), linear filtering. The node is drawn
// with its own position, scale and alpha but without its ancestors', and stays where it is in its
// tree; tinted copies of images made only for this drawing are not kept. None when the rectangle is narrower or lower than 1 unit, the scale is not positive, or
// the result would exceed Texture::maxSide.
std::shared_ptr<Texture> bake(const Node& node, const Rect& rect, double scale);
// The same for several nodes of one parent drawn together into one texture, in the order their
// z positions (then their order in the list) give them.
std::shared_ptr<Texture> bake(const std::vector<const Node*>& nodes, const Rect& rect, double scale);

} // namespace orvane::platform::scene
