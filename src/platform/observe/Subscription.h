/*
 * Wraps a cancel callback so that it runs at most once, whether through cancel(), destruction or
 * being assigned over.
 */
#pragma once

#include <functional>
#include <utility>

namespace orvane::platform {

// Ends a subscription when dropped (or on `cancel()`). Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    // The source is emptied explicitly, since a moved-from std::function may still hold its
    // target.
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        // Emptied before the call, so a callback that reaches cancel() again finds nothing to run.
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace orvane::platform
