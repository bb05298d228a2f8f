#pragma once

#include "platform/observe/Signal.h"
#include "platform/runloop/CoalescedTask.h"
#include "platform/runloop/FolderWatch.h"
#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <memory>

namespace orvane::platform {

// One signal for "what today means may have changed": midnight passed in the current time zone,
// the wall clock was set, the time zone changed, or the machine woke from sleep. Views that show
// a date, a day's totals or words like "Today" and "Tomorrow" observe it, so they follow the
// calendar while nothing else changes. Main thread only.
class SignificantTimeChange {
public:
    // Watches `zoneFolder` (where the system keeps "localtime" and "timezone") for a new zone.
    explicit SignificantTimeChange(RunLoop& loop, std::filesystem::path zoneFolder = "/etc");
    // How the zone files are followed: watched, or compared on a timer and why.
    const FolderWatch& zoneWatch() const { return *zoneFiles_; }
    ~SignificantTimeChange();
    SignificantTimeChange(const SignificantTimeChange&) = delete;
    SignificantTimeChange& operator=(const SignificantTimeChange&) = delete;

    Signal<> changed;
    // A change seen elsewhere (the machine woke, a settings service named a new zone): emits and
    // looks for the next midnight again.
    void notify();

private:
    void armMidnight();

    RunLoop& loop_;
    // Files in the zone folder can change many times a second (a program rewriting them): the
    // signal goes out once for each spell of them, not once for each.
    std::unique_ptr<CoalescedTask> zoneChanged_;
    Timer midnight_;
    Subscription clockSet_;
    std::unique_ptr<FolderWatch> zoneFiles_;
};

} // namespace orvane::platform
