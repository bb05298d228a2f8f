/*
 * Each accepted size overwrites the pending one and the first posts a flush, so the posted turn
 * applies the newest request.
 */
#include "app/windows/DeferredWindowResize.h"

#include "platform/runloop/RunLoop.h"

#include <cmath>

namespace orvane {

DeferredWindowResize::DeferredWindowResize(platform::RunLoop& loop) : loop_(loop) {}

DeferredWindowResize::~DeferredWindowResize() { alive_.reset(); }

void DeferredWindowResize::schedule(platform::display::Size size, Apply apply) {
    auto usable = [](double length) { return std::isfinite(length) && length > 0; };
    if (!usable(size.width) || !usable(size.height)) return;
    pending_ = Request{size, std::move(apply)};
    if (isScheduled_) return;
    isScheduled_ = true;
    loop_.post([this, weak = std::weak_ptr<bool>(alive_)] {
        if (!weak.expired()) flush();
    });
}

void DeferredWindowResize::flush() {
    // The request is taken out and the flag lowered before the call, so a schedule made inside
    // apply queues a turn of its own.
    auto request = std::move(pending_);
    pending_.reset();
    isScheduled_ = false;
    if (request && request->apply) request->apply(request->size);
}

} // namespace orvane
