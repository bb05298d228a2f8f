#pragma once

// Turns the pet's eyes toward the pointer, wherever it is on the screen. Pointer movement can
// arrive at hundreds of events a second; each costs a stored location, and at most one
// evaluation runs per 1/30 s, with the newest location. While the pointer keeps moving it is
// read instead, and its path is followed again once a reading finds it at rest. Reading it costs
// a round trip to the display server, so a pointer on the move is read again when, going on as it
// went since the reading before, it would have turned the eyes: a period later at the soonest and
// `lookAheadPeriods` at the latest (a pointer that slows down is then read once more than
// needed; one that speeds up turns the eyes up to that much late). The pointer cannot leave the
// screens: one heading for their edge is expected back from it as fast, and the look-ahead reaches
// as far again past the edge, so a pointer swept across the screen and back is not read at the
// edge for a turn that cannot come (one that stays at the edge is found there by that reading).
// Inside the dead zone around the pet the eyes rest (no index). Locations are in screen space
// (bottom-left origin, y up). Main thread.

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
    static constexpr int lookAheadPeriods = 4;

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
    // Evaluates the pending location after `periods` evaluation intervals.
    void scheduleEvaluation(int periods);
    // Periods until a pointer moving from `previous` to `reading` over `elapsed` seconds would,
    // going on so, change the look: 1 to `lookAheadPeriods`, or up to that many more after the
    // period in which it meets the screens' edge and comes back.
    int periodsUntilTurn(platform::display::Point previous, platform::display::Point reading, double elapsed) const;
    void readScreens();

    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::optional<int> directionIndex_;
    bool tracking_ = false;
    // Pointer movement, followed while no evaluation is pending: the one pending reads where the
    // pointer is when it runs, so the movements in between need not wake the program at all.
    // While the readings keep changing, the next evaluation is due when the pointer would turn
    // the eyes.
    platform::Subscription monitor_;
    std::optional<platform::display::Point> lastReading_;
    // When the last reading was taken, if it found the pointer moved since the one before.
    std::optional<double> lastReadingTime_;
    std::function<std::optional<platform::display::Point>()> petCenter_;
    // Where the pointer can go: the bounds of every screen, kept while tracking.
    platform::display::Rect screenBounds_;
    platform::Subscription screensWatch_;
    double deadzone_ = 0;
    FennoluxPetMouseLookUpdateBuffer pendingUpdates_;
    platform::Timer updateTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
