#pragma once

// The one question every surface asks before it ends a running timer preset:
//   card.modifier(EndTimerPresetConfirmation{confirming.binding(), [&] { controller.endTimerPreset(); }})

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

// Shown while `isPresented` is true. "End Preset" runs `endPreset`; "Keep Running", Escape or any
// other dismissal leaves the run as it is. Either way the question closes.
struct EndTimerPresetConfirmation {
    platform::ui::Binding<bool> isPresented;
    std::function<void()> endPreset;

    platform::ui::View body(const platform::ui::View& content) const;
};

} // namespace orvane
