#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Node.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvane::platform::ui::detail {

// Finds what a window must repaint after an update: each update's tree is compared with the one
// before, node by node through their identities (what each draws, where it draws it, and which
// children it has, in which order). A changed node repaints where it was drawn and where it is
// drawn now; a changed effect (opacity, clip, transform, shadow, scroll) repaints its whole
// subtree. Areas gather until the window takes them.
//
// Only the nodes resolved or placed anew since the last comparison are looked at again (with
// everything below an effect that changed): a part of the tree the update kept as it was keeps
// what was recorded of it. Nodes that cannot tell whether their drawing changed repaint at every
// update, as before.
class DamageTracker {
public:
    // Compares `root` with the tree of the last call and adds what changed.
    void record(const Node* root);
    // Everything changed (a new size, origin or environment; drawing the tree over something).
    void damageAll() { all_ = true; }
    void damage(const Rect& area);
    // The window's area in root points. Only what lies inside it is kept: a long list's rows
    // that moved below the window are no damage, and do not count towards the areas that make
    // one repaint of everything cheaper.
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    // The areas gathered since the last call, in root points; none means everything.
    std::optional<std::vector<Rect>> take();

private:
    struct Drawn {
        Rect extent;    // its own drawing
        Rect subtree;   // its own and its descendants' drawing
        std::optional<std::uint64_t> signature;
        std::optional<std::uint64_t> overlay;
        std::optional<Node::DrawCells> cells;
        Rect overlayExtent;
        std::uint64_t children = 0;   // the identities of its children, in order
        std::vector<std::uint64_t> childIdentities;
        std::uint64_t parent = 0;
        std::uint64_t walked = 0;     // the comparison that last met it
        bool drawsSubtree = false;
    };
    using Records = std::unordered_map<std::uint64_t, Drawn>;
    // Compares `node` and what changed below it with their records and brings those up to date;
    // returns where its subtree draws, and leaves on each node where drawing it may reach
    // (`Node::subtreeReach`). `all`: every node below is compared, changed or not.
    Rect walk(const Node& node, std::uint64_t parent, std::vector<const Node*>& transforms, bool all);
    // The node at `identity` and what was below it left the tree (held by `parent`).
    void forget(std::uint64_t identity, std::uint64_t parent);
    void add(const Rect& area);
    // A drawing that changed in some of its cells only: adds those cells, where they were and
    // where they are, and says so; false when the two drawings do not compare cell by cell.
    bool addChangedCells(const Drawn& old, const Drawn& drawn);

    Records records_;
    // Nodes that cannot tell whether their drawing changed.
    std::unordered_set<std::uint64_t> uncertain_;
    std::vector<Rect> areas_;
    std::optional<Rect> bounds_;
    std::uint64_t comparison_ = 0;
    std::uint64_t rootIdentity_ = 0;
    // The update moment of the last comparison: nodes changed since are compared again.
    std::uint64_t recordedAt_ = 0;
    bool duplicate_ = false;
    bool all_ = true;
};

} // namespace orvane::platform::ui::detail
