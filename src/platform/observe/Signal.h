#pragma once

#include "platform/observe/Subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::platform {

// A list of callbacks. Connecting returns a Subscription; a slot may disconnect itself or others
// while the signal is being emitted, and slots connected during an emission wait for the next one.
template <class... Args>
class Signal {
public:
    using Slot = std::function<void(const Args&...)>;

    Signal() : state_(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Subscription connect(Slot slot) {
        auto id = state_->nextID++;
        state_->slots.push_back(Entry{id, std::make_shared<Slot>(std::move(slot))});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) {
                for (auto& entry : state->slots)
                    if (entry.id == id) entry.slot.reset();
                if (state->emitting == 0) state->compact();
            }
        });
    }

    void emit(const Args&... args) const {
        auto state = state_;
        std::size_t count = state->slots.size();
        ++state->emitting;
        for (std::size_t i = 0; i < count; ++i) {
            auto slot = state->slots[i].slot;  // keep it alive while it runs
            if (slot) (*slot)(args...);
        }
        if (--state->emitting == 0) state->compact();
    }
    void operator()(const Args&... args) const { emit(args...); }

    std::size_t connectionCount() const {
        std::size_t n = 0;
        for (auto& entry : state_->slots) n += entry.slot ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Slot> slot;
    };
    struct State {
        std::vector<Entry> slots;
        std::uint64_t nextID = 1;
        int emitting = 0;
        void compact() {
            std::erase_if(slots, [](const Entry& e) { return !e.slot; });
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace orvane::platform
