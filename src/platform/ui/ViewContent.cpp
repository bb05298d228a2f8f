#include "platform/ui/ViewContent.h"

#include "platform/ui/FontLibrary.h"

namespace orvane::platform::ui {

ViewContent::ViewContent(View root, Environment environment) : graph_(std::move(root), std::move(environment)) {
    // Views name the program's own faces; without them a window falls back to the desktop's.
    FontLibrary::shared().registerBundledFonts();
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
