#include "session/FocusClockText.h"

#include "platform/ui/Text.h"
#include "session/FocusClockState.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace orvane {

namespace pui = platform::ui;

std::string FocusClockText::clockString(double seconds) {
    // Far beyond any session, but keeps the conversion to an integer defined.
    constexpr double longest = 1e12;
    std::int64_t n = 0;
    if (seconds > 0) n = static_cast<std::int64_t>(std::ceil(std::min(seconds, longest)));
    char text[40];
    if (n < 3600)
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(n / 60), static_cast<long long>(n % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(n / 3600),
                      static_cast<long long>(n % 3600 / 60), static_cast<long long>(n % 60));
    return text;
}

pui::View FocusClockText::body(pui::Context& context) const {
    context.observe(clock->remainingWholeSeconds);
    std::string text = clockString(static_cast<double>(clock->remainingWholeSeconds.get()));
    if (format == Format::remaining) text += " remaining";
    // It changes every second: assistive technology reads it when asked, never at each tick.
    return pui::Text(text).accessibilityValue(text).accessibilityAddTraits(pui::AccessibilityTrait::updatesFrequently);
}

} // namespace orvane
