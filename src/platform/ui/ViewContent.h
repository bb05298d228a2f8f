#pragma once

#include "platform/display/WindowContent.h"
#include "platform/ui/ViewGraph.h"

namespace orvane::platform::ui {

// A view tree shown in a window of the display host. The window's size is the space the root is
// offered; any change of state or observed objects asks the window to draw again, and the tree
// is rebuilt and laid out just before it draws. Input reaches the views in a later layer.
class ViewContent final : public display::WindowContent {
public:
    explicit ViewContent(View root, Environment environment = {});

    ViewGraph& graph() { return graph_; }

    void draw(cairo_t* cr, const display::Rect& dirty, double scale) override;
    // The root view's ideal size (windows that size to their content).
    std::optional<display::Size> preferredSize() const override;
    void sizeChanged(display::Size size) override;

private:
    mutable ViewGraph graph_;
};

} // namespace orvane::platform::ui
