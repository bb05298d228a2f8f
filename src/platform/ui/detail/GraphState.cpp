#include "platform/ui/detail/GraphState.h"

#include "platform/ui/ViewGraph.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui::detail {

GraphState::GraphState(std::function<void()> onInvalidate)
    : invalidator_(std::make_shared<Invalidator>(std::move(onInvalidate))),
      displayRequest_(std::make_shared<const std::function<void(const Rect&)>>([this](const Rect& area) {
          if (owner_) owner_->setNeedsDisplay(area);
      })) {}

void GraphState::beginBuild() {
    ++pass_;
    animations_.clear();
    // Changes made while this build runs (a body or an appear action writing) wait for the next.
    building_ = std::move(changed_);
    changed_.clear();
    buildingAll_ = std::exchange(allChanged_, false);
    keepsPreviousTree_ = !transitions_.empty();
}

void GraphState::endBuild() {
    std::erase_if(components_, [&](const auto& entry) { return entry.second.touched != pass_; });
    std::erase_if(observations_, [&](const auto& entry) { return entry.second.touched != pass_; });
    for (auto& [key, observation] : observations_)
        std::erase_if(observation.observers, [&](const auto& entry) { return entry.second != pass_; });
    std::erase_if(environments_, [&](const auto& entry) { return entry.second.touched != pass_; });
    building_.clear();
    std::erase_if(sizes_, [&](const auto& entry) { return entry.second.touched != pass_; });
    std::erase_if(lazyLists_, [&](const auto& entry) { return entry.second.touched != pass_; });
    // Views with a transition that left the tree play their removal under the animation of the
    // nearest ancestor that is still there.
    for (auto it = transitions_.begin(); it != transitions_.end();) {
        if (it->second.touched == pass_) {
            ++it;
            continue;
        }
        for (std::size_t i = 0; i < it->second.ancestors.size(); ++i) {
            std::uint64_t ancestor = it->second.ancestors[i];
            auto found = animations_.find(ancestor);
            if (found == animations_.end()) continue;
            if (found->second && previousTree_ && !it->second.node->environment().reduceMotion)
                animator_.addRemoval({previousTree_, it->second.node, ancestor, frameTime_, *found->second});
            break;
        }
        it = transitions_.erase(it);
    }
    animator_.endBuild(pass_, frameTime_);
    lifecycle_.endBuild(pass_);
    std::erase_if(frameRequests_, [&](const auto& entry) { return entry.second != pass_; });
    std::erase_if(timelines_, [&](const auto& entry) { return entry.second.touched != pass_; });
    if (transitions_.empty()) animations_.clear();
    previousTree_.reset();
}

void GraphState::noteAnimation(std::uint64_t identity, const std::optional<Animation>& animation) {
    if (!transitions_.empty()) animations_[identity] = animation;
}

std::optional<Animation> GraphState::animationAt(std::uint64_t identity) const {
    auto it = animations_.find(identity);
    return it == animations_.end() ? std::nullopt : it->second;
}

bool GraphState::transitionSeen(std::uint64_t identity) const { return transitions_.count(identity) != 0; }

void GraphState::touchTransition(std::uint64_t identity, const Node* node, std::vector<std::uint64_t> ancestors) {
    auto& record = transitions_[identity];
    record.node = node;
    record.ancestors = std::move(ancestors);
    record.touched = pass_;
}

bool GraphState::wantsFrames() const {
    for (auto& [id, pass] : frameRequests_)
        if (pass == pass_) return true;
    return false;
}

void GraphState::scheduleTimeline(std::uint64_t identity, double delay) {
    auto& record = timelines_[identity];
    record.touched = pass_;
    if (!runLoop_) return;
    double due = runLoop_->clock().monotonic() + std::max(0.0, delay);
    // A schedule whose next entry moved (it started again, or the wall clock was set) does not
    // wait for the old one.
    if (record.timer.isScheduled() && std::abs(record.due - due) <= 1e-3) return;
    record.due = due;
    std::weak_ptr<const Invalidator> weak = invalidator_;
    // The next period builds the tree again: the timeline makes its content anew, and no other
    // view's body runs for it.
    record.timer = runLoop_->oneShot(std::max(0.0, delay), [this, weak] {
        if (weak.lock() && owner_) owner_->scheduleRebuild();
    });
}

