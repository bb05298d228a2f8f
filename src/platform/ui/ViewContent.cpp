#include "platform/ui/ViewContent.h"

namespace orvane::platform::ui {

ViewContent::ViewContent(View root, Environment environment) : graph_(std::move(root), std::move(environment)) {
    graph_.onNeedsUpdate = [this] { setNeedsDisplay(); };
}

void ViewContent::draw(cairo_t* cr, const display::Rect& dirty, double scale) {
    if (host()) {
        display::Size size = host()->contentSize();
        graph_.setSize({size.width, size.height});
    }
    graph_.update();
    graph_.render(cr, scale, Rect(dirty.x, dirty.y, dirty.width, dirty.height));
}

std::optional<display::Size> ViewContent::preferredSize() const {
    Size s = graph_.sizeThatFits(ProposedSize());
    return display::Size{s.width, s.height};
}

void ViewContent::sizeChanged(display::Size size) { graph_.setSize({size.width, size.height}); }

} // namespace orvane::platform::ui
