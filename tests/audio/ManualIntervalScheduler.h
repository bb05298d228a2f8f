/*
 * Keeps one handler and its interval until a test fires it, so timed code runs without waiting.
 */
#pragma once

#include "platform/runloop/FocusIntervalScheduling.h"

#include <functional>

namespace orvane::testing {

// A preview timer the test fires by hand.
class ManualIntervalScheduler final : public FocusIntervalScheduling {
public:
    double interval = 0;
    std::function<void()> handler;
    void schedule(double seconds, std::function<void()> h) override {
        interval = seconds;
        handler = std::move(h);
    }
    void cancel() override { handler = nullptr; }
    void fire() {
        // Runs a copy, so a handler may cancel or reschedule without destroying itself mid-call.
        // It stays set afterwards and can fire again; after cancel, firing does nothing.
        if (auto h = handler) h();
    }
};

} // namespace orvane::testing