LazyListMemory& GraphState::lazyList(std::uint64_t identity) {
    auto& memory = lazyLists_[identity];
    memory.touched = pass_;
    return memory;
}

ComponentRecord& GraphState::component(std::uint64_t identity) {
    auto& record = components_[identity];
    record.touched = pass_;
    return record;
}

void GraphState::markChanged(std::uint64_t identity) {
    changed_.insert(identity);
    if (owner_) owner_->scheduleRebuild();
}

std::weak_ptr<const Invalidator> GraphState::invalidator(ComponentRecord& record, std::uint64_t identity) {
    if (!record.invalidator) record.invalidator = std::make_shared<Invalidator>([this, identity] { markChanged(identity); });
    return record.invalidator;
}

void GraphState::observe(const void* key, const std::function<platform::Subscription(std::function<void()>)>& subscribe,
                         std::uint64_t observer) {
    auto& observation = observations_[key];
    if (observation.touched != pass_) observation.subscribe = subscribe;
    touchObservation(key, observation, observer);
}

void GraphState::keepObserving(const ComponentRecord& record, std::uint64_t observer) {
    for (const void* key : record.observed) {
        auto found = observations_.find(key);
        // Gone only when the graph was built without this view in between: it then runs anew.
        if (found != observations_.end() && found->second.subscribe) touchObservation(key, found->second, observer);
    }
}

void GraphState::touchObservation(const void* key, Observation& observation, std::uint64_t observer) {
    observation.observers[observer] = pass_;
    if (observation.touched == pass_) return;
    observation.touched = pass_;
    // Subscribed afresh on every build: an object that died and left its address to another
    // is then never mistaken for the one still observed.
    std::weak_ptr<const Invalidator> weak = invalidator_;
    observation.subscription = observation.subscribe([this, weak, key] {
        if (weak.lock()) observationChanged(key);
    });
}

void GraphState::observationChanged(const void* key) {
    auto found = observations_.find(key);
    if (found == observations_.end()) {
        invalidator_->invalidate();
        return;
    }
    // Every view that read it during the last builds runs again; reading it twice costs nothing.
    for (const auto& [observer, pass] : found->second.observers) changed_.insert(observer);
    if (owner_) owner_->scheduleRebuild();
}

std::shared_ptr<const Environment> GraphState::derivedEnvironment(std::uint64_t identity, const std::shared_ptr<const Environment>& parent,
                                                                  const std::shared_ptr<const void>& change,
                                                                  const std::function<void(Environment&)>& apply) {
    auto& kept = environments_[identity];
    kept.touched = pass_;
    if (kept.derived && kept.parent == parent && kept.change == change) return kept.derived;
    auto environment = std::make_shared<Environment>(*parent);
    if (apply) apply(*environment);
    kept.parent = parent;
    kept.change = change;
    kept.derived = std::move(environment);
    return kept.derived;
}

void GraphState::reportSize(std::uint64_t identity, Size size, const std::function<void(Size)>& action) {
    auto [it, inserted] = sizes_.try_emplace(identity);
    bool changed = inserted || !(it->second.size == size);
    it->second.size = size;
    it->second.touched = pass_;
    if (changed && action && !sizeActionsSuppressed_) pendingSizeActions_.push_back([action, size] { action(size); });
}

void GraphState::keepSizeReport(std::uint64_t identity) {
    if (auto it = sizes_.find(identity); it != sizes_.end()) it->second.touched = pass_;
}

bool GraphState::runSizeActions() {
    auto actions = std::move(pendingSizeActions_);
    pendingSizeActions_.clear();
    for (auto& action : actions) action();
    return !actions.empty();
}

} // namespace orvane::platform::ui::detail
