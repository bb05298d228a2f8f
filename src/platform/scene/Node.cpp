/*
 * Holds the node tree and keeps parent links, change versions and counts of nodes with actions in
 * step with it. A setter that alters a node's look calls changed(), which climbs to the root
 * raising versions and tells the scene when the root is one. Attaching or detaching a subtree adds
 * its action count to the ancestors or takes it out, in a climb of its own. The climbs part at a
 * mask: version changes pass on to the crop node that owns it, action counts stop there.
 * Transforms and frames are worked out on request from position and scale.
 */
#include "platform/scene/Node.h"

#include "platform/scene/ActionRunner.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace orvane::platform::scene {

namespace {
// Counts up before returning, so the first node gets 1. The atomic keeps serials unique even if
// nodes are made on several threads.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}
} // namespace

Node::Node() : Node(NodeKind::plain) {}

Node::Node(NodeKind kind) : kind_(kind), serial_(nextSerial()) {}

// Children are shared and may outlive this node, so their plain back pointers are cleared. The
// cancelled flag tells any other holder of a running action that its node is gone.
Node::~Node() {
    for (auto& child : children_) child->parent_ = nullptr;
    for (auto& action : actions_) action->cancelled = true;
}

std::shared_ptr<Node> Node::make(std::string name) {
    auto node = std::make_shared<Node>();
    node->setName(std::move(name));
    return node;
}

void Node::changed() {
    ++version_;
    subtreeChanged();
}

// A detached tree only has its versions raised; there is no scene at its top to notify.
void Node::subtreeChanged() {
    // A mask belongs to its crop node's subtree for drawing, though it is not a child.
    Node* top = this;
    for (Node* n = this; n; n = n->parent_ ? n->parent_ : n->maskOwner_) {
        ++n->subtreeVersion_;
        top = n;
    }
    if (top->kind_ == NodeKind::scene) static_cast<Scene*>(top)->noteChange();
}

// Setting the value already held returns early, here and in the setters below, so versions stay
// put and the scene is not told of a change.
void Node::setPosition(Point position) {
    if (position == position_) return;
    position_ = position;
    changed();
}

void Node::setZPosition(double z) {
    if (z == zPosition_) return;
    zPosition_ = z;
    changed();
}

void Node::setXScale(double scale) {
    if (scale == xScale_) return;
    xScale_ = scale;
    changed();
}

void Node::setYScale(double scale) {
    if (scale == yScale_) return;
    yScale_ = scale;
    changed();
}

// May raise the versions twice, once for each axis that differs.
void Node::setScale(double scale) {
    setXScale(scale);
    setYScale(scale);
}

void Node::setAlpha(double alpha) {
    if (alpha == alpha_) return;
    alpha_ = alpha;
    changed();
}

void Node::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    changed();
}

const UserValue* Node::userValue(std::string_view key) const {
    auto it = userData_.find(key);
    return it == userData_.end() ? nullptr : &it->second;
}

// Climbs parents only, so a node inside a mask gets no further than the mask's root. A scene asked
// for its own scene returns itself.
Scene* Node::scene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return root->kind_ == NodeKind::scene ? static_cast<Scene*>(const_cast<Node*>(root)) : nullptr;
}

void Node::addChild(std::shared_ptr<Node> child) { insertChild(std::move(child), children_.size()); }

// The checks come before the first change to the tree, so a refused child leaves it as it was.
void Node::insertChild(std::shared_ptr<Node> child, size_t index) {
    if (!child) throw std::invalid_argument("cannot add a null node");
    if (child->parent_) throw std::invalid_argument("node '" + child->name_ + "' already has a parent");
    if (child->kind_ == NodeKind::scene) throw std::invalid_argument("a scene cannot be a child");
    if (child->maskOwner_) throw std::invalid_argument("node '" + child->name_ + "' is a crop node's mask");
    // Follows mask owners too, so a crop node cannot end up inside its own mask.
    for (const Node* n = this; n; n = n->parent_ ? n->parent_ : n->maskOwner_)
        if (n == child.get()) throw std::invalid_argument("a node cannot be added below itself");
    child->parent_ = this;
    // Read before the child is moved into the list, which leaves the pointer empty.
    const auto running = static_cast<std::ptrdiff_t>(child->nodesWithActions_);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                     std::move(child));
    // The child's count covers its whole subtree: with three acting nodes in it, this node and
    // each ancestor go up by 3.
    if (running) countNodesWithActions(running);
    subtreeChanged();
}

void Node::removeFromParent() {
    if (!parent_) return;
    Node* parent = parent_;
    auto it = std::find_if(parent->children_.begin(), parent->children_.end(),
                           [this](const auto& c) { return c.get() == this; });
    parent_ = nullptr;
    if (it == parent->children_.end()) return;
    // Keep this node alive until we are done with it: the parent may have held the last reference.
    std::shared_ptr<Node> keep = std::move(*it);
    // The slot was emptied by the move above; erasing it closes the gap and keeps the siblings'
    // order.
    parent->children_.erase(it);
    // The climb starts at the old parent because parent_ is already null. This node keeps its own
    // count, to be added again wherever it is attached next.
    if (nodesWithActions_) parent->countNodesWithActions(-static_cast<std::ptrdiff_t>(nodesWithActions_));
    parent->subtreeChanged();
}

