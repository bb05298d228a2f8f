#pragma once

#include "platform/scene/BlendMode.h"
#include "platform/scene/Color.h"
#include "platform/scene/Node.h"
#include "platform/scene/Size.h"
#include "platform/scene/Texture.h"

#include <optional>

namespace orvane::platform::scene {

// Where the texture's corners land, in fractions of the sprite's rectangle (0…1, y up). The fourth
// corner completes the parallelogram.
struct ParallelogramWarp {
    Point lowerLeft{0, 0};
    Point lowerRight{1, 0};
    Point upperLeft{0, 1};
    bool operator==(const ParallelogramWarp&) const = default;
};

// A textured (or plain coloured) rectangle of `size`, placed so that `anchorPoint` (fractions of
// the size, (0.5, 0.5) the centre) lies at the node's position.
//
// Tint: with a texture, red, green and blue are multiplied by (1 − f) + f × colour, f being the
// colour blend factor; white or a factor of 0 leaves the texture as it is. Without a texture the
// sprite is filled with its colour.
class SpriteNode : public Node {
public:
    SpriteNode();
    static std::shared_ptr<SpriteNode> make(TexturePtr texture, Size size);
    // A texture-less sprite filled with `color`.
    static std::shared_ptr<SpriteNode> make(Color color, Size size);

    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr texture);
    Size size() const { return size_; }
    void setSize(Size size);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);
    Color color() const { return color_; }
    void setColor(Color color);
    double colorBlendFactor() const { return colorBlendFactor_; }
    void setColorBlendFactor(double factor);
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode mode);
    const std::optional<ParallelogramWarp>& warp() const { return warp_; }
    void setWarp(std::optional<ParallelogramWarp> warp);

    // The rectangle of `size` around the anchor; the warp does not change it.
    Rect localBounds() const override;

private:
    TexturePtr texture_;
    Size size_;
    Point anchorPoint_{0.5, 0.5};
    Color color_ = Color::white();
    double colorBlendFactor_ = 0;
    BlendMode blendMode_ = BlendMode::alpha;
    std::optional<ParallelogramWarp> warp_;
};

using SpriteNodePtr = std::shared_ptr<SpriteNode>;

} // namespace orvane::platform::scene
