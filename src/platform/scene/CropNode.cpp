/*
 * Ties a crop node to its mask: the crop node shares ownership of the mask, while the mask keeps a
 * plain pointer back that is reset on replacement and destruction so it cannot dangle.
 */
#include "platform/scene/CropNode.h"

#include <stdexcept>

namespace orvane::platform::scene {

CropNode::CropNode() : Node(NodeKind::crop) {}

CropNode::~CropNode() {
    if (mask_) mask_->maskOwner_ = nullptr;
}

std::shared_ptr<CropNode> CropNode::make(std::shared_ptr<Node> mask) {
    auto crop = std::make_shared<CropNode>();
    crop->setMaskNode(std::move(mask));
    return crop;
}

void CropNode::setMaskNode(std::shared_ptr<Node> mask) {
    if (mask == mask_) return;
    if (mask) {
        if (mask->parent() || mask->kind() == NodeKind::scene)
            throw std::invalid_argument("a mask node cannot be in a tree");
        if (mask->maskOwner_) throw std::invalid_argument("the node already masks another crop node");
        // At the top of a tree the walk continues through the crop node which that tree masks, so
        // cycles across nested masks are found too.
        for (const Node* n = this; n; n = n->parent_ ? n->parent_ : n->maskOwner_)
            if (n == mask.get()) throw std::invalid_argument("a crop node cannot be masked by its own tree");
    }
    if (mask_) mask_->maskOwner_ = nullptr;
    mask_ = std::move(mask);
    if (mask_) mask_->maskOwner_ = this;
    subtreeChanged();
}

} // namespace orvane::platform::scene
