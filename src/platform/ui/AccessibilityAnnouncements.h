#pragma once

// What changes on screen without the user acting (a focus completing, a break starting), said
// once by assistive technology: the program posts it here, and the bridge to the desktop's screen
// readers tells them. Main thread only.

#include "platform/observe/Signal.h"

#include <string>

namespace orvane::platform::ui {

inline Signal<std::string>& accessibilityAnnouncements() {
    static Signal<std::string> announcements;
    return announcements;
}
inline void announceForAccessibility(const std::string& text) { accessibilityAnnouncements().emit(text); }

} // namespace orvane::platform::ui
