#pragma once

// The place in a view tree where the YouTube player's page shows. The player keeps one host view
// for its whole life; whichever surface appeared last holds it, an earlier one keeps its space and
// shows what lies under it (the card's black fill).

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <memory>

namespace orvane {

namespace platform::ui {
class NativeView;
}

struct YouTubePlayerSurface {
    // The player's host view; none shows nothing.
    std::shared_ptr<platform::ui::NativeView> view;

    platform::ui::View body(platform::ui::Context& context) const;

    // The container that takes `view` from wherever it was shown before, sized to the surface and
    // following it; nothing without a view.
    static platform::ui::View attachHostedView(std::shared_ptr<platform::ui::NativeView> view);
};

} // namespace orvane
