/*
 * Places the player's existing native view in the view tree and lets it grow to the room its
 * parent gives.
 */
#include "ui/audio/YouTubePlayerSurface.h"

#include "platform/ui/NativeView.h"

namespace orvane {

using namespace platform::ui;

View YouTubePlayerSurface::attachHostedView(std::shared_ptr<NativeView> view) {
    if (!view) return View();
    return NativeViewContainer(std::move(view)).frame({.maxWidth = infinity, .maxHeight = infinity});
}

View YouTubePlayerSurface::body(Context&) const { return attachHostedView(view); }

} // namespace orvane
