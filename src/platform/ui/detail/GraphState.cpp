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

void GraphState::beginBuild(bool everything) {
    ++pass_;
    animations_.clear();
    // Changes made while this build runs (a body or an appear action writing) wait for the next.
    building_ = std::move(changed_);
    changed_.clear();
    visiting_ = std::move(visits_);
    visits_.clear();
    buildingAll_ = std::exchange(allChanged_, false);
    keepsPreviousTree_ = !transitions_.empty();
    scope_ = 0;
    // Views with transitions need the tree they leave as it was, so every node is copied then.
    keeping_ = !everything && !buildingAll_ && !keepsPreviousTree_;
    if (!keeping_) return;
    // The paths from the root to what changed are marked; everything off them is kept whole.
    auto markPath = [&](std::uint64_t identity) {
        auto found = components_.find(identity);
        if (found == components_.end()) return;
        if (auto node = found->second.node.lock()) node->markPath(pass_);
    };
    for (auto identity : building_) markPath(identity);
    for (auto identity : visiting_) markPath(identity);
}

bool GraphState::mayKeep(std::uint64_t identity, const Node& content) const {
    return keeping_ && !content.onPath(pass_) && !visiting_.count(identity);
}

void GraphState::keep(ComponentRecord& record) { record.keptIn = pass_; }

void GraphState::markVisit(std::uint64_t identity) {
    visits_.insert(identity);
    if (owner_) owner_->scheduleVisit();
}

bool GraphState::scopeKept(std::uint64_t scope) {
    if (scope == 0) return false;
    auto [known, inserted] = scopesKept_.try_emplace(scope, false);
    if (!inserted) return known->second;
    auto found = components_.find(scope);
    bool kept = false;
    // A view visited in this build kept what it still reached; one kept whole keeps everything;
    // one not reached at all is still there only inside a view kept whole.
    if (found != components_.end())
        kept = found->second.keptIn == pass_ || (found->second.touched != pass_ && scopeKept(found->second.scope));
    scopesKept_[scope] = kept;
    return kept;
}

bool GraphState::survives(std::uint64_t touched, std::uint64_t scope) { return touched == pass_ || scopeKept(scope); }

void GraphState::follow(std::uint64_t identity) {
    auto [it, inserted] = followed_.try_emplace(identity);
    it->second = {pass_, scope_};
    if (inserted) ++followedVersion_;
}

Node* GraphState::registerNode(Node& node) {
    auto& slot = nodes_[node.identity()];
    // Held by the tree it belonged to as well, so it outlives this reference.
    const std::shared_ptr<Node> previous = slot.lock();
    slot = node.weak_from_this();
    return previous.get() != &node ? previous.get() : nullptr;
}

Node* GraphState::nodeWithIdentity(std::uint64_t identity, const Node* root) {
    auto found = nodes_.find(identity);
    if (found == nodes_.end()) return nullptr;
    auto node = found->second.lock();
    if (!node || node->identity() != identity) return nullptr;
    // In the tree: each parent up to the root still holds the node below it.
    const Node* n = node.get();
    for (; n->parent(); n = n->parent()) {
        const auto& siblings = n->parent()->children();
        if (std::none_of(siblings.begin(), siblings.end(), [n](const NodePtr& c) { return c.get() == n; })) return nullptr;
    }
    return n == root ? node.get() : nullptr;
}

