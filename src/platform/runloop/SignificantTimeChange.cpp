#include "platform/runloop/SignificantTimeChange.h"

#include "platform/foundation/Calendar.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

namespace orvane::platform {

namespace {
constexpr double zoneNoticeSpacing = 0.5;
constexpr double longestZoneNoticeSpacing = 5;
} // namespace

SignificantTimeChange::SignificantTimeChange(RunLoop& loop, std::filesystem::path zoneFolder)
    : loop_(loop), zoneChanged_(std::make_unique<CoalescedTask>(loop, [this] { notify(); }, zoneNoticeSpacing, longestZoneNoticeSpacing)) {
    clockSet_ = loop_.wallClockSet.connect([this] { notify(); });
    // A new zone replaces the link (or the file) in the folder rather than writing into it, so
    // the folder is watched, not the file.
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 &&
        inotify_add_watch(inotify_, zoneFolder.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB) >= 0) {
        zoneWatch_ = loop_.watch(inotify_, POLLIN, [this](short) { readZoneEvents(); });
    }
    armMidnight();
}

SignificantTimeChange::~SignificantTimeChange() {
    zoneWatch_.cancel();
    if (inotify_ >= 0) close(inotify_);
}

void SignificantTimeChange::notify() {
    armMidnight();
    changed.emit();
}

void SignificantTimeChange::armMidnight() {
    // Read anew each time: the zone may have changed since the last midnight.
    Date now = loop_.clock().now();
    if (!now.isFinite()) return;
    Date next = Calendar::current().dayInterval(now).end;
    midnight_ = loop_.atWallTime(next, [this] { notify(); });
}

void SignificantTimeChange::readZoneEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool zoneChanged = false;
    for (;;) {
        ssize_t n = read(inotify_, buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            std::string_view name = event->len ? std::string_view(event->name, strnlen(event->name, event->len)) : std::string_view();
            if (name == "localtime" || name == "timezone") zoneChanged = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (zoneChanged) zoneChanged_->request();
}

} // namespace orvane::platform
