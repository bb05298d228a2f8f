#pragma once

// Whether the views below a window's root show the Halloween variants of their art. The
// modifier at the root follows the controller's wallpaper settings; views that are not below one
// see false.

#include "platform/ui/Environment.h"
#include "platform/ui/View.h"

namespace orvane {

class FocusAppController;

struct HalloweenArtKey {
    using Value = bool;
    static Value defaultValue() { return false; }
};

inline bool usesHalloweenArt(const platform::ui::Environment& environment) {
    return environment.get<HalloweenArtKey>();
}

// Sets `usesHalloweenArt` for `content` from the controller's Halloween decorations flag, and
// builds again when the wallpaper settings change.
struct HalloweenArtModifier {
    FocusAppController& controller;
    platform::ui::View content;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