void GraphState::endBuild() {
    scopesKept_.clear();
    std::erase_if(components_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    // A view that ran or was visited in this build observed again what it still reads; one kept
    // whole keeps observing what it did.
    auto stillObserves = [&](std::uint64_t observer, std::uint64_t pass) {
        if (pass == pass_) return true;
        auto found = components_.find(observer);
        return found != components_.end() && (found->second.keptIn == pass_ || found->second.touched != pass_);
    };
    for (auto& [key, observation] : observations_)
        std::erase_if(observation.observers, [&](const auto& entry) { return !stillObserves(entry.first, entry.second); });
    std::erase_if(observations_, [&](const auto& entry) { return entry.second.touched != pass_ && entry.second.observers.empty(); });
    std::erase_if(environments_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    building_.clear();
    visiting_.clear();
    keeping_ = false;
    std::erase_if(sizes_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    std::erase_if(lazyLists_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    // A scroll view that comes back starts afresh, at its default anchor.
    std::erase_if(interaction_.scrolls, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    // Views with a transition that left the tree play their removal under the animation of the
    // nearest ancestor that is still there.
    for (auto it = transitions_.begin(); it != transitions_.end();) {
        if (survives(it->second.touched, it->second.scope)) {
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
    auto alive = [this](std::uint64_t touched, std::uint64_t scope) { return survives(touched, scope); };
    animator_.endBuild(alive, frameTime_);
    lifecycle_.endBuild(alive);
    std::erase_if(frameRequests_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    if (std::erase_if(followed_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); })) ++followedVersion_;
    std::erase_if(timelines_, [&](const auto& entry) { return !survives(entry.second.touched, entry.second.scope); });
    if (transitions_.empty()) animations_.clear();
    scopesKept_.clear();
    previousTree_.reset();
    // Nodes that are gone leave their entries behind; they are dropped once they are many.
    if (nodes_.size() > 2 * nodesAfterPruning_ + 256) {
        std::erase_if(nodes_, [](const auto& entry) { return entry.second.expired(); });
        nodesAfterPruning_ = nodes_.size();
    }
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
    record.scope = scope_;
}

void GraphState::scheduleTimeline(std::uint64_t identity, double delay) {
    auto& record = timelines_[identity];
    record.touched = pass_;
    record.scope = scope_;
    if (!runLoop_) return;
    double due = runLoop_->clock().monotonic() + std::max(0.0, delay);
    // A schedule whose next entry moved (it started again, or the wall clock was set) does not
    // wait for the old one.
    if (record.timer.isScheduled() && std::abs(record.due - due) <= 1e-3) return;
    record.due = due;
    std::weak_ptr<const Invalidator> weak = invalidator_;
    // The next period visits the view around the timeline again: the timeline makes its content
    // anew, and no view's body runs for it.
    std::uint64_t scope = scope_;
    record.timer = runLoop_->oneShot(std::max(0.0, delay), [this, weak, scope] {
        if (!weak.lock() || !owner_) return;
        if (scope) markVisit(scope);
        else owner_->scheduleRebuild();
    });
}

LazyListMemory& GraphState::lazyList(std::uint64_t identity, std::uint64_t scope) {
    auto& memory = lazyLists_[identity];
    memory.touched = pass_;
    memory.scope = scope;
    return memory;
}

ComponentRecord& GraphState::component(std::uint64_t identity) {
    auto& record = components_[identity];
    record.touched = pass_;
    record.scope = scope_;
    return record;
}

void GraphState::markChanged(std::uint64_t identity) {
    changed_.insert(identity);
    if (owner_) owner_->scheduleVisit();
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
    if (owner_) owner_->scheduleVisit();
}

std::shared_ptr<const Environment> GraphState::derivedEnvironment(std::uint64_t identity, const std::shared_ptr<const Environment>& parent,
                                                                  const std::shared_ptr<const void>& change,
                                                                  const std::function<void(Environment&)>& apply) {
    auto& kept = environments_[identity];
    kept.touched = pass_;
    kept.scope = scope_;
    if (kept.derived && kept.parent == parent && kept.change == change) return kept.derived;
    auto environment = std::make_shared<Environment>(*parent);
    if (apply) apply(*environment);
    kept.parent = parent;
    kept.change = change;
    kept.derived = std::move(environment);
    return kept.derived;
}

void GraphState::reportSize(std::uint64_t identity, std::uint64_t scope, Size size, const std::function<void(Size)>& action) {
    auto [it, inserted] = sizes_.try_emplace(identity);
    bool changed = inserted || !(it->second.size == size);
    it->second.size = size;
    it->second.touched = pass_;
    it->second.scope = scope;
    if (changed && action && !sizeActionsSuppressed_) pendingSizeActions_.push_back([action, size] { action(size); });
}

void GraphState::keepSizeReport(std::uint64_t identity) {
    if (auto it = sizes_.find(identity); it != sizes_.end()) {
        it->second.touched = pass_;
        it->second.scope = scope_;
    }
}

bool GraphState::runSizeActions() {
    auto actions = std::move(pendingSizeActions_);
    pendingSizeActions_.clear();
    for (auto& action : actions) action();
    return !actions.empty();
}

} // namespace orvane::platform::ui::detail
