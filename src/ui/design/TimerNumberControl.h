#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <string>

namespace orvane {

// A whole number with its unit and a stepper: the durations of the timer pages, the repeats of
// the signals and the rounds of a routine. The field takes the number in the locale's format and
// commits it on Return or when it loses the focus; every change of `value` is followed by a write
// of the value brought into `range`, even when it already lies there, so a number typed out of
// range reaches `value` and right after it the nearest bound. Users accept the second write of an
// unchanged value.
struct TimerNumberControl {
    struct Range {
        std::int64_t lower = 0;
        std::int64_t upper = 0;
    };

    std::string title;
    platform::ui::Binding<std::int64_t> value;
    Range range;
    std::string suffix;

    platform::ui::View body() const;
};

} // namespace orvane
