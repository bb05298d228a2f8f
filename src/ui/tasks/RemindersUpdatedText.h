#pragma once

// How long ago the tasks were last read: "Updated just now" for the first minute, then "Updated "
// and a short relative phrase in the user's language ("Updated 5 min. ago"). It ages by itself on
// a one-minute schedule that starts when the label appears or is given another date.

#include "platform/foundation/Date.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

struct RemindersUpdatedText {
    // The last refresh; none while the tasks were never read, and then nothing is drawn.
    std::optional<platform::Date> date;

    platform::ui::View body(platform::ui::Context& context) const;

    // The text at `now`. Less than a minute, a refresh in the future (the clock was set back) and a
    // time that is not a number all read "Updated just now".
    static std::string label(platform::Date date, platform::Date now);
};

} // namespace orvane
