#include "platform/ui/ViewGraph.h"

#include "platform/ui/CursorStack.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/Text.h"
#include "platform/ui/detail/DamageTracker.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/Presentations.h"
#include "platform/ui/nodes/BasicNodes.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <cairo.h>

#include <algorithm>
#include <limits>

namespace orvane::platform::ui {

ViewGraph::ViewGraph(View root, Environment environment)
    : rootView_(std::move(root)), environment_(std::move(environment)), sharedEnvironment_(std::make_shared<const Environment>(environment_)) {
    state_ = std::make_unique<detail::GraphState>([this] { invalidate(); });
    state_->setOwner(this);
    state_->setRunLoop(runLoop());
    state_->setFrameTime(clock().monotonic());
    presentations_ = std::make_unique<detail::PresentationController>(*this);
    damage_ = std::make_unique<detail::DamageTracker>();
}

ViewGraph::~ViewGraph() {
    // Clean-up below may run the views' code (task cancellation writing state): the graph no
    // longer answers it.
    destroying_ = true;
    onNeedsUpdate = nullptr;
    onNeedsDisplay = nullptr;
    frameTimer_.cancel();
    for (std::size_t i = 0; i < state_->interaction().cursorsPushed.size(); ++i) CursorStack::shared().pop();
    presentations_.reset();
    state_->lifecycle().cancelAll();
}

platform::RunLoop* ViewGraph::runLoop() const { return environment_.effectiveRunLoop(); }

void ViewGraph::setRoot(View root) {
    rootView_ = std::move(root);
    invalidate();
}

void ViewGraph::setEnvironment(Environment environment) {
    environment_ = std::move(environment);
    sharedEnvironment_ = std::make_shared<const Environment>(environment_);
    state_->setRunLoop(runLoop());
    damage_->damageAll();
    invalidate();
}

void ViewGraph::notifyNeedsUpdate(bool wasClean) {
    if (wasClean && onNeedsUpdate) onNeedsUpdate();
}

void ViewGraph::setSize(Size size) {
    if (size == size_) return;
    size_ = size;
    damage_->damageAll();
    damage_->setBounds(Rect(origin_.x, origin_.y, size_.width, size_.height));
    bool wasClean = !needsUpdate();
    needsLayout_ = true;
    notifyNeedsUpdate(wasClean);
}

void ViewGraph::setOrigin(Point origin) {
    if (origin == origin_) return;
    origin_ = origin;
    damage_->damageAll();
    damage_->setBounds(Rect(origin_.x, origin_.y, size_.width, size_.height));
    setNeedsLayout();
}

void ViewGraph::invalidate() {
    if (destroying_) return;
    state_->markAllChanged();
    scheduleRebuild();
}

void ViewGraph::scheduleRebuild() {
    if (destroying_) return;
    visitsAll_ = true;
    scheduleVisit();
}

void ViewGraph::scheduleRebuild(const Node& node) {
    if (destroying_) return;
    for (const Node* n = &node; n; n = n->parent()) {
        if (auto* component = dynamic_cast<const ComponentNode*>(n)) {
            state_->markVisit(component->recordIdentity());
            return;
        }
    }
    scheduleRebuild();
}

void ViewGraph::scheduleVisit() {
    if (destroying_) return;
    // Writes made inside `withAnimation` animate the rebuild they cause.
    if (auto animation = currentAnimation()) pendingAnimation_ = animation;
    bool wasClean = !needsUpdate();
    needsRebuild_ = true;
    notifyNeedsUpdate(wasClean);
}

void ViewGraph::setNeedsDisplay(const Rect& area) {
    if (destroying_) return;
    damage_->damage(area);
    if (onNeedsDisplay) onNeedsDisplay(area);
}

void ViewGraph::setNeedsLayout() {
    if (destroying_) return;
    bool wasClean = !needsUpdate();
    needsLayout_ = true;
    notifyNeedsUpdate(wasClean);
}

bool ViewGraph::needsUpdate() const {
    if (needsRebuild_ || needsLayout_ || presentations_->needsUpdate()) return true;
    return isAnimating() && clock().monotonic() != state_->frameTime();
}

bool ViewGraph::isAnimating() const {
    double t = state_->frameTime();
    if (state_->animator().isRunning(t) || state_->wantsFrames() || presentations_->isAnimating()) return true;
    for (auto& [id, scroll] : state_->interaction().scrolls)
        if (t - scroll.lastScrolled < ScrollNode::indicatorLinger) return true;
    return false;
}

bool ViewGraph::onlyDrawingsMove() const {
    const double t = state_->frameTime();
    if (state_->animator().movesGeometry(t) || state_->wantsFrames() || presentations_->isAnimating()) return false;
    for (auto& [id, scroll] : state_->interaction().scrolls)
        if (t - scroll.lastScrolled < ScrollNode::indicatorLinger) return false;
    return true;
}

void ViewGraph::rebuild() {
    needsRebuild_ = false;
    state_->beginBuild(std::exchange(visitsAll_, false));
    state_->setBuildAnimation(pendingAnimation_);
    pendingAnimation_.reset();
    state_->setPreviousTree(tree_);
    NodePtr previous = std::exchange(tree_, std::make_shared<RootNode>(rootView_.node()));
    // The root's content stays in its place under the new root.
    if (const NodePtr& content = tree_->children().front(); content && previous && !state_->keepsPreviousTree() && content->parent() == previous.get())
        content->adopt(*tree_, 0);
    ResolveContext context(*state_, sharedEnvironment_, 0x6F7276616E65ull);
    context = context.withAnimation(state_->buildAnimation());
    tree_->resolve(context);
    needsLayout_ = true;
}

void ViewGraph::layout() {
    needsLayout_ = false;
    const bool moving = state_->animator().movesGeometry(state_->frameTime());
    if (moving || laidOutMoving_ || layoutEpoch_ == 0) layoutEpoch_ = Node::newLayoutEpoch();
    laidOutMoving_ = moving;
    // A lazy list that measured rows it had only estimated asks for another pass, so the scroll
    // view around it knows its true length; once measured, a row keeps its height, so a few
    // passes settle any list.
    for (int pass = 0; pass < 4; ++pass) {
        Node::beginLayoutPass(layoutEpoch_);
        ProposedSize offer(size_);
        tree_->sizeThatFits(offer);
        tree_->place(Rect(origin_.x, origin_.y, size_.width, size_.height), offer);
        if (!state_->takeLayoutPassRequest()) break;
    }
}

void ViewGraph::update() {
    Node::beginUpdate();
    double previous = state_->frameTime();
    state_->setFrameTime(clock().monotonic());
    // Moving values are laid out again at the new frame time; those that only change how a node
    // draws need no layout, only their nodes compared again.
    const bool clockMoved = tree_ && state_->frameTime() != previous;
    if (clockMoved && (state_->animator().movesGeometry(previous) || state_->wantsFrames())) needsLayout_ = true;
    bool rebuilt = false, laidOut = false;
    for (int round = 0; round < 2; ++round) {
        // Sizes reported during the extra layout are recorded without calling anyone.
        state_->setSizeActionsSuppressed(round > 0);
        if (!tree_ || needsRebuild_) {
            rebuild();
            rebuilt = true;
        }
        rebuilt = rebuilt || std::exchange(buildPending_, false);
        if (needsLayout_) {
            layout();
            laidOut = true;
        }
        if (!state_->runSizeActions() || !needsRebuild_) break;
    }
    state_->setSizeActionsSuppressed(false);
    if (rebuilt) state_->endBuild();
    afterUpdate(rebuilt, laidOut);
    bool drawingsMoved = false;
    if (clockMoved)
        for (std::uint64_t identity : state_->animator().movingDrawings(previous))
            if (Node* node = state_->nodeWithIdentity(identity, tree_.get())) {
                node->markDrawingMoved();
                drawingsMoved = true;
            }
    if (rebuilt || laidOut || drawingsMoved) damage_->record(tree_.get());
    // Presentations drawn into this surface and views on their way out are not in the tree.
    if (!presentations().empty() || !state_->animator().removals().empty()) damage_->damageAll();
    if (rebuilt || laidOut) didUpdate.emit();
}

std::optional<std::vector<Rect>> ViewGraph::takeDamage() { return damage_->take(); }

void ViewGraph::afterUpdate(bool rebuilt, bool laidOut) {
    if (!state_->interaction().scrollRequests.empty()) applyScrollRequests();
    // A lazy list builds the rows that scroll into view as it is laid out, not in a build: a row
    // built so whose binding asks for the focus (the row Home or End went to) takes it then.
    if (rebuilt || (laidOut && state_->followedVersion() != reconciledFollowed_)) reconcileFocus();
    if (rebuilt || laidOut) syncPresentations();
    presentations_->updateAll();
    for (auto& action : state_->lifecycle().takeActions()) action();
    scheduleFrames();
}

void ViewGraph::scheduleFrames() {
    platform::RunLoop* loop = runLoop();
    if (!loop || !isAnimating()) {
        frameTimer_.cancel();
        return;
    }
    auto frame = [this] {
        if (destroying_) return;
        // A frame in which only drawings move (a ring's stroke growing) lays nothing out.
        if (!onlyDrawingsMove()) needsLayout_ = true;
        if (onNeedsUpdate) onNeedsUpdate();
    };
    // Scroll indicators that only wait before they fade change nothing until the fade begins:
    // one frame then instead of a frame every sixtieth of a second.
    const double t = state_->frameTime();
    const double hold = ScrollNode::indicatorLinger - ScrollNode::indicatorFade;
    bool onlyHolding = !state_->animator().isRunning(t) && !state_->wantsFrames() && !presentations_->isAnimating();
    double fadeBegins = std::numeric_limits<double>::infinity();
    for (auto& [id, scroll] : state_->interaction().scrolls) {
        double since = t - scroll.lastScrolled;
        if (since < hold) fadeBegins = std::min(fadeBegins, scroll.lastScrolled + hold);
        else if (since < ScrollNode::indicatorLinger) onlyHolding = false;
    }
    if (onlyHolding) {
        framesRepeat_ = false;
        frameTimer_ = loop->oneShot(std::max(0.0, fadeBegins - clock().monotonic()), frame);
        return;
    }
    // Once the clock has moved on, an animating graph already counts as dirty, so a frame
    // would not reach the host through `setNeedsLayout`: every frame tells it.
    if (!frameTimer_.isScheduled() || !framesRepeat_) {
        framesRepeat_ = true;
        frameTimer_ = loop->repeating(1.0 / 60, frame);
    }
}

Size ViewGraph::sizeThatFits(ProposedSize proposal) {
    // A build for measuring (a window sized to its content, before it is shown) ends with the
    // next update, as any other: what left the tree is let go and the appear actions run.
    if (!tree_ || needsRebuild_) {
        rebuild();
        buildPending_ = true;
    }
    if (layoutEpoch_ == 0) layoutEpoch_ = Node::newLayoutEpoch();
    Node::beginLayoutPass(layoutEpoch_);
    Size s = tree_->sizeThatFits(proposal);
    needsLayout_ = true;
    return s;
}

void ViewGraph::render(cairo_t* cairo, double scale, std::optional<Rect> area) const {
    if (!tree_) return;
    cairo_save(cairo);
    if (area) {
        cairo_rectangle(cairo, area->x, area->y, area->width, area->height);
        cairo_clip(cairo);
    }
    DrawContext context(cairo, scale, area);
    context.setGraph(state_.get());
    context.drawNode(*tree_);
    presentations_->render(cairo, scale, area);
    cairo_restore(cairo);
}

Node* ViewGraph::root() const { return tree_.get(); }

std::uint64_t ViewGraph::bodiesRun() const { return state_->bodiesRun(); }

Node* ViewGraph::hitTest(Point point) const { return tree_ ? tree_->hitTest(point) : nullptr; }

std::vector<Node*> ViewGraph::hitChain(Point point) const {
    std::vector<Node*> chain;
    for (Node* n = hitTest(point); n; n = n->parent()) chain.push_back(n);
    return chain;
}

Node* ViewGraph::nodeWithIdentity(std::uint64_t identity) const {
    if (!tree_ || identity == 0) return nullptr;
    return state_->nodeWithIdentity(identity, tree_.get());
}

std::vector<InteractiveNode*> ViewGraph::followedNodes() {
    if (!tree_) return {};
    // Found again in the whole tree only when one of them joined or left.
    if (followedVersion_ != state_->followedVersion()) {
        followed_.clear();
        forEachInteractive<InteractiveNode>(*tree_, [&](InteractiveNode& n) {
            if (state_->isFollowed(n.identity())) followed_.push_back(n.identity());
        });
        followedVersion_ = state_->followedVersion();
    }
    std::vector<InteractiveNode*> nodes;
    nodes.reserve(followed_.size());
    for (std::uint64_t identity : followed_)
        if (auto* n = dynamic_cast<InteractiveNode*>(nodeWithIdentity(identity))) nodes.push_back(n);
    return nodes;
}

void ViewGraph::syncPresentations() {
    std::vector<std::pair<std::uint64_t, PresentationRequest>> requests;
    for (InteractiveNode* n : followedNodes())
        if (auto request = n->presentation(*this)) requests.emplace_back(n->identity(), std::move(*request));
    auto& in = state_->interaction();
    // A menu whose button left the tree stays closed if the button comes back.
    if (in.openMenu && !nodeWithIdentity(in.openMenu)) in.openMenu = 0;
    if (in.tooltipShown && nodeWithIdentity(in.helpTarget)) {
        PresentationRequest tip;
        tip.kind = PresentationKind::tooltip;
        tip.content = Text(in.helpText);
        tip.anchor = Rect(in.helpLocation.x, in.helpLocation.y, 1, 1);
        requests.emplace_back(hashCombine(in.helpTarget, 0x7001ull), std::move(tip));
    }
    presentations_->sync(std::move(requests));
}

const std::vector<std::unique_ptr<Presentation>>& ViewGraph::presentations() const { return presentations_->all(); }

void ViewGraph::setPresentationHost(PresentationHost* host) { presentations_->setHost(host); }

bool ViewGraph::drawsPresentations() const { return !presentations_->host(); }

} // namespace orvane::platform::ui
