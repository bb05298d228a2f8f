#pragma once

#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Node.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/State.h"
#include "platform/ui/detail/Animator.h"
#include "platform/ui/detail/Interaction.h"
#include "platform/ui/detail/Lifecycle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvane::platform::ui {
class ViewGraph;
}

namespace orvane::platform::ui::detail {

struct ComponentRecord {
    std::vector<std::shared_ptr<StateSlot>> slots;
    std::uint64_t touched = 0;
    // The view whose content holds this one (0: the root's), and the build that kept this one's
    // content whole without going through it: what was made below it then stays as it was.
    std::uint64_t scope = 0;
    std::uint64_t keptIn = 0;
    // The node that last showed it, from which a change finds its way down from the root.
    std::weak_ptr<Node> node;
    // What the body last ran as and built: a later build whose view is the same value (the same
    // body, reached through unchanged parents) in the same environment, with none of what it read
    // changed, takes this content again instead of running the body.
    std::shared_ptr<const void> body;
    std::shared_ptr<const Environment> environment;
    NodePtr content;
    // The objects the body observed, watched again while the content is reused.
    std::vector<const void*> observed;
    // Writes to the view's state re-run this body.
    std::shared_ptr<Invalidator> invalidator;
};

// The row heights a lazy list has measured, by row identity, at one width.
struct LazyListMemory {
    double width = -1;
    std::unordered_map<std::uint64_t, double> heights;
    std::uint64_t touched = 0;
    std::uint64_t scope = 0;
};

// What one view graph keeps between builds: view-local state by identity, the observed objects
// and the sizes reported by `onSizeChange`. Entries that a build no longer reaches are dropped.
//
// A build goes through the whole tree only when something no single view owns changed. Otherwise
// it follows the paths from the root to the views that changed (whose bodies run) and to those
// that only look again at the graph's own state (a control that is hovered or pressed), and keeps
// every other view's content whole, unvisited. What a build makes below a view is recorded under
// the scope of that view (`currentScope`), so what a kept view holds stays while it is kept.
class GraphState {
public:
    explicit GraphState(std::function<void()> onInvalidate);

    std::uint64_t pass() const { return pass_; }
    // `everything`: every view is visited (its body runs only when it must).
    void beginBuild(bool everything = true);
    // Drops the state of views the last build did not reach.
    void endBuild();

    ComponentRecord& component(std::uint64_t identity);
    // Whether the body of the view at `identity` must run in this build: something it read
    // changed, or the whole tree is being built afresh.
    bool mustRun(std::uint64_t identity) const { return buildingAll_ || building_.count(identity) != 0; }
    // Whether the content of the view at `identity`, whose body need not run, may be kept whole,
    // unvisited: this build visits only what changed, the view is not to be visited, and nothing
    // below `content` changed.
    bool mayKeep(std::uint64_t identity, const Node& content) const;
    // The content of the view at `identity` (its record) stays as it was in this build.
    void keep(ComponentRecord& record);
    // This build keeps views whole without visiting them.
    bool keepsUnvisited() const { return keeping_; }
    // The view at `identity` read something that changed: its body runs in the next build.
    void markChanged(std::uint64_t identity);
    // Something below the view at `identity` reads the graph's own state, which changed (a
    // control's hover, press or focus): the next build visits its content again, without running
    // its body.
    void markVisit(std::uint64_t identity);
    // The view that encloses what is being resolved (0: the root's content). Nodes that build
    // content of their own while laid out enter the scope they were resolved in.
    std::uint64_t currentScope() const { return scope_; }
    std::uint64_t enterScope(std::uint64_t scope) { return std::exchange(scope_, scope); }
    void leaveScope(std::uint64_t saved) { scope_ = saved; }
    // Whether what a build made under `scope` at `touched` is still part of the tree after this
    // build (for the sweeps at its end).
    bool survives(std::uint64_t touched, std::uint64_t scope);
    // Counts the bodies run, for tests that check what a change runs again.
    void noteBodyRun() { ++bodiesRun_; }
    std::uint64_t bodiesRun() const { return bodiesRun_; }
    // Every body runs in the next build (a new root, environment, or a change no view owns).
    void markAllChanged() { allChanged_ = true; }
    // `observer` is the identity of the view whose body observes `key`.
    void observe(const void* key, const std::function<platform::Subscription(std::function<void()>)>& subscribe, std::uint64_t observer);
    // A reused view keeps watching what its body observed when it last ran.
    void keepObserving(const ComponentRecord& record, std::uint64_t observer);
    std::weak_ptr<const Invalidator> invalidator() const { return invalidator_; }
    // The invalidator of one view's state: a write re-runs only that view's body.
    std::weak_ptr<const Invalidator> invalidator(ComponentRecord& record, std::uint64_t identity);
    // The nodes the graph looks at after every update (`InteractiveNode::isFollowedAfterUpdates`),
    // registered as they resolve; the version moves whenever one joins or leaves.
    void follow(std::uint64_t identity);
    bool isFollowed(std::uint64_t identity) const { return followed_.count(identity) != 0; }
    std::uint64_t followedVersion() const { return followedVersion_; }

