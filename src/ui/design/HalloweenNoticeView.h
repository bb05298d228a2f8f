#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class FocusAppController;

// Where the Today page keeps the card's dismissal (a Bool in the standard user defaults, false
// until then). Once true, nothing sets it back.
inline constexpr const char* halloweenNoticeDismissedKey = "orvane.halloweenNoticeDismissed.v1";

// A small card that invites the user to turn on the Halloween atmosphere of the wallpaper world, in
// one click, or to dismiss it for good. It shows only while it is not dismissed and the decorations
// are off; it dismisses itself when it comes on screen with the decorations on, or sees them turned
// on (from here, What's New or the settings) while it is on screen.
struct HalloweenNoticeView {
    FocusAppController& controller;
    platform::ui::Binding<bool> dismissed;

    platform::ui::View body(platform::ui::Context& context) const;
};

// The card's pumpkin lantern, `width` points wide, with a warm glow at its foot.
struct HalloweenPumpkinView {
    double width = 40;

    platform::ui::View body() const;
};

} // namespace orvane
