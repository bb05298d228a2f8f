#pragma once

// Whether the companion's embedded video may play: at once unavailable when the pet is hidden,
// the display sleeps or the user session is switched away, but only after two seconds of being
// covered by other windows, so a window passing over the pet does not stop the video.

#include "platform/runloop/FocusIntervalScheduling.h"

#include <functional>
#include <memory>

namespace orvane {

class PibbetVideoAvailability {
public:
    static constexpr double coveredGraceSeconds = 2.0;

    PibbetVideoAvailability(std::unique_ptr<FocusIntervalScheduling> scheduler, std::function<void(bool)> onChange);
    ~PibbetVideoAvailability();
    PibbetVideoAvailability(const PibbetVideoAvailability&) = delete;
    PibbetVideoAvailability& operator=(const PibbetVideoAvailability&) = delete;

    void update(bool visible, bool occluded);
    // The end of the waiting time.
    void expire();

    bool isAvailable() const { return isAvailable_; }
    bool isWaiting() const { return isWaiting_; }

private:
    std::unique_ptr<FocusIntervalScheduling> scheduler_;
    std::function<void(bool)> onChange_;
    bool isAvailable_ = true;
    bool isWaiting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
