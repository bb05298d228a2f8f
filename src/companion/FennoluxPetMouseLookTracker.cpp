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
    // Followed first, then read, so that the eyes turn before the pointer next moves and a move
    // made just after the reading is reported: the reading's round trip to the display server
    // puts the subscription there before it.
    if (!tracking_) {
        tracking_ = true;
        follow();
    }
    lastReading_ = display_.pointerLocation();
    update(*lastReading_);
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
    scheduleEvaluation();
}

void FennoluxPetMouseLookTracker::scheduleEvaluation() {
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
    // to the display server): the one exact reading is taken here.
    auto reading = display_.pointerLocation();
    bool moved = reading != lastReading_;
    lastReading_ = reading;
    update(reading);
    if (!tracking_) return;
    if (!moved) {
        // At rest: its movement is followed again. A move made after the reading and before the
        // display server took the subscription would go unreported, so the pointer is read once
        // more, after the server has it.
        follow();
        reading = display_.pointerLocation();
        if (reading == lastReading_) return;
        lastReading_ = reading;
        update(reading);
        if (!tracking_) return;
    }
    // Still on the move: read again a period later, without waking for its path in between.
    pendingUpdates_.latestLocation = reading;
    scheduleEvaluation();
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
