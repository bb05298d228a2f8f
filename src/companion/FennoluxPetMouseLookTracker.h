#pragma once

// Turns the pet's eyes toward the pointer, wherever it is on the screen. Pointer movement can
// arrive at hundreds of events a second; each costs a stored location, and at most one
// evaluation runs per 1/30 s, with the newest location. Every move is read within that period
// and its tolerance, wherever the pointer goes. Reading the pointer costs a round trip to the
// display server, and every reported move a wake-up: while the pointer keeps moving its path is
// not followed, it is read once a period instead; once a reading finds it where the one before
// did, its movement is followed again, and nothing runs until it moves. Inside the dead zone
// around the pet the eyes rest (no index). Locations are in screen space (bottom-left origin,
// y up). Main thread.

#include "companion/FennoluxPetMouseLookUpdateBuffer.h"
#include "platform/display/DisplayHost.h"
#include "platform/observe/Signal.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

class FennoluxPetMouseLookTracker {
public:
    static constexpr double evaluationInterval = 1.0 / 30;
    static constexpr double evaluationTolerance = 1.0 / 120;

    FennoluxPetMouseLookTracker(platform::display::DisplayHost& display, platform::RunLoop& loop);
    ~FennoluxPetMouseLookTracker();
    FennoluxPetMouseLookTracker(const FennoluxPetMouseLookTracker&) = delete;
    FennoluxPetMouseLookTracker& operator=(const FennoluxPetMouseLookTracker&) = delete;

    // One of 16 directions clockwise from straight up, or none while the pet looks ahead.
    const std::optional<int>& directionIndex() const { return directionIndex_; }
    // Every assignment of the index: each change, and every stop (even when it already was none).
    platform::Signal<std::optional<int>> directionIndexAssigned;

    // Begins tracking, or changes the dead zone and the centre while tracking; either way the
    // pointer is looked at at once. Pointer movement is followed through one subscription.
    void start(double deadzone, std::function<std::optional<platform::display::Point>()> petCenter);
    // Ends tracking; the index becomes none and observers are told.
    void stop();

    // A pointer location to look at within the next 1/30 s.
    void enqueueLocation(platform::display::Point location);
    // The coalescing timer fired: the newest location is evaluated.
    void flushPendingUpdate();
    void update(platform::display::Point location);

    bool isTracking() const { return tracking_; }
    bool hasPendingUpdate() const { return pendingUpdates_.latestLocation.has_value(); }

private:
    std::optional<int> indexFor(platform::display::Point location, platform::display::Point centre) const;
    void assign(std::optional<int> index);
    void follow();
    // Evaluates the pending location a period from now.
    void scheduleEvaluation();

    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::optional<int> directionIndex_;
    bool tracking_ = false;
    // Pointer movement, followed while no evaluation is pending: the one pending reads where the
    // pointer is when it runs, so the movements in between need not wake the program at all.
    platform::Subscription monitor_;
    std::optional<platform::display::Point> lastReading_;
    std::function<std::optional<platform::display::Point>()> petCenter_;
    double deadzone_ = 0;
    FennoluxPetMouseLookUpdateBuffer pendingUpdates_;
    platform::Timer updateTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
