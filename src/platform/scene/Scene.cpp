/*
 * Holds a scene's size, scale mode, background and clock, steps the actions in its tree, and finds
 * the nodes under a point. Each update turns the caller's time into a step and lists the nodes
 * that have actions before running any of them, since actions can reshape the tree meanwhile. The
 * setters report a change only when the value differs. Hit testing walks the tree with accumulated
 * transforms and depths, then sorts the hits front to back.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/ActionRunner.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::scene {

namespace {

// Nodes whose actions the next update steps, in tree order; the owning pointer keeps a node
// alive while its own actions remove it from the tree.
struct ActionHolder {
    Node* node;
    std::shared_ptr<Node> keep;
};

void collectActionHolders(Node& node, std::vector<ActionHolder>& out) {
    for (const auto& child : node.children()) {
        // A paused child holds back its whole subtree, not just its own actions.
        if (child->isPaused() || !child->hasActionsInSubtree()) continue;
        if (child->hasActions()) out.push_back({child.get(), child});
        collectActionHolders(*child, out);
    }
}

struct Hit {
    double z;
    size_t order;
    NodePtr node;
};

// Infinite depths of opposite sign add up to NaN, which would break the ordering that the sort in
// nodesAt needs.
double sortableZ(double z) { return std::isnan(z) ? 0 : z; }

void collectHits(const Node& node, const AffineTransform& toScene, double z, Point point, size_t& order,
                 std::vector<Hit>& hits) {
    for (const auto& child : node.children()) {
        if (child->isHidden()) continue;
        AffineTransform world = toScene * child->transform();
        double childZ = sortableZ(z + child->zPosition());
        ++order;
        Rect bounds = child->localBounds();
        if (!bounds.isEmpty()) {
            if (auto inverse = world.inverted(); inverse && bounds.contains(inverse->apply(point)))
                hits.push_back({childZ, order, child});
        }
        // Descends even when the child itself was missed, as its children can lie outside its
        // bounds.
        collectHits(*child, world, childZ, point, order, hits);
    }
}

} // namespace

Scene::Scene(Size size) : Node(NodeKind::scene), size_(size) {}

std::shared_ptr<Scene> Scene::make(Size size) { return std::make_shared<Scene>(size); }

void Scene::setSize(Size size) {
    if (size == size_) return;
    Size old = size_;
    size_ = size;
    changed();
    didChangeSize(old);
}

void Scene::setScaleMode(ScaleMode mode) {
    if (mode == scaleMode_) return;
    scaleMode_ = mode;
    changed();
}

void Scene::setBackgroundColor(Color color) {
    if (color == backgroundColor_) return;
    backgroundColor_ = color;
    changed();
}

std::optional<double> Scene::currentTime() const {
    if (!hasTime_) return std::nullopt;
    return lastTime_;
}

void Scene::listenForChanges(const void* owner, std::function<void()> changed) {
    // Keeps one listener per owner: registering again replaces the earlier one.
    stopListening(owner);
    listeners_.push_back({owner, std::move(changed)});
}

void Scene::stopListening(const void* owner) {
    std::erase_if(listeners_, [owner](const ChangeListener& l) { return l.owner == owner; });
}

void Scene::noteChange() {
    // Called for every property set while actions run: no copies.
    for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i].changed();
}

void Scene::update(double currentTime) {
    if (!std::isfinite(currentTime)) return;
    // A clock that steps back resynchronises without moving anything.
    double dt = hasTime_ && currentTime > lastTime_ ? currentTime - lastTime_ : 0;
    // Stored before the pause check, so paused time is not charged: updates at 10, 11 (paused) and
    // 12 step by 1 at the end, not 2. After a step back from 10 to 4, an update at 5 also steps by
    // 1.
    lastTime_ = currentTime;
    hasTime_ = true;
    if (isPaused()) return;

    if (!hasActionsInSubtree()) return;
    std::vector<ActionHolder> holders;
    if (hasActions()) holders.push_back({this, nullptr});
    collectActionHolders(*this, holders);

    for (const ActionHolder& holder : holders) {
        Node& node = *holder.node;
        // Actions of earlier nodes may have taken this one out of the scene.
        if (&node != this && node.scene() != this) continue;
        // Actions may add or remove actions while they run, so step a snapshot.
        auto running = node.actions_;
        for (const auto& action : running) {
            if (action->cancelled) continue;
            // A fresh action takes its first step without dt, since that interval began before the
            // action was first stepped.
            if (action->fresh)
                action->fresh = false;
            else
                action->elapsed += dt;
            bool finished = action->runner.advanceTo(node, action->elapsed);
            if (finished && !action->cancelled) {
                action->cancelled = true;
                const bool had = node.hasActions();
                std::erase(node.actions_, action);
                node.recountActions(had);
            }
        }
    }
}

std::vector<NodePtr> Scene::nodesAt(Point point) const {
    std::vector<Hit> hits;
    size_t order = 0;
    collectHits(*this, AffineTransform::identity(), 0, point, order, hits);
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.z != b.z) return a.z > b.z;
        // At equal depth the later node in tree order comes first, so a child precedes its parent:
        // order 5 before order 2.
        return a.order > b.order;
    });
    std::vector<NodePtr> nodes;
    nodes.reserve(hits.size());
    for (auto& hit : hits) nodes.push_back(std::move(hit.node));
    return nodes;
}

} // namespace orvane::platform::scene
