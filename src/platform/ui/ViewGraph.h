#pragma once

#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Node.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>

typedef struct _cairo cairo_t;

namespace orvane::platform::ui {

namespace detail {
class GraphState;
}

// A live view tree: what a window host (or the test driver) holds. It rebuilds the tree from the
// root view when state or observed objects change, lays it out at the host's size, and draws it
// into any Cairo context. Main thread only.
//
// A host calls `update()` before drawing whenever `needsUpdate()` is true; `onNeedsUpdate` fires
// once when the graph first becomes dirty, so the host can schedule a frame.
class ViewGraph {
public:
    explicit ViewGraph(View root, Environment environment = {});
    ~ViewGraph();
    ViewGraph(const ViewGraph&) = delete;
    ViewGraph& operator=(const ViewGraph&) = delete;

    void setRoot(View root);
    const Environment& environment() const { return environment_; }
    void setEnvironment(Environment environment);
    // The space the root is offered (the window's content size).
    void setSize(Size size);
    Size size() const { return size_; }

    // The size the root view would choose for a proposal (windows that size to their content).
    Size sizeThatFits(ProposedSize proposal);

    void invalidate();
    bool needsUpdate() const { return needsRebuild_ || needsLayout_; }
    // Rebuilds and lays out as needed. Size reports (`onSizeChange`) run after layout; if they
    // change state, the tree is rebuilt and laid out once more in this same update; sizes that
    // change again in that extra layout are recorded without calling anyone, so it never loops.
    void update();

    // Draws the laid-out tree into `cairo` (whose matrix already maps points to the target),
    // only what touches `area` when given. `scale` is device pixels per point.
    void render(cairo_t* cairo, double scale = 1, std::optional<Rect> area = std::nullopt) const;
    Node* root() const;
    Node* hitTest(Point point) const;

    std::function<void()> onNeedsUpdate;

private:
    void rebuild();
    void layout();

    View rootView_;
    Environment environment_;
    Size size_;
    std::unique_ptr<detail::GraphState> state_;
    NodePtr tree_;
    bool needsRebuild_ = true;
    bool needsLayout_ = true;
};

} // namespace orvane::platform::ui
