#pragma once

#include <optional>
#include <string>

namespace orvane::platform::reminders {

// A colour as the task store keeps it: sRGB components from 0 to 1.
struct ReminderColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const ReminderColor&) const = default;
};

// One task list of the desktop's task store.
struct ReminderList {
    std::string id;
    std::string title;
    std::optional<ReminderColor> color;       // absent when the list has none or it cannot be read
    bool allowsContentModifications = false;
    bool operator==(const ReminderList&) const = default;
};

} // namespace orvane::platform::reminders
