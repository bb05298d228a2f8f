#include "companion/FennoluxPetMouseLookTracker.h"

#include "companion/FennoluxPetAnimation.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace display = platform::display;

FennoluxPetMouseLookTracker::FennoluxPetMouseLookTracker(display::DisplayHost& display, platform::RunLoop& loop)
    : display_(display), loop_(loop) {}

FennoluxPetMouseLookTracker::~FennoluxPetMouseLookTracker() {
    *alive_ = false;
    updateTimer_.cancel();
    monitor_.cancel();
    screensWatch_.cancel();
}

void FennoluxPetMouseLookTracker::start(double deadzone, std::function<std::optional<display::Point>()> petCenter) {
    deadzone_ = deadzone;
    petCenter_ = std::move(petCenter);
    // The eyes turn before the pointer next moves.
    lastReading_ = display_.pointerLocation();
    lastReadingTime_.reset();
    update(*lastReading_);
    if (tracking_) return;
    tracking_ = true;
    readScreens();
    std::weak_ptr<bool> weak = alive_;
    screensWatch_ = display_.screensChanged.connect([this, weak] {
        if (!weak.expired()) readScreens();
    });
    follow();
}

void FennoluxPetMouseLookTracker::readScreens() {
    screenBounds_ = {};
    for (const auto& screen : display_.screens()) screenBounds_ = screenBounds_.united(screen.frame);
}

void FennoluxPetMouseLookTracker::follow() {
    if (monitor_.isActive()) return;
    std::weak_ptr<bool> weak = alive_;
    monitor_ = display_.trackPointer([this, weak](display::Point location) {
        if (!weak.expired()) enqueueLocation(location);
    });
}

void FennoluxPetMouseLookTracker::stop() {
    tracking_ = false;
    monitor_.cancel();
    screensWatch_.cancel();
    updateTimer_.cancel();
    pendingUpdates_.latestLocation.reset();
    petCenter_ = nullptr;
    directionIndex_.reset();
    directionIndexAssigned.emit(directionIndex_);
}

void FennoluxPetMouseLookTracker::enqueueLocation(display::Point location) {
    bool pending = pendingUpdates_.latestLocation.has_value();
    pendingUpdates_.latestLocation = location;
    if (pending || updateTimer_.isScheduled()) return;
    scheduleEvaluation(1);
}

void FennoluxPetMouseLookTracker::scheduleEvaluation(int periods) {
    std::weak_ptr<bool> weak = alive_;
    updateTimer_ = loop_.oneShot(periods * evaluationInterval, [this, weak] {
        if (!weak.expired()) flushPendingUpdate();
    }, evaluationTolerance);
    // Until then the pointer's path does not matter, only where it ends up.
    if (tracking_) monitor_.cancel();
}

void FennoluxPetMouseLookTracker::flushPendingUpdate() {
    updateTimer_.cancel();
    auto location = std::exchange(pendingUpdates_.latestLocation, std::nullopt);
    if (!location) {
        if (tracking_) follow();
        return;
    }
    // The host may hand over movement without the position (asking for it costs a round trip
    // to the display server): the one exact reading is taken here.
    auto reading = display_.pointerLocation();
    double now = loop_.clock().monotonic();
    auto previous = lastReading_;
    auto previousTime = lastReadingTime_;
    bool moved = reading != lastReading_;
    lastReading_ = reading;
    lastReadingTime_ = moved ? std::optional(now) : std::nullopt;
    update(reading);
    if (!tracking_) return;
    // A pointer that rests where it was read last is followed again; one still on the move is read
    // again without waking for its path in between.
    if (!moved) return follow();
    pendingUpdates_.latestLocation = reading;
    int periods = previous && previousTime && now > *previousTime ? periodsUntilTurn(*previous, reading, now - *previousTime) : 1;
    scheduleEvaluation(periods);
}

int FennoluxPetMouseLookTracker::periodsUntilTurn(display::Point previous, display::Point reading, double elapsed) const {
    auto centre = petCenter_ ? petCenter_() : std::nullopt;
    if (!centre) return 1;
    double vx = (reading.x - previous.x) / elapsed, vy = (reading.y - previous.y) / elapsed;
    const display::Rect& bounds = screenBounds_;
    // Past an edge of the screens, the way back from it.
    auto within = [](double v, double low, double high) {
        if (!(high > low)) return v;
        if (v > high) v = high - (v - high);
        if (v < low) v = low + (low - v);
        return std::clamp(v, low, high);
    };
    auto now = indexFor(reading, *centre);
    int horizon = lookAheadPeriods;
    for (int periods = 1; periods < horizon; ++periods) {
        double ahead = periods * evaluationInterval;
        display::Point straight{reading.x + vx * ahead, reading.y + vy * ahead};
        display::Point bounded{within(straight.x, bounds.x, bounds.maxX()), within(straight.y, bounds.y, bounds.maxY())};
        // Met the edge: it comes back the way it went, a look-ahead's time from there at the most.
        if (horizon == lookAheadPeriods && !(bounded == straight)) horizon = periods + lookAheadPeriods;
        if (indexFor(bounded, *centre) != now) return periods;
    }
    return horizon;
}

void FennoluxPetMouseLookTracker::update(display::Point location) {
    if (!petCenter_) return;
    auto centre = petCenter_();
    if (!centre) return;
    assign(indexFor(location, *centre));
}

std::optional<int> FennoluxPetMouseLookTracker::indexFor(display::Point location, display::Point centre) const {
    double dx = location.x - centre.x, dy = location.y - centre.y;
    if (std::hypot(dx, dy) < deadzone_) return std::nullopt;
    return mouseLookDirectionIndex(dx, dy);
}

void FennoluxPetMouseLookTracker::assign(std::optional<int> index) {
    if (index == directionIndex_) return;
    directionIndex_ = index;
    directionIndexAssigned.emit(directionIndex_);
}

} // namespace orvane
