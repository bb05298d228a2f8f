#pragma once

#include "platform/observe/Signal.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace orvane::platform {

// A fresh number on every call, never handed out twice in the process.
inline std::uint64_t nextPublishedRevision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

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

    // Names the current value: it moves with every change and no other Published ever had it, so
    // figures derived from the value can be kept until it moves.
    std::uint64_t revision() const { return revision_; }

    // Returns true when the value changed and observers were told.
    bool set(T newValue) {
        if (newValue == value_) return false;
        value_ = std::move(newValue);
        revision_ = nextPublishedRevision();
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
    // Changes the value where it lies, without the copy `modify` makes, for values too large to
    // copy on every change (years of history). `change` returns whether it changed anything;
    // observers are told only then.
    template <class F> bool edit(F&& change) {
        if (!change(value_)) return false;
        revision_ = nextPublishedRevision();
        changed_.emit(value_);
        return true;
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
    std::uint64_t revision_ = nextPublishedRevision();
    mutable Signal<T> changed_;
};

} // namespace orvane::platform
