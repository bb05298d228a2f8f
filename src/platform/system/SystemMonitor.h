#pragma once

#include "platform/observe/Subscription.h"
#include "platform/system/SystemEvents.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}
namespace orvane::platform::display {
class DisplayHost;
}

namespace orvane::platform::system {

// Feeds SystemEvents from the Linux desktop:
// - sleep and wake: logind's PrepareForSleep (system bus);
// - session active: the Active property of our logind session;
// - low-power mode: the power-profiles daemon's ActiveProfile ("power-saver");
// - colour scheme, reduce motion and text size: the desktop portal's settings ("color-scheme",
//   "enable-animations", "text-scaling-factor"), read at start and followed; where the portal has
//   no colour scheme or text size, the display host's desktop settings (the XSETTINGS theme name
//   and font DPI), followed as well;
// - memory pressure: a pressure-stall trigger on /proc/pressure/memory, where the kernel allows it;
// - desktop and monitor changes: from the display host, when one is given.
// A service that does not answer leaves its values at their defaults. GDBus runs on a thread of
// its own; everything reaches SystemEvents on the main run loop, the services' values at most once
// a turn and less often while they keep changing. Where the portal sends its setting signals in a
// storm, the monitor stops listening for a second at a time and then reads the settings afresh.
class SystemMonitor {
public:
    struct Options {
        // Empty: the standard buses. Tests point both at a private bus.
        std::string systemBusAddress;
        std::string sessionBusAddress;
        bool watchMemoryPressure = true;
    };

    SystemMonitor(RunLoop& loop, SystemEvents& events, display::DisplayHost* display);
    SystemMonitor(RunLoop& loop, SystemEvents& events, display::DisplayHost* display, Options options);
    ~SystemMonitor();
    SystemMonitor(const SystemMonitor&) = delete;
    SystemMonitor& operator=(const SystemMonitor&) = delete;

    // Every initial read has been answered (or failed); for tests and start-up ordering.
    bool isReady() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::vector<Subscription> displaySubscriptions_;
};

} // namespace orvane::platform::system
