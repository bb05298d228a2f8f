#pragma once

#include "platform/runloop/FocusIntervalScheduling.h"
#include "platform/runloop/RunLoop.h"

namespace orvane {

// Interval firings on a run loop (the main one by default), with a tenth of a second of tolerance
// so the system may coalesce them.
class SystemFocusIntervalScheduler final : public FocusIntervalScheduling {
public:
    explicit SystemFocusIntervalScheduler(platform::RunLoop* loop = nullptr);

    void schedule(double interval, std::function<void()> handler) override;
    void cancel() override;
    bool isScheduled() const { return ticker_.isScheduled(); }

private:
    platform::RunLoop& loop_;
    platform::Timer ticker_;
    std::function<void()> handler_;
};

} // namespace orvane
