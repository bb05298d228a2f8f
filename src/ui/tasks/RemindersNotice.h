#pragma once

#include "platform/ui/View.h"

#include <string>

namespace orvane {

// A tinted amber box with a warning glyph and a sentence, shown as given and wrapped to its full
// height; as wide as it is offered.
struct RemindersNotice {
    std::string text;

    platform::ui::View body() const;
};

} // namespace orvane
