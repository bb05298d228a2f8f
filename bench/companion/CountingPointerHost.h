#pragma once

// The X11 host, counting the pointer queries (one per reading of the pet's eyes), the time they
// take, and the batches of movement it reports, for the companion's probes.

#include "ThreadCPU.h"

#include "platform/display/ForwardingDisplayHost.h"
#include "platform/display/X11Host.h"

#include <memory>

class CountingPointerHost final : public orvane::platform::display::ForwardingDisplayHost {
public:
    explicit CountingPointerHost(std::unique_ptr<orvane::platform::display::X11Host> host)
        : ForwardingDisplayHost(*host), host_(std::move(host)) {}
    orvane::platform::display::Point pointerLocation() const override {
        ++queries;
        double from = threadCPUSeconds();
        auto location = host_->pointerLocation();
        querySeconds += threadCPUSeconds() - from;
        return location;
    }
    orvane::platform::Subscription trackPointer(std::function<void(orvane::platform::display::Point)> onMove) override {
        return host_->trackPointer([this, onMove](orvane::platform::display::Point p) {
            ++moves;
            onMove(p);
        });
    }

    mutable long queries = 0;
    // The main thread's CPU time spent in those queries (the round trip's own system calls).
    mutable double querySeconds = 0;
    long moves = 0;

private:
    std::unique_ptr<orvane::platform::display::X11Host> host_;
};
