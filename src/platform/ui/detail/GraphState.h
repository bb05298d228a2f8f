#pragma once

#include "platform/observe/Subscription.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/State.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvane::platform::ui::detail {

struct ComponentRecord {
    std::vector<std::shared_ptr<StateSlot>> slots;
    std::uint64_t touched = 0;
};

// What one view graph keeps between builds: view-local state by identity, the observed objects
// and the sizes reported by `onSizeChange`. Entries that a build no longer reaches are dropped.
class GraphState {
public:
    explicit GraphState(std::function<void()> onInvalidate);

    std::uint64_t pass() const { return pass_; }
    void beginBuild() { ++pass_; }
    // Drops the state of views the last build did not reach.
    void endBuild();

    ComponentRecord& component(std::uint64_t identity);
    void observe(const void* key, const std::function<platform::Subscription(std::function<void()>)>& subscribe);
    std::weak_ptr<const Invalidator> invalidator() const { return invalidator_; }

    // Size reports: called by size readers after layout; actions wait until the layout is done.
    void reportSize(std::uint64_t identity, Size size, const std::function<void(Size)>& action);
    // Runs the waiting actions; returns whether any ran.
    bool runSizeActions();
    void setSizeActionsSuppressed(bool suppressed) { sizeActionsSuppressed_ = suppressed; }

private:
    struct Observation {
        platform::Subscription subscription;
        std::uint64_t touched = 0;
    };
    struct SizeReport {
        Size size;
        std::uint64_t touched = 0;
    };

    std::uint64_t pass_ = 0;
    std::shared_ptr<Invalidator> invalidator_;
    std::unordered_map<std::uint64_t, ComponentRecord> components_;
    std::unordered_map<const void*, Observation> observations_;
    std::unordered_map<std::uint64_t, SizeReport> sizes_;
    std::vector<std::function<void()>> pendingSizeActions_;
    bool sizeActionsSuppressed_ = false;
};

} // namespace orvane::platform::ui::detail
