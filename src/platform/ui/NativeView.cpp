/*
 * Puts a native surface, which another program can embed into, on screen where a view tree has a
 * container for it. `NativeViewPlacements::sync` collects the container nodes, offers each one's
 * frame to its view through `show`, then calls `release` for the containers of the last sync that
 * are gone. The view moves its one surface for whichever container holds it; the nodes only
 * reserve space and paint. Node frames are read as they stand, so a sync belongs after layout.
 */
#include "platform/ui/NativeView.h"

#include "platform/display/NativeSurface.h"
#include "platform/display/Window.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Node.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/NativeViewPlacements.h"

#include <cairo.h>

#include <atomic>
#include <functional>
#include <vector>

namespace orvane::platform::ui {

namespace {

// How many native view nodes exist in all the trees: a tree can hold one only while there are
// any, so the trees of most windows are not searched for them at each update.
std::atomic<long> liveNativeViewNodes{0};

class NativeViewNode final : public NodeBase<NativeViewNode> {
public:
    explicit NativeViewNode(std::shared_ptr<NativeView> view) : view_(std::move(view)) { ++liveNativeViewNodes; }
    ~NativeViewNode() override { --liveNativeViewNodes; }
    // A copy's destructor lowers the count too, so the copy must raise it; else the count could
    // reach 0 while a node lives and `sync` would stop looking for it.
    NativeViewNode(const NativeViewNode& other) : NodeBase<NativeViewNode>(other), view_(other.view_) { ++liveNativeViewNodes; }
    NativeViewNode& operator=(const NativeViewNode&) = delete;
    NodeKind kind() const override { return NodeKind::canvas; }
    const char* kindName() const override { return "NativeView"; }
    const std::shared_ptr<NativeView>& view() const { return view_; }

    std::optional<std::uint64_t> drawSignature() const override { return std::nullopt; }
    void draw(DrawContext& context) const override {
        if (!view_ || !view_->isVisible() || !view_->isHeldBy({context.graph(), identity()})) return;
        cairo_t* cr = context.cairo();
        cairo_save(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, context.alpha());
        cairo_rectangle(cr, frame().x, frame().y, frame().width, frame().height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    Node* hitTest(Point point) override { return frame().contains(point) ? this : nullptr; }

protected:
    Size measure(ProposedSize proposal) override { return proposal.replacingUnspecified({10, 10}); }

private:
    std::shared_ptr<NativeView> view_;
};

// Parents come before children and siblings go in order, so when two containers of one view appear
// at the same sync, the later one ends up holding it.
void collect(Node* node, std::vector<NativeViewNode*>& into) {
    if (!node) return;
    if (auto* native = dynamic_cast<NativeViewNode*>(node)) into.push_back(native);
    for (const auto& child : node->children()) collect(child.get(), into);
}

} // namespace

NativeView::NativeView() = default;

NativeView::~NativeView() = default;

void NativeView::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    apply();
    if (holder_) redraw(*holder_);
}

// The container's fill shows where nothing can be embedded; its tree draws again when the view
// comes or goes.
void NativeView::redraw(const Container& container) {
    // The graph is read here, not just compared, so a holder has to be released while its graph
    // still exists.
    auto* graph = static_cast<const detail::GraphState*>(container.graph);
    if (ViewGraph* owner = graph ? graph->owner() : nullptr) owner->invalidate();
}

std::shared_ptr<display::Window> NativeView::window() const {
    return holder_ && surface_ ? surface_->window() : nullptr;
}

std::optional<Rect> NativeView::frame() const {
    if (!holder_ || !surface_ || !surface_->window()) return std::nullopt;
    return surface_->frame();
}

void NativeView::show(const Container& container, display::Window& window, const Rect& frame, bool appeared) {
    // `sync` calls this for containers that lost the view as well; without the check two of them
    // would take it from each other at every sync.
    if (!isHeldBy(container) && !appeared) return;
    if (holder_ && *holder_ != container) redraw(*holder_);
    holder_ = container;
    // Made once, from the first window; another window later gets the same surface through
    // `place`, so the published ID stays as it is.
    if (!surface_) {
        surface_ = window.createNativeSurface();
        embedID.set(surface_->embedID());
    }
    surface_->place(&window, frame);
    apply();
}

void NativeView::release(const Container& container) {
    if (!isHeldBy(container)) return;
    holder_.reset();
    if (surface_) surface_->place(nullptr, {});
}

void NativeView::apply() {
    if (surface_) surface_->setVisible(visible_ && holder_);
}

View NativeViewContainer(std::shared_ptr<NativeView> view) { return View(std::make_shared<NativeViewNode>(std::move(view))); }

namespace detail {

void NativeViewPlacements::sync(Node* root, Point origin, display::Window* window) {
    if (!window) return releaseAll();
    // With no node left, `shown_` may still name containers whose views are to be released, so the
    // count alone can't end the sync.
    if (liveNativeViewNodes == 0 && shown_.empty()) return;
    std::vector<NativeViewNode*> found;
    collect(root, found);
    std::unordered_map<std::uint64_t, std::weak_ptr<NativeView>> now;
    for (NativeViewNode* node : found) {
        if (!node->view()) continue;
        Rect frame = node->frame();
        frame.x += origin.x;
        frame.y += origin.y;
        bool appeared = !shown_.contains(node->identity());
        node->view()->show({graph_, node->identity()}, *window, frame, appeared);
        now[node->identity()] = node->view();
    }
    // Releases come after the shows: when a view goes from container 1 to container 2 in one sync,
    // 2 already holds it, so releasing 1 does nothing and the surface is not taken off its window
    // in between.
    for (const auto& [identity, weak] : shown_) {
        if (now.contains(identity)) continue;
        if (auto view = weak.lock()) view->release({graph_, identity});
    }
    shown_ = std::move(now);
}

void NativeViewPlacements::releaseAll() {
    // The references are weak, so a view its owner has dropped by now is passed over.
    for (const auto& [identity, weak] : shown_)
        if (auto view = weak.lock()) view->release({graph_, identity});
    shown_.clear();
}

} // namespace detail

} // namespace orvane::platform::ui
