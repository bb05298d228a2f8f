#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace orvane {

// The accent-filled button of the routine editor: the label in bold on the accent, at 0.75 while
// pressed and 0.4 whenever the button is disabled, pressed or not.
//   Button("Create Preset", save).buttonStyle(TimerPrimaryButtonStyle{})
struct TimerPrimaryButtonStyle {
    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

} // namespace orvane
