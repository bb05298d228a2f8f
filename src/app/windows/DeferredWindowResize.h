#pragma once

// Coalesces size requests: however many a view makes in one turn of the main loop, the window
// changes size once, on the next turn, to the last size asked for.

#include "platform/display/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform {
class RunLoop;
}

namespace orvane {

class DeferredWindowResize {
public:
    using Apply = std::function<void(platform::display::Size)>;

    explicit DeferredWindowResize(platform::RunLoop& loop);
    ~DeferredWindowResize();
    DeferredWindowResize(const DeferredWindowResize&) = delete;
    DeferredWindowResize& operator=(const DeferredWindowResize&) = delete;

    // Keeps the request (replacing an earlier one of this turn) and queues one flush. A width or
    // height that is not finite or not above 0 is ignored, and an earlier request stays.
    void schedule(platform::display::Size size, Apply apply);
    // The queued turn: applies the pending request, if any.
    void flush();
    // Drops the pending request; a flush already queued then does nothing.
    void clearPending() { pending_.reset(); }

    bool isScheduled() const { return isScheduled_; }
    bool hasPending() const { return pending_.has_value(); }

private:
    struct Request {
        platform::display::Size size;
        Apply apply;
    };
    platform::RunLoop& loop_;
    std::optional<Request> pending_;
    bool isScheduled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
