#pragma once

#include "platform/scene/Node.h"

namespace orvane::platform::scene {

// Draws its children through a mask: each pixel of the children is multiplied by the alpha that
// the mask node draws there. The mask node is not a child; it is placed in the crop node's own
// coordinates. Without a mask the children draw as usual. The crop node and everything in it
// draw at the crop node's global z; inside, children follow the usual z rules.
class CropNode : public Node {
public:
    CropNode();
    ~CropNode() override;
    static std::shared_ptr<CropNode> make(std::shared_ptr<Node> mask = nullptr);

    const std::shared_ptr<Node>& maskNode() const { return mask_; }
    // A node used as the mask of another crop node, or one with a parent, throws
    // std::invalid_argument.
    void setMaskNode(std::shared_ptr<Node> mask);

private:
    std::shared_ptr<Node> mask_;
};

using CropNodePtr = std::shared_ptr<CropNode>;

} // namespace orvane::platform::scene
