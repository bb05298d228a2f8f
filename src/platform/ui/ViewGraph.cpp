#include "platform/ui/ViewGraph.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/BasicNodes.h"

#include <cairo.h>

namespace orvane::platform::ui {

ViewGraph::ViewGraph(View root, Environment environment)
    : rootView_(std::move(root)), environment_(std::move(environment)) {
    state_ = std::make_unique<detail::GraphState>([this] { invalidate(); });
}

ViewGraph::~ViewGraph() = default;

void ViewGraph::setRoot(View root) {
    rootView_ = std::move(root);
    invalidate();
}

void ViewGraph::setEnvironment(Environment environment) {
    environment_ = std::move(environment);
    invalidate();
}

void ViewGraph::setSize(Size size) {
    if (size == size_) return;
    size_ = size;
    bool wasClean = !needsUpdate();
    needsLayout_ = true;
    if (wasClean && onNeedsUpdate) onNeedsUpdate();
}

void ViewGraph::invalidate() {
    bool wasClean = !needsUpdate();
    needsRebuild_ = true;
    if (wasClean && onNeedsUpdate) onNeedsUpdate();
}

void ViewGraph::rebuild() {
    needsRebuild_ = false;
    state_->beginBuild();
    tree_ = std::make_shared<RootNode>(rootView_.node());
    ResolveContext context(*state_, std::make_shared<const Environment>(environment_), 0x6F7276616E65ull);
    tree_->resolve(context);
    needsLayout_ = true;
}

void ViewGraph::layout() {
    needsLayout_ = false;
    Node::beginLayoutPass();
    ProposedSize offer(size_);
    tree_->sizeThatFits(offer);
    tree_->place(Rect(0, 0, size_.width, size_.height), offer);
}

void ViewGraph::update() {
    bool rebuilt = false;
    for (int round = 0; round < 2; ++round) {
        // Sizes reported during the extra layout are recorded without calling anyone.
        state_->setSizeActionsSuppressed(round > 0);
        if (!tree_ || needsRebuild_) {
            rebuild();
            rebuilt = true;
        }
        if (needsLayout_) layout();
        if (!state_->runSizeActions() || !needsRebuild_) break;
    }
    state_->setSizeActionsSuppressed(false);
    if (rebuilt) state_->endBuild();
}

Size ViewGraph::sizeThatFits(ProposedSize proposal) {
    if (!tree_ || needsRebuild_) rebuild();
    Node::beginLayoutPass();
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
    context.drawNode(*tree_);
    cairo_restore(cairo);
}

Node* ViewGraph::root() const { return tree_.get(); }

Node* ViewGraph::hitTest(Point point) const { return tree_ ? tree_->hitTest(point) : nullptr; }

} // namespace orvane::platform::ui
