#include "platform/ui/detail/GraphState.h"

namespace orvane::platform::ui::detail {

GraphState::GraphState(std::function<void()> onInvalidate)
    : invalidator_(std::make_shared<Invalidator>(std::move(onInvalidate))) {}

void GraphState::endBuild() {
    std::erase_if(components_, [&](const auto& entry) { return entry.second.touched != pass_; });
    std::erase_if(observations_, [&](const auto& entry) { return entry.second.touched != pass_; });
    std::erase_if(sizes_, [&](const auto& entry) { return entry.second.touched != pass_; });
}

ComponentRecord& GraphState::component(std::uint64_t identity) {
    auto& record = components_[identity];
    record.touched = pass_;
    return record;
}

void GraphState::observe(const void* key, const std::function<platform::Subscription(std::function<void()>)>& subscribe) {
    auto& observation = observations_[key];
    if (observation.touched == pass_) return;
    observation.touched = pass_;
    // Subscribed afresh on every build: an object that died and left its address to another
    // is then never mistaken for the one still observed.
    std::weak_ptr<const Invalidator> weak = invalidator_;
    observation.subscription = subscribe([weak] {
        if (auto invalidator = weak.lock()) invalidator->invalidate();
    });
}

void GraphState::reportSize(std::uint64_t identity, Size size, const std::function<void(Size)>& action) {
    auto [it, inserted] = sizes_.try_emplace(identity);
    bool changed = inserted || !(it->second.size == size);
    it->second.size = size;
    it->second.touched = pass_;
    if (changed && action && !sizeActionsSuppressed_) pendingSizeActions_.push_back([action, size] { action(size); });
}

bool GraphState::runSizeActions() {
    auto actions = std::move(pendingSizeActions_);
    pendingSizeActions_.clear();
    for (auto& action : actions) action();
    return !actions.empty();
}

} // namespace orvane::platform::ui::detail
