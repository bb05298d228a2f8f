#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane::platform::ui {
class Node;
}

namespace orvane::platform::ui::detail {

// Finds what a window must repaint after an update: each update's tree is compared with the one
// before, node by node through their identities (what each draws, where it draws it, and which
// children it has, in which order). A changed node repaints where it was drawn and where it is
// drawn now; a changed effect (opacity, clip, transform, shadow, scroll) repaints its whole
// subtree. Areas gather until the window takes them.
class DamageTracker {
public:
    // Compares `root` with the tree of the last call and adds what changed.
    void record(const Node* root);
    // Everything changed (a new size, origin or environment; drawing the tree over something).
    void damageAll() { all_ = true; }
    void damage(const Rect& area);
    // The areas gathered since the last call, in root points; none means everything.
    std::optional<std::vector<Rect>> take();

private:
    struct Drawn {
        Rect extent;    // its own drawing
        Rect subtree;   // its own and its descendants' drawing
        std::optional<std::uint64_t> signature;
        std::uint64_t children = 0;   // the identities of its children, in order
        bool drawsSubtree = false;
    };
    using Records = std::unordered_map<std::uint64_t, Drawn>;
    // Records `node` and its subtree into `into`; returns where its subtree draws, and leaves on
    // each node where drawing it may reach (`Node::subtreeReach`).
    Rect walk(const Node& node, std::vector<const Node*>& transforms, Records& into, bool& duplicate) const;
    void add(const Rect& area);

    Records previous_;
    std::vector<Rect> areas_;
    bool all_ = true;
};

} // namespace orvane::platform::ui::detail