void Node::removeAllChildren() {
    if (children_.empty()) return;
    std::vector<std::shared_ptr<Node>> removed;
    // Swapping the list out first means children released at the end of the function are destroyed
    // when the tree is already consistent.
    removed.swap(children_);
    std::ptrdiff_t running = 0;
    for (auto& child : removed) {
        child->parent_ = nullptr;
        running += static_cast<std::ptrdiff_t>(child->nodesWithActions_);
    }
    // One climb takes out the sum: children counting 2 and 1 lower the ancestors by 3.
    if (running) countNodesWithActions(-running);
    subtreeChanged();
}

std::shared_ptr<Node> Node::childNamed(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

std::optional<size_t> Node::indexOfChild(const Node& child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == &child) return i;
    return std::nullopt;
}

// Starts at the parent, so a node is not its own descendant.
bool Node::isDescendant(const Node& ancestor) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == &ancestor) return true;
    return false;
}

// With scale 2 on both axes and position (10, 5), the point (3, 4) maps to (16, 13).
AffineTransform Node::transform() const {
    return AffineTransform{xScale_, 0, 0, yScale_, position_.x, position_.y};
}

AffineTransform Node::sceneTransform() const {
    AffineTransform result = AffineTransform::identity();
    for (const Node* n = this; n; n = n->parent_) {
        // A scene's own position and scale do not move its content.
        if (n->kind_ == NodeKind::scene) break;
        // The ancestor's transform goes on the left so that it applies last. A child at (1, 0)
        // under a parent at (10, 0) with scale 2 has its origin at (12, 0).
        result = n->transform() * result;
    }
    return result;
}

Rect Node::frame() const {
    Rect bounds = localBounds();
    if (bounds.isEmpty()) return Rect(position_, Size{});
    return transform().apply(bounds);
}

// An empty optional means nothing is drawn, which keeps empty nodes from stretching the union
// towards their positions. Hidden children are skipped, but the node's own hidden flag is not
// looked at.
std::optional<Rect> Node::accumulatedLocalFrame() const {
    std::optional<Rect> result;
    Rect own = localBounds();
    if (!own.isEmpty()) result = own;
    for (const auto& child : children_) {
        if (child->hidden_) continue;
        if (auto inner = child->accumulatedLocalFrame()) {
            Rect r = child->transform().apply(*inner);
            result = result ? result->united(r) : r;
        }
    }
    return result;
}

Rect Node::accumulatedFrame() const {
    auto local = accumulatedLocalFrame();
    if (!local) return Rect(position_, Size{});
    return transform().apply(*local);
}

void Node::run(const Action& action) { run(action, std::string()); }

// An empty key marks an action that key lookups cannot find, replace or remove.
void Node::run(const Action& action, const std::string& key) {
    if (!key.empty()) removeAction(key);
    // Taken after the removal, which has done its own recount. Replacing a node's only action thus
    // counts -1 and then +1.
    const bool had = hasActions();
    actions_.push_back(std::make_shared<RunningAction>(action.spec(), key));
    recountActions(had);
}

void Node::removeAction(std::string_view key) {
    if (key.empty()) return;
    const bool had = hasActions();
    std::erase_if(actions_, [key](const std::shared_ptr<RunningAction>& a) {
        if (a->key != key) return false;
        a->cancelled = true;
        return true;
    });
    recountActions(had);
}

void Node::removeAllActions() {
    const bool had = hasActions();
    for (auto& action : actions_) action->cancelled = true;
    actions_.clear();
    recountActions(had);
}

// Follows parents, not mask owners. The sum is done in signed arithmetic because delta may be
// negative while the stored count is unsigned.
void Node::countNodesWithActions(std::ptrdiff_t delta) {
    Node* top = this;
    for (Node* n = this; n; n = n->parent_) {
        n->nodesWithActions_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(n->nodesWithActions_) + delta);
        top = n;
    }
    // Actions that start move the scene at its next update.
    if (delta > 0 && top->kind_ == NodeKind::scene) static_cast<Scene*>(top)->noteChange();
}

// Only the step between none and some counts: going from two actions to one changes nothing, from
// one to none takes this node out.
void Node::recountActions(bool had) {
    if (had != hasActions()) countNodesWithActions(had ? -1 : 1);
}

bool Node::hasActions() const { return !actions_.empty(); }

bool Node::hasAction(std::string_view key) const {
    if (key.empty()) return false;
    return std::any_of(actions_.begin(), actions_.end(), [key](const auto& a) { return a->key == key; });
}

bool Node::isAnimating() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->animates; });
}

} // namespace orvane::platform::scene
