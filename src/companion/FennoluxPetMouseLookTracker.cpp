#include "companion/FennoluxPetMouseLookTracker.h"

#include "companion/FennoluxPetAnimation.h"

#include <cmath>

namespace orvane {

namespace display = platform::display;

FennoluxPetMouseLookTracker::FennoluxPetMouseLookTracker(display::DisplayHost& display, platform::RunLoop& loop)
    : display_(display), loop_(loop) {}

FennoluxPetMouseLookTracker::~FennoluxPetMouseLookTracker() {
    *alive_ = false;
    updateTimer_.cancel();
    monitor_.cancel();
}

void FennoluxPetMouseLookTracker::start(double deadzone, std::function<std::optional<display::Point>()> petCenter) {
    deadzone_ = deadzone;
    petCenter_ = std::move(petCenter);
    // The eyes turn before the pointer next moves.
    lastReading_ = display_.pointerLocation();
    update(*lastReading_);
    if (tracking_) return;
    tracking_ = true;
    follow();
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
    std::weak_ptr<bool> weak = alive_;
    updateTimer_ = loop_.oneShot(evaluationInterval, [this, weak] {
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
    // to the display server): the one exact reading is taken here, once per period.
    auto reading = display_.pointerLocation();
    bool moved = reading != lastReading_;
    lastReading_ = reading;
    update(reading);
    if (!tracking_) return;
    // A pointer still on the move is read again next period, without waking for its path in
    // between; one that rests where it was read last is followed again.
    if (moved) enqueueLocation(reading);
    else follow();
}

void FennoluxPetMouseLookTracker::update(display::Point location) {
    if (!petCenter_) return;
    auto centre = petCenter_();
    if (!centre) return;
    double dx = location.x - centre->x, dy = location.y - centre->y;
    std::optional<int> index;
    if (std::hypot(dx, dy) >= deadzone_) index = mouseLookDirectionIndex(dx, dy);
    assign(index);
}

void FennoluxPetMouseLookTracker::assign(std::optional<int> index) {
    if (index == directionIndex_) return;
    directionIndex_ = index;
    directionIndexAssigned.emit(directionIndex_);
}

} // namespace orvane
