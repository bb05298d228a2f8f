#pragma once

#include "platform/observe/Subscription.h"

#include <functional>

namespace orvane {

namespace platform::sound {
class AudioSystem;
}

// Follows the default audio output of a sound system. Main thread only.
class FocusSoundOutputMonitor {
public:
    // `audio` must outlive the monitor.
    explicit FocusSoundOutputMonitor(const platform::sound::AudioSystem& audio);
    FocusSoundOutputMonitor(const FocusSoundOutputMonitor&) = delete;
    FocusSoundOutputMonitor& operator=(const FocusSoundOutputMonitor&) = delete;

    // Called on the main loop after the default output changed to another device (or to none).
    std::function<void()> onChange;

private:
    platform::Subscription subscription_;
};

} // namespace orvane
