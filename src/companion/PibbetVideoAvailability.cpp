/*
 * Reduces visibility and occlusion reports to one flag and calls the callback only when it flips.
 * Hiding takes effect inside the update, while covering starts a timer that ends in `expire`,
 * unless an uncovered or hidden report cancels it first.
 */
#include "companion/PibbetVideoAvailability.h"

namespace orvane {

PibbetVideoAvailability::PibbetVideoAvailability(std::unique_ptr<FocusIntervalScheduling> scheduler,
                                                 std::function<void(bool)> onChange)
    : scheduler_(std::move(scheduler)), onChange_(std::move(onChange)) {}

PibbetVideoAvailability::~PibbetVideoAvailability() {
    *alive_ = false;
    if (scheduler_) scheduler_->cancel();
}

void PibbetVideoAvailability::update(bool visible, bool occluded) {
    if (visible && occluded) {
        if (isAvailable_ && !isWaiting_) {
            isWaiting_ = true;
            // The weak flag lets a late timer call notice that the object is gone before it
            // touches `this`.
            std::weak_ptr<bool> weak = alive_;
            scheduler_->schedule(coveredGraceSeconds, [this, weak] {
                if (auto alive = weak.lock(); alive && *alive) expire();
            });
        }
        // Repeated covered reports neither restart the wait nor change the flag.
        return;
    }
    if (isWaiting_) {
        isWaiting_ = false;
        scheduler_->cancel();
    }
    if (isAvailable_ != visible) {
        isAvailable_ = visible;
        if (onChange_) onChange_(visible);
    }
}

void PibbetVideoAvailability::expire() {
    isWaiting_ = false;
    // The scheduler repeats; the wait ends once.
    scheduler_->cancel();
    if (isAvailable_) {
        isAvailable_ = false;
        if (onChange_) onChange_(false);
    }
}

} // namespace orvane
