#include "platform/ui/detail/DamageTracker.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Node.h"
#include "platform/ui/detail/DrawSignature.h"

#include <algorithm>

namespace orvane::platform::ui::detail {

namespace {

// Beyond this many separate areas one repaint of everything is cheaper to track.
constexpr std::size_t maximumAreas = 48;

Rect throughTransforms(Rect r, const std::vector<const Node*>& transforms) {
    for (auto it = transforms.rbegin(); it != transforms.rend(); ++it) r = (*it)->mapSubtreeRect(r);
    return r;
}

} // namespace

Rect DamageTracker::walk(const Node& node, std::uint64_t parent, std::vector<const Node*>& transforms, bool all) {
    const std::uint64_t identity = node.identity();
    auto [at, isNew] = records_.try_emplace(identity);
    Drawn& record = at->second;
    // Unchanged since the last comparison (and under effects that did not change): what was
    // recorded stands, and so does where it may reach.
    if (!isNew && !all && !node.changedSince(recordedAt_) && node.subtreeReach_ && record.walked != comparison_) {
        record.walked = comparison_;
        record.parent = parent;
        return record.subtree;
    }
    if (!isNew && record.walked == comparison_) duplicate_ = true;
    const Drawn old = isNew ? Drawn{} : std::move(record);
    Drawn drawn;
    drawn.parent = parent;
    drawn.walked = comparison_;
    drawn.extent = throughTransforms(node.drawExtent(), transforms);
    drawn.signature = node.drawSignature();
    drawn.drawsSubtree = node.drawsSubtree();
    if ((drawn.cells = node.drawCells()))
        for (auto& cell : drawn.cells->cells) cell.extent = throughTransforms(cell.extent, transforms);
    if (auto overlay = node.overlay()) {
        drawn.overlay = overlay->signature;
        drawn.overlayExtent = throughTransforms(overlay->extent, transforms);
    }
    const bool sameDrawing = !isNew && drawn.signature && old.signature && *drawn.signature == *old.signature;
    // An effect that changed moves or repaints everything below it: all of it is compared anew.
    const bool below = all || (drawn.drawsSubtree && !(sameDrawing && drawn.extent == old.extent));
    DrawSignature children;
    Rect subtree, reachBelow;
    // A hidden subtree is left out: it draws nothing, so nothing in it can damage the window;
    // its nodes count as new once it shows again.
    if (!node.hidesSubtree() && !node.children().empty()) {
        // One list of the transforms above serves the whole walk: a copy for each node would
        // allocate for every node below a clip or a scroll view.
        if (drawn.drawsSubtree) transforms.push_back(&node);
        drawn.childIdentities.reserve(node.children().size());
        for (const auto& child : node.children()) {
            children.add(child->identity());
            drawn.childIdentities.push_back(child->identity());
            subtree = subtree.united(walk(*child, identity, transforms, below || isNew));
            reachBelow = reachBelow.united(*child->subtreeReach_);
        }
        if (drawn.drawsSubtree) transforms.pop_back();
    }
    drawn.children = children.value();
    drawn.subtree = drawn.extent.united(subtree);
    // Shadows and blurs reach past what they wrap.
    if (drawn.drawsSubtree) drawn.subtree = drawn.subtree.united(throughTransforms(node.mapSubtreeRect(subtree), transforms));
    // Drawing a damaged area skips a subtree that cannot reach it; like a skipped leaf, each node
    // is granted strokes and glyphs a little past its frame.
    Rect reach = drawn.extent.united(throughTransforms(node.frame().insetBy(-DrawContext::overhang, -DrawContext::overhang), transforms)).united(reachBelow);
    if (drawn.drawsSubtree) reach = reach.united(throughTransforms(node.mapSubtreeRect(reachBelow), transforms));
    node.subtreeReach_ = reach.united(drawn.subtree);

    if (!drawn.signature) uncertain_.insert(identity);
    else if (!isNew && !old.signature) uncertain_.erase(identity);
    if (!isNew) {
        // Children that left take their drawing with them.
        if (old.children != drawn.children)
            for (std::uint64_t gone : old.childIdentities)
                if (std::find(drawn.childIdentities.begin(), drawn.childIdentities.end(), gone) == drawn.childIdentities.end()) forget(gone, identity);
        if (!(sameDrawing && drawn.extent == old.extent && drawn.children == old.children)) {
            if (drawn.drawsSubtree || drawn.children != old.children) {
                add(old.subtree);
                add(drawn.subtree);
            } else if (!addChangedCells(old, drawn)) {
                add(old.extent);
                add(drawn.extent);
            }
        }
        if (drawn.overlay != old.overlay || drawn.overlayExtent != old.overlayExtent) {
            add(old.overlayExtent);
            add(drawn.overlayExtent);
        }
    } else {
        add(drawn.extent);
    }
    // The record may have moved while the children were walked.
    Rect result = drawn.subtree;
    records_[identity] = std::move(drawn);
    return result;
}

void DamageTracker::forget(std::uint64_t identity, std::uint64_t parent) {
    auto found = records_.find(identity);
    // Met again elsewhere in this comparison (an explicit id that moved), it is no longer this
    // parent's to forget.
    if (found == records_.end() || found->second.parent != parent || found->second.walked == comparison_) return;
    Drawn gone = std::move(found->second);
    records_.erase(found);
    uncertain_.erase(identity);
    add(gone.extent);
    for (std::uint64_t child : gone.childIdentities) forget(child, identity);
}

void DamageTracker::record(const Node* root) {
    ++comparison_;
    duplicate_ = false;
    std::vector<const Node*> transforms;
    const std::uint64_t rootIdentity = root ? root->identity() : 0;
    // A root of another identity replaces the old one and all it held.
    if (rootIdentity_ && rootIdentity_ != rootIdentity) forget(rootIdentity_, 0);
    rootIdentity_ = rootIdentity;
    if (root) walk(*root, 0, transforms, false);
    // Nodes that cannot tell whether their drawing changed repaint where they are, as if changed.
    for (std::uint64_t identity : uncertain_) {
        auto found = records_.find(identity);
        if (found == records_.end() || found->second.walked == comparison_) continue;
        add(found->second.extent);
    }
    // Two nodes of one identity cannot be told apart.
    if (duplicate_) all_ = true;
    recordedAt_ = Node::updateMoment();
    Node::beginUpdate();
}

bool DamageTracker::addChangedCells(const Drawn& old, const Drawn& drawn) {
    if (!old.cells || !drawn.cells || old.cells->shared != drawn.cells->shared || old.cells->cells.size() != drawn.cells->cells.size())
        return false;
    for (std::size_t i = 0; i < drawn.cells->cells.size(); ++i) {
        const Node::DrawCell &before = old.cells->cells[i], &now = drawn.cells->cells[i];
        if (before == now) continue;
        // A cell never repaints past the drawing it belongs to; where it was and where it is now
        // overlap, so they repaint as one area.
        add(before.extent.intersection(old.extent).united(now.extent.intersection(drawn.extent)));
    }
    return true;
}

void DamageTracker::damage(const Rect& area) { add(area); }

void DamageTracker::add(const Rect& added) {
    if (all_) return;
    const Rect area = bounds_ ? added.intersection(*bounds_) : added;
    if (area.isEmpty()) return;
    for (const auto& existing : areas_)
        if (existing.intersection(area) == area) return;
    // The areas it covers go: a list's whole column may come after its rows.
    std::erase_if(areas_, [&](const Rect& existing) { return area.intersection(existing) == existing; });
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
