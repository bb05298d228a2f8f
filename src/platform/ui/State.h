#pragma once

#include "platform/ui/Binding.h"

#include <concepts>
#include <functional>
#include <memory>

namespace orvane::platform::ui {

// Tells a view graph that something its views read has changed. Held weakly by state and
// observations, so a write after the graph is gone does nothing.
class Invalidator {
public:
    explicit Invalidator(std::function<void()> onInvalidate) : onInvalidate_(std::move(onInvalidate)) {}
    void invalidate() const {
        if (onInvalidate_) onInvalidate_();
    }

private:
    std::function<void()> onInvalidate_;
};

class StateSlot {
public:
    virtual ~StateSlot() = default;
};

template <class T>
class StateBox final : public StateSlot {
public:
    StateBox(T initial, std::weak_ptr<const Invalidator> invalidator)
        : value(std::move(initial)), invalidator(std::move(invalidator)) {}
    T value;
    std::weak_ptr<const Invalidator> invalidator;
};

// View-local state, kept by the graph across rebuilds for as long as the view keeps its identity.
// Obtained from Context::state; writing a different value rebuilds the view tree.
template <class T>
class State {
public:
    explicit State(std::shared_ptr<StateBox<T>> box) : box_(std::move(box)) {}

    const T& get() const { return box_->value; }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }

    void set(T value) const {
        if constexpr (std::equality_comparable<T>) {
            if (box_->value == value) return;
        }
        box_->value = std::move(value);
        if (auto invalidator = box_->invalidator.lock()) invalidator->invalidate();
    }
    template <class F> void modify(F&& change) const {
        T copy = box_->value;
        change(copy);
        set(std::move(copy));
    }
    Binding<T> binding() const {
        auto box = box_;
        return Binding<T>([box] { return box->value; }, [self = *this](T v) { self.set(std::move(v)); });
    }

private:
    std::shared_ptr<StateBox<T>> box_;
};

} // namespace orvane::platform::ui
