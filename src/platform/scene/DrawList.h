#pragma once

// The flattened, sorted list of what a node tree draws, and the painting of one item; internal
// to the scene layer (the renderer and the baker share it).

#include "platform/scene/AffineTransform.h"
#include "platform/scene/BlendMode.h"
#include "platform/scene/CairoFwd.h"
#include "platform/scene/Node.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvane::platform::scene {

class SpriteNode;

// Whole device pixels, [x0, x1) × [y0, y1), y down.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool operator==(const PixelBox&) const = default;
    PixelBox intersection(const PixelBox& other) const;
    PixelBox united(const PixelBox& other) const;
};

struct DrawItem {
    const Node* node = nullptr;
    AffineTransform world; // node coordinates → scene coordinates
    double alpha = 1;      // multiplied down the tree, 0…1
    double z = 0;          // global z
    std::uint64_t signature = 0; // changes whenever anything that affects the item's pixels does
    // What the item draws and where, whichever node draws it: equal for a node made anew with the
    // looks and place of one that went. Leaves out the drawing order, which the renderer checks
    // by itself.
    std::uint64_t looks = 0;
    bool animating = false;
    BlendMode blend = BlendMode::alpha;
    PixelBox bounds;              // device pixels it may touch (after `computeBounds`)
    std::vector<DrawItem> inner;  // crop nodes: their children
    std::vector<DrawItem> mask;   // crop nodes: their mask
    bool hasMask = false;
};

std::uint64_t mixHash(std::uint64_t seed, std::uint64_t value);

// Appends what `node` and its subtree draw. `parent` holds the transform, alpha, z, signature and
// animation state inherited from above.
void flattenNode(const Node& node, const DrawItem& parent, std::vector<DrawItem>& out);
// Lower global z first; equal z keeps the order given (tree order).
void sortDrawList(std::vector<DrawItem>& items);
// Fills in `bounds` (clipped to `clip`) for the items and, for crop nodes, from their insides.
void computeBounds(std::vector<DrawItem>& items, const AffineTransform& deviceFromScene, const PixelBox& clip);
// Calls `visit` for every sprite among the items, inside crop nodes and their masks too.
void forEachSprite(const std::vector<DrawItem>& items, const std::function<void(const SpriteNode&)>& visit);
// The factors a sprite's picture is multiplied by, red, green and blue; none when it is drawn as
// it is.
std::optional<std::array<double, 3>> spriteTint(const SpriteNode& sprite);
// Draws one item; `cr` holds no transform of its own (identity = device pixels).
void paintItem(cairo_t* cr, const DrawItem& item, const AffineTransform& deviceFromScene);

} // namespace orvane::platform::scene
