#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Path.h"
#include "platform/ui/StrokeStyle.h"

#include <optional>

typedef struct _cairo cairo_t;

namespace orvane::platform::ui {

class Node;
namespace detail {
class GraphState;
}

// The drawing state while a tree is rendered into a Cairo context. Custom drawing (canvas nodes,
// the embedded scene) reaches Cairo through `cairo()`; the helpers draw our own types.
class DrawContext {
public:
    // `scale` is device pixels per point (already applied to the context by the caller);
    // `visible` limits drawing to a damaged area, in points.
    DrawContext(cairo_t* cairo, double scale, std::optional<Rect> visible = std::nullopt);

    cairo_t* cairo() const { return cairo_; }
    double scale() const { return scale_; }

    // How far strokes and glyphs may reach past a node's frame.
    static constexpr double overhang = 8;

    // Draws a node and its subtree. Leaves entirely outside the visible area are skipped, and so
    // are whole subtrees whose reach misses it while nothing moves on its own.
    void drawNode(const Node& node);

    // Sets the source for a paint resolved in `scheme`; gradients are laid out over `bounds`.
    void setSource(const Paint& paint, ColorScheme scheme, const Rect& bounds);
    void appendPath(const Path& path);
    void fill(const Path& path, const Paint& paint, ColorScheme scheme, const Rect& bounds);
    void stroke(const Path& path, const Paint& paint, const StrokeStyle& style, ColorScheme scheme, const Rect& bounds);

    // A multiplier on every paint's opacity (a faded subtree of one leaf needs no group).
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    // Where a subtree's drawing may reach, in the current user space, when that is known: while
    // no render transform is in force and nothing moves on its own. A group drawn for the subtree
    // need be no larger.
    std::optional<Rect> reachOf(const Node& node) const;
    // While render transforms are in force, positions no longer match frames: no culling.
    void beginTransform() { ++transforms_; }
    void endTransform() { --transforms_; }
    // The graph being drawn: views that leave under a transition are drawn from it.
    void setGraph(const detail::GraphState* graph);
    const detail::GraphState* graph() const { return graph_; }

    // A plain colour that draws nothing here (the clear focus ring of an unfocused control, the
    // clear shape a button takes clicks with): fills and strokes of it are skipped, and a caller
    // that asks first need not even build the path.
    bool isClear(const Paint& paint, ColorScheme scheme) const;

private:
    cairo_t* cairo_;
    double scale_;
    std::optional<Rect> visible_;
    double alpha_ = 1;
    int transforms_ = 0;
    const detail::GraphState* graph_ = nullptr;
    // Subtrees are skipped by the reach the graph found after layout, which holds only while no
    // animation moves what is drawn (entering and leaving views are drawn away from their frames).
    bool skipsSubtrees_ = false;
};

} // namespace orvane::platform::ui
