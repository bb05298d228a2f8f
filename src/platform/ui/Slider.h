#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane::platform::ui {

// A continuous value in `lower`…`upper` on a track: a press anywhere moves the knob there and a
// drag follows the pointer, writing `value` on every move; Left/Right (Down/Up) while focused and
// assistive technology's adjustments move it by a twentieth of the range. `onEditingChanged` is
// told when a drag begins (true) and ends (false). A value that is not finite shows at `lower`.
// Takes the width it is offered; tinted by `.tint(…)`. Reads as adjustable, valued in percent of
// its track (its range for assistive technology is 0…100, whatever `lower` and `upper` are).
View Slider(Binding<double> value, double lower = 0, double upper = 1, std::function<void(bool)> onEditingChanged = {});

} // namespace orvane::platform::ui
