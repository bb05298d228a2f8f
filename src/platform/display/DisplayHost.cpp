/*
 * Chooses between the X11 and headless hosts, and applies drawing and taskbar listing across the
 * host's windows.
 */
#include "platform/display/DisplayHost.h"

#include "platform/display/HeadlessHost.h"
#include "platform/display/X11Host.h"

namespace orvane::platform::display {

DisplayHost::~DisplayHost() = default;

std::unique_ptr<DisplayHost> DisplayHost::open(RunLoop& loop, const std::string& displayName) {
    if (auto x11 = X11Host::open(loop, displayName)) return x11;
    return std::make_unique<HeadlessHost>(loop);
}

void DisplayHost::displayAll() {
    for (auto& w : windows()) w->displayIfNeeded();
}

void DisplayHost::setListsNormalWindows(bool listed) {
    // Stored as well as applied, so that effectiveOptions can give later windows the same rule.
    listsNormalWindows_ = listed;
    for (auto& w : windows())
        if (w->kind() == WindowKind::normal) w->setSkipsTaskbar(!listed);
}

WindowOptions DisplayHost::effectiveOptions(WindowOptions options) const {
    // Only ever turns skipping on; a caller's own skipTaskbar is kept.
    if (options.kind == WindowKind::normal && !listsNormalWindows_) options.skipTaskbar = true;
    return options;
}

} // namespace orvane::platform::display
