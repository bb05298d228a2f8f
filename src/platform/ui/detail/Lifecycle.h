#pragma once

#include "platform/ui/ChangeValue.h"
#include "platform/ui/TaskToken.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane::platform::ui::detail {

// Appearance, disappearance, value changes and tasks of the views of one graph, by identity.
// Actions found while a tree is built are queued and run once the build is done. Each entry
// remembers the scope (the enclosing view) it was made in, for the sweep at the end of a build.
class Lifecycle {
public:
    ~Lifecycle();

    // A view with appear/disappear actions was built in `pass`.
    void touch(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const std::function<void()>& onAppear,
               const std::function<void()>& onDisappear);
    // A watched value in `pass`: a change since the last build queues `action(old, new)`.
    void change(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const ChangeValue& value,
                const std::function<void(const void* old, const void* now)>& action);
    // Whether the value differs from the one of the last build (false the first time).
    bool changed(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const ChangeValue& value);
    // A task of a view: started once, restarted when `key` changes, cancelled when the view goes.
    void task(std::uint64_t id, std::uint64_t pass, std::uint64_t scope, const std::optional<ChangeValue>& key,
              std::function<void(TaskToken)> work);

    // Queues the disappearance of views that are no longer there (`survives(touched, scope)`
    // false) and cancels their tasks.
    void endBuild(const std::function<bool(std::uint64_t touched, std::uint64_t scope)>& survives);
    std::vector<std::function<void()>> takeActions();
    bool hasActions() const { return !queued_.empty(); }
    // Cancels every task (the graph is going away).
    void cancelAll();

private:
    struct Presence {
        std::function<void()> onDisappear;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };
    struct Watched {
        ChangeValue value;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
        bool changedInPass = false;
    };
    struct Running {
        std::optional<ChangeValue> key;
        TaskToken token;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };
    std::unordered_map<std::uint64_t, Presence> presence_;
    std::unordered_map<std::uint64_t, Watched> watched_;
    std::unordered_map<std::uint64_t, Running> tasks_;
    std::vector<std::function<void()>> queued_;
};

} // namespace orvane::platform::ui::detail