    // Nodes by identity: each node resolved registers itself; what a build keeps whole stays
    // registered from before. A lookup answers only with a node that is in the tree of `root` now.
    // Registering answers with the node the last build left at the same identity, if another and
    // still held (by the tree being replaced).
    Node* registerNode(Node& node);
    Node* nodeWithIdentity(std::uint64_t identity, const Node* root);

    // The environment a modifier at `identity` derives from `parent` with the change named by
    // `change`: the same object as in the last build while both are the same, so views below
    // can tell that their environment did not change.
    std::shared_ptr<const Environment> derivedEnvironment(std::uint64_t identity, const std::shared_ptr<const Environment>& parent,
                                                          const std::shared_ptr<const void>& change,
                                                          const std::function<void(Environment&)>& apply);
    // Asks the window to draw an area (root points) again without a build: for canvases whose
    // drawing changed on its own. Held weakly, so a request after the graph is gone does nothing.
    std::weak_ptr<const std::function<void(const Rect&)>> displayRequest() const { return displayRequest_; }

    // What a lazy list keeps between builds (touched by each build that has it, in its scope).
    LazyListMemory& lazyList(std::uint64_t identity, std::uint64_t scope);
    // A view whose size turned out other than it said during this layout (a lazy list that
    // measured a row for the first time) asks for one more pass, so the views around it see it.
    void requestLayoutPass() { layoutPassRequested_ = true; }
    bool takeLayoutPassRequest() { return std::exchange(layoutPassRequested_, false); }

    // Size reports: called by size readers after layout; actions wait until the layout is done.
    void reportSize(std::uint64_t identity, std::uint64_t scope, Size size, const std::function<void(Size)>& action);
    // A reader whose frame stood since the last layout keeps its last report for this build.
    void keepSizeReport(std::uint64_t identity);
    // Runs the waiting actions; returns whether any ran.
    bool runSizeActions();
    void setSizeActionsSuppressed(bool suppressed) { sizeActionsSuppressed_ = suppressed; }

