/*
 * Turns three sources into one signal: a wall timer at the end of the current day, the loop's
 * clock-set signal and a watch on the zone files, whose bursts are merged first. Each leads to
 * `notify`, which arms the next midnight before it emits.
 */
#include "platform/runloop/SignificantTimeChange.h"

#include "platform/foundation/Calendar.h"

namespace orvane::platform {

namespace {
constexpr double zoneNoticeSpacing = 0.5;
constexpr double longestZoneNoticeSpacing = 5;
} // namespace

SignificantTimeChange::SignificantTimeChange(RunLoop& loop, std::filesystem::path zoneFolder)
    : loop_(loop), zoneChanged_(std::make_unique<CoalescedTask>(loop, [this] { notify(); }, zoneNoticeSpacing, longestZoneNoticeSpacing)) {
    clockSet_ = loop_.wallClockSet.connect([this] { notify(); });
    zoneFiles_ = std::make_unique<FolderWatch>(loop_, std::move(zoneFolder), std::vector<std::string>{"localtime", "timezone"},
                                               [this] { zoneChanged_->request(); });
    armMidnight();
}

SignificantTimeChange::~SignificantTimeChange() = default;

void SignificantTimeChange::notify() {
    armMidnight();
    changed.emit();
}

void SignificantTimeChange::armMidnight() {
    // Read anew each time: the zone may have changed since the last midnight.
    Date now = loop_.clock().now();
    if (!now.isFinite()) return;
    Date next = Calendar::current().dayInterval(now).end;
    // The assignment cancels the timer held before, so repeated notices leave one midnight timer
    // pending.
    midnight_ = loop_.atWallTime(next, [this] { notify(); });
}

} // namespace orvane::platform
