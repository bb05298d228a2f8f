/*
 * Holds what a textured or plain coloured rectangle needs for drawing and works out its bounds
 * from size and anchor. Each setter compares first and calls changed() only for a different value;
 * the two factories fill in a fresh node directly.
 */
#include "platform/scene/SpriteNode.h"

namespace orvane::platform::scene {

SpriteNode::SpriteNode() : Node(NodeKind::sprite) {}

std::shared_ptr<SpriteNode> SpriteNode::make(TexturePtr texture, Size size) {
    auto sprite = std::make_shared<SpriteNode>();
    sprite->texture_ = std::move(texture);
    sprite->size_ = size;
    return sprite;
}

std::shared_ptr<SpriteNode> SpriteNode::make(Color color, Size size) {
    auto sprite = std::make_shared<SpriteNode>();
    sprite->color_ = color;
    sprite->size_ = size;
    return sprite;
}

void SpriteNode::setTexture(TexturePtr texture) {
    // Textures compare by identity, so another texture object with the same pixels still counts as
    // a change.
    if (texture == texture_) return;
    texture_ = std::move(texture);
    changed();
}

void SpriteNode::setSize(Size size) {
    if (size == size_) return;
    size_ = size;
    changed();
}

void SpriteNode::setAnchorPoint(Point anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    changed();
}

void SpriteNode::setColor(Color color) {
    if (color == color_) return;
    color_ = color;
    changed();
}

void SpriteNode::setColorBlendFactor(double factor) {
    if (factor == colorBlendFactor_) return;
    colorBlendFactor_ = factor;
    changed();
}

void SpriteNode::setBlendMode(BlendMode mode) {
    if (mode == blendMode_) return;
    blendMode_ = mode;
    changed();
}

void SpriteNode::setWarp(std::optional<ParallelogramWarp> warp) {
    if (warp == warp_) return;
    warp_ = warp;
    changed();
}

Rect SpriteNode::localBounds() const {
    // The anchor ends up at the node's origin: a 100 by 40 sprite anchored at (0.5, 0) spans x
    // from -50 to 50 and y from 0 to 40.
    return Rect(-anchorPoint_.x * size_.width, -anchorPoint_.y * size_.height, size_.width, size_.height).standardized();
}

} // namespace orvane::platform::scene
