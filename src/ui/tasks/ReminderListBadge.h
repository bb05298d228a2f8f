#pragma once

#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

// A task list as a coloured disc with a white bullet-list glyph half its size; grey when the list
// has no colour. Decoration only: the list's title beside it is what assistive technology reads.
struct ReminderListBadge {
    std::optional<std::string> colorHex;
    double size = 16;

    platform::ui::View body() const;
};

} // namespace orvane
