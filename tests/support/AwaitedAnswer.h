#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace orvane::testing {

// The answer to an asynchronous call that a test waits for, held by the callback as much as by the
// test: a wait that gives up may return while the call is still out, and the late answer then
// lands here rather than in a frame that is gone.
template <class T> class AwaitedAnswer {
public:
    // The callback to hand to the call.
    auto receiver() const {
        return [value = value_](T answer) { value->emplace(std::move(answer)); };
    }
    bool has_value() const { return value_->has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() const { return **value_; }
    T* operator->() const { return &**value_; }
    void reset() const { value_->reset(); }
    template <class U> T value_or(U&& fallback) const { return value_->value_or(std::forward<U>(fallback)); }

private:
    std::shared_ptr<std::optional<T>> value_ = std::make_shared<std::optional<T>>();
};

} // namespace orvane::testing
