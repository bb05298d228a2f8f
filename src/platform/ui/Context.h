#pragma once

#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"
#include "platform/ui/Environment.h"
#include "platform/ui/State.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace orvane::platform::ui {

namespace detail {
class GraphState;
struct ComponentRecord;
} // namespace detail

// What a view's body sees while it builds: the environment, its own state and a way to observe
// objects whose changes rebuild it. A body runs again only when its state or an object it
// observed changed, or its view arrives anew (its parent's body ran) or in another environment;
// otherwise the graph keeps what it built last time.
//
// State slots are matched by the order of `state` calls in a body, like the fields of a struct:
// call them unconditionally, in the same order, at the top of the body. A slot whose type
// changed starts again from its initial value.
class Context {
public:
    Context(detail::GraphState& graph, detail::ComponentRecord& record, const Environment& environment, std::uint64_t identity);

    const Environment& environment() const { return environment_; }
    const platform::Clock& clock() const { return *environment_.clock; }
    // The loop to post work to for "the next turn" (the environment's, else the main loop).
    platform::RunLoop* runLoop() const;
    // The view's identity: its position in the tree and the explicit ids above it.
    std::uint64_t identity() const { return identity_; }

    template <class T> State<T> state(T initial) {
        std::shared_ptr<StateSlot>& slot = slotAt(cursor_++);
        if (auto box = std::dynamic_pointer_cast<StateBox<T>>(slot)) return State<T>(box);
        auto box = std::make_shared<StateBox<T>>(std::move(initial), invalidator());
        slot = box;
        return State<T>(box);
    }

    // Runs this body again whenever the value changes.
    template <class T> void observe(const platform::Published<T>& value) {
        observeWith(&value, [&value](std::function<void()> changed) {
            return value.observe([changed](const T&) { changed(); });
        });
    }
    // Runs this body again whenever the signal fires.
    template <class... Args> void observe(platform::Signal<Args...>& signal) {
        observeWith(&signal, [&signal](std::function<void()> changed) {
            return signal.connect([changed](const Args&...) { changed(); });
        });
    }
    // For a body that shows what today means (a date, a day's totals, "Today", "Tomorrow"): it
    // runs again when that may have changed (midnight, the clock set, a new time zone, a wake from
    // sleep), read anew from `clock()` and the user's calendar.
    void observeCalendarDay();
    // The general form: `subscribe` is called once per observed object (identified by `key`) and
    // the subscription lasts while some view of the tree keeps observing it.
    void observeWith(const void* key, const std::function<platform::Subscription(std::function<void()>)>& subscribe);

private:
    std::shared_ptr<StateSlot>& slotAt(std::size_t index);
    std::weak_ptr<const Invalidator> invalidator() const;

    detail::GraphState& graph_;
    detail::ComponentRecord& record_;
    const Environment& environment_;
    std::uint64_t identity_;
    std::size_t cursor_ = 0;
};

} // namespace orvane::platform::ui
