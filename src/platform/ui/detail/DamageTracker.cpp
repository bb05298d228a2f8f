#include "platform/ui/detail/DamageTracker.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Node.h"
#include "platform/ui/detail/DrawSignature.h"

namespace orvane::platform::ui::detail {

namespace {

// Beyond this many separate areas one repaint of everything is cheaper to track.
constexpr std::size_t maximumAreas = 48;

Rect throughTransforms(Rect r, const std::vector<const Node*>& transforms) {
    for (auto it = transforms.rbegin(); it != transforms.rend(); ++it) r = (*it)->mapSubtreeRect(r);
    return r;
}

} // namespace

Rect DamageTracker::walk(const Node& node, std::vector<const Node*>& transforms, Records& into, bool& duplicate) const {
    Drawn drawn;
    drawn.extent = throughTransforms(node.drawExtent(), transforms);
    drawn.signature = node.drawSignature();
    drawn.drawsSubtree = node.drawsSubtree();
    DrawSignature children;
    Rect below, reachBelow;
    // A hidden subtree is left out: it draws nothing, so nothing in it can damage the window;
    // its nodes count as new once it shows again.
    if (!node.hidesSubtree() && !node.children().empty()) {
        // One list of the transforms above serves the whole walk: a copy for each node would
        // allocate for every node below a clip or a scroll view.
        if (drawn.drawsSubtree) transforms.push_back(&node);
        for (const auto& child : node.children()) {
            children.add(child->identity());
            below = below.united(walk(*child, transforms, into, duplicate));
            reachBelow = reachBelow.united(*child->subtreeReach_);
        }
        if (drawn.drawsSubtree) transforms.pop_back();
    }
    drawn.children = children.value();
    drawn.subtree = drawn.extent.united(below);
    // Shadows and blurs reach past what they wrap.
    if (drawn.drawsSubtree) drawn.subtree = drawn.subtree.united(throughTransforms(node.mapSubtreeRect(below), transforms));
    // Drawing a damaged area skips a subtree that cannot reach it; like a skipped leaf, each node
    // is granted strokes and glyphs a little past its frame.
    Rect reach = drawn.extent.united(throughTransforms(node.frame().insetBy(-DrawContext::overhang, -DrawContext::overhang), transforms)).united(reachBelow);
    if (drawn.drawsSubtree) reach = reach.united(throughTransforms(node.mapSubtreeRect(reachBelow), transforms));
    node.subtreeReach_ = reach.united(drawn.subtree);
    if (!into.emplace(node.identity(), drawn).second) duplicate = true;
    return drawn.subtree;
}

void DamageTracker::record(const Node* root) {
    Records now;
    now.reserve(previous_.size());
    bool duplicate = false;
    std::vector<const Node*> transforms;
    if (root) walk(*root, transforms, now, duplicate);
    // Two nodes of one identity cannot be told apart.
    if (duplicate) all_ = true;
    if (!all_) {
        for (const auto& [identity, drawn] : now) {
            auto before = previous_.find(identity);
            if (before == previous_.end()) {
                add(drawn.extent);
                continue;
            }
            const Drawn& old = before->second;
            const bool sameDrawing = drawn.signature && old.signature && *drawn.signature == *old.signature;
            if (sameDrawing && drawn.extent == old.extent && drawn.children == old.children) continue;
            if (drawn.drawsSubtree || drawn.children != old.children) {
                add(old.subtree);
                add(drawn.subtree);
            } else {
                add(old.extent);
                add(drawn.extent);
            }
        }
        for (const auto& [identity, old] : previous_)
            if (!now.count(identity)) add(old.extent);
    }
    previous_ = std::move(now);
}

void DamageTracker::damage(const Rect& area) { add(area); }

void DamageTracker::add(const Rect& area) {
    if (all_ || area.isEmpty()) return;
    for (auto& existing : areas_) {
        if (existing.intersection(area) == area) return;
        if (area.intersection(existing) == existing) {
            existing = area;
            return;
        }
    }
    areas_.push_back(area);
    if (areas_.size() > maximumAreas) {
        all_ = true;
        areas_.clear();
    }
}

std::optional<std::vector<Rect>> DamageTracker::take() {
    std::optional<std::vector<Rect>> taken;
    if (!all_) taken = std::move(areas_);
    areas_.clear();
    all_ = false;
    return taken;
}

} // namespace orvane::platform::ui::detail
