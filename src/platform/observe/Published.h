#pragma once

#include "platform/observe/Signal.h"

#include <utility>

namespace orvane::platform {

// A value that tells its observers when it really changes (assigning an equal value is silent).
template <class T>
class Published {
public:
    Published() = default;
    explicit Published(T initial) : value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator()() const { return value_; }
    operator const T&() const { return value_; }

    // Returns true when the value changed and observers were told.
    bool set(T newValue) {
        if (newValue == value_) return false;
        value_ = std::move(newValue);
        changed_.emit(value_);
        return true;
    }
    Published& operator=(T newValue) {
        set(std::move(newValue));
        return *this;
    }
    // Changes the value in place; observers are told when the result differs.
    template <class F> bool modify(F&& change) {
        T copy = value_;
        change(copy);
        return set(std::move(copy));
    }

    // Called with every later change; not with the current value (the "skip the first value" form).
    [[nodiscard]] Subscription observe(std::function<void(const T&)> onChange) const {
        return changed_.connect(std::move(onChange));
    }
    // Called at once with the current value, then with every change.
    [[nodiscard]] Subscription sink(std::function<void(const T&)> onValue) const {
        onValue(value_);
        return changed_.connect(std::move(onValue));
    }

private:
    T value_{};
    mutable Signal<T> changed_;
};

} // namespace orvane::platform