    // --- Interaction, animation and time.
    ViewGraph* owner() const { return owner_; }
    void setOwner(ViewGraph* owner) { owner_ = owner; }
    Interaction& interaction() { return interaction_; }
    const Interaction& interaction() const { return interaction_; }
    Animator& animator() { return animator_; }
    const Animator& animator() const { return animator_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    // The monotonic moment the current frame shows; animations are sampled at it.
    double frameTime() const { return frameTime_; }
    void setFrameTime(double time) { frameTime_ = time; }
    // The animation of the state changes this build shows (`withAnimation`).
    const std::optional<Animation>& buildAnimation() const { return buildAnimation_; }
    void setBuildAnimation(std::optional<Animation> animation) { buildAnimation_ = std::move(animation); }
    // The animation in force at each view of this build, kept while views with transitions exist
    // so that one that leaves can play its removal under the animation of its parent.
    void noteAnimation(std::uint64_t identity, const std::optional<Animation>& animation);
    std::optional<Animation> animationAt(std::uint64_t identity) const;
    // A view with a transition was built (identity, its ancestors nearest first).
    bool transitionSeen(std::uint64_t identity) const;
    void touchTransition(std::uint64_t identity, const Node* node, std::vector<std::uint64_t> ancestors);
    // The tree the build replaces: views that leave it under a transition keep it alive.
    void setPreviousTree(NodePtr tree) { previousTree_ = std::move(tree); }
    // While views with transitions exist, a build leaves the tree it replaces as it was (the
    // views that leave are drawn from it) and copies the nodes it takes from it.
    bool keepsPreviousTree() const { return keepsPreviousTree_; }

    // Views that draw continuously (spinners) ask for frames in each build that reaches them.
    void requestFrames(std::uint64_t identity) { frameRequests_[identity] = {pass_, scope_}; }
    bool wantsFrames() const { return !frameRequests_.empty(); }

    // Timelines: a rebuild when the next period begins.
    platform::RunLoop* runLoop() const { return runLoop_; }
    void setRunLoop(platform::RunLoop* loop) { runLoop_ = loop; }
    void scheduleTimeline(std::uint64_t identity, double delay);

private:
    struct Observation {
        platform::Subscription subscription;
        std::function<platform::Subscription(std::function<void()>)> subscribe;
        // The views whose bodies observed it, with the build in which they last did.
        std::unordered_map<std::uint64_t, std::uint64_t> observers;
        std::uint64_t touched = 0;
    };
    struct DerivedEnvironment {
        std::shared_ptr<const Environment> parent;
        std::shared_ptr<const void> change;
        std::shared_ptr<const Environment> derived;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };
    struct Stamp {
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };
    bool scopeKept(std::uint64_t scope);
    void touchObservation(const void* key, Observation& observation, std::uint64_t observer);
    void observationChanged(const void* key);
    struct SizeReport {
        Size size;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };

    std::uint64_t pass_ = 0;
    std::uint64_t bodiesRun_ = 0;
    std::shared_ptr<Invalidator> invalidator_;
    std::unordered_map<std::uint64_t, ComponentRecord> components_;
    std::unordered_map<const void*, Observation> observations_;
    std::unordered_map<std::uint64_t, DerivedEnvironment> environments_;
    // Views whose bodies run in the next build, and in the one under way.
    std::unordered_set<std::uint64_t> changed_;
    std::unordered_set<std::uint64_t> building_;
    // Views to visit again without running their bodies, next and in the build under way.
    std::unordered_set<std::uint64_t> visits_;
    std::unordered_set<std::uint64_t> visiting_;
    bool allChanged_ = true;
    bool buildingAll_ = true;
    // This build visits only the paths to what changed.
    bool keeping_ = false;
    std::uint64_t scope_ = 0;
    // The sweep's answers for the scopes it met.
    std::unordered_map<std::uint64_t, bool> scopesKept_;
    std::unordered_map<std::uint64_t, std::weak_ptr<Node>> nodes_;
    std::unordered_map<std::uint64_t, Stamp> followed_;
    std::uint64_t followedVersion_ = 1;
    std::size_t nodesAfterPruning_ = 0;
    std::unordered_map<std::uint64_t, SizeReport> sizes_;
    std::unordered_map<std::uint64_t, LazyListMemory> lazyLists_;
    bool layoutPassRequested_ = false;
    std::vector<std::function<void()>> pendingSizeActions_;
    bool sizeActionsSuppressed_ = false;

    struct TransitionRecord {
        const Node* node = nullptr;
        std::vector<std::uint64_t> ancestors;
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };
    struct TimelineRecord {
        platform::Timer timer;
        double due = 0;   // monotonic
        std::uint64_t touched = 0;
        std::uint64_t scope = 0;
    };
    ViewGraph* owner_ = nullptr;
    Interaction interaction_;
    Animator animator_;
    Lifecycle lifecycle_;
    double frameTime_ = 0;
    std::optional<Animation> buildAnimation_;
    std::unordered_map<std::uint64_t, std::optional<Animation>> animations_;
    std::unordered_map<std::uint64_t, TransitionRecord> transitions_;
    std::unordered_map<std::uint64_t, Stamp> frameRequests_;
    platform::RunLoop* runLoop_ = nullptr;
    std::unordered_map<std::uint64_t, TimelineRecord> timelines_;
    NodePtr previousTree_;
    bool keepsPreviousTree_ = false;
    // Last, so that it goes first: views torn down with the state find it gone.
    std::shared_ptr<const std::function<void(const Rect&)>> displayRequest_;
};

} // namespace orvane::platform::ui::detail
