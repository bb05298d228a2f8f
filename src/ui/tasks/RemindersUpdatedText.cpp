#include "ui/tasks/RemindersUpdatedText.h"

#include "platform/foundation/RelativeDateTimeFormatter.h"
#include "platform/ui/Text.h"
#include "platform/ui/TimelineView.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/TaskViewFonts.h"

#include <memory>

namespace orvane {

using namespace platform::ui;

std::string RemindersUpdatedText::label(platform::Date date, platform::Date now) {
    double elapsed = now - date;
    // NaN fails the comparison too.
    if (!(elapsed >= 60)) return "Updated just now";
    return "Updated " + platform::formatRelativeDateTime(date, now, platform::Calendar::current());
}

View RemindersUpdatedText::body(Context& context) const {
    // The schedule's start, and the refresh it was started for. Kept across rebuilds of the
    // window, so the label moves on a minute after it appeared, not with every other change.
    struct Schedule {
        std::optional<platform::Date> date;
        platform::Date start;
    };
    auto schedule = *context.state(std::make_shared<Schedule>());
    if (!date) return View();
    if (schedule->date != date) {
        schedule->date = date;
        schedule->start = context.clock().now();
    }
    platform::Date refreshed = *date;
    return TimelineView(schedule->start, 60, [refreshed](platform::Date entry) {
        return View(Text(label(refreshed, entry)).font(taskfonts::regular(12)).foreground(OrvanePalette::textSecondary()).lineLimit(1));
    });
}

} // namespace orvane
