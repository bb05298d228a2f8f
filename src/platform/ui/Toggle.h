#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// A switch or a checkbox (`.toggleStyle(…)`) bound to `isOn`. A click, Space while it holds the
// focus, a keyboard shortcut or assistive technology flips it; the switch's knob slides (not under
// reduce motion). Tinted by `.tint(…)`. The title leads a switch and follows a checkbox;
// `.labelsHidden()` leaves it out. Reads to assistive technology as a toggle valued "on"/"off".
View Toggle(std::string title, Binding<bool> isOn);
View Toggle(View label, Binding<bool> isOn);

} // namespace orvane::platform::ui
