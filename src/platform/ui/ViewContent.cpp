#include "platform/ui/ViewContent.h"

namespace orvane::platform::ui {

ViewContent::ViewContent(View root, Environment environment) : graph_(std::move(root), std::move(environment)) {
    graph_.onNeedsUpdate = [this] { setNeedsDisplay(); };
}

void ViewContent::draw(cairo_t* cr, const display::Rect& dirty, double scale) {
    if (host()) {
        graph_.setSize(host()->contentSize());
    }
    graph_.update();
    graph_.render(cr, scale, dirty);
}

std::optional<display::Size> ViewContent::preferredSize() const {
    return graph_.sizeThatFits(ProposedSize());
}

void ViewContent::sizeChanged(Size size) { graph_.setSize(size); }

} // namespace orvane::platform::ui
