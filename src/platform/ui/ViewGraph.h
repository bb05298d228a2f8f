#pragma once

#include "platform/display/Clipboard.h"
#include "platform/display/InputEvent.h"
#include "platform/observe/Signal.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/EditCommand.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Node.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/View.h"
#include "platform/ui/nodes/InteractiveNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;

namespace orvane::platform::ui {

namespace detail {
class DamageTracker;
class GraphState;
class PresentationController;
} // namespace detail

// A live view tree: what a window host (or the test driver) holds. It rebuilds the tree when
// state or observed objects change, running again only the bodies of the views that own that
// state or observed those objects, lays it out at the host's size, and draws it
// into any Cairo context. It takes the window's input and keeps the keyboard focus, the pointer's
// press and hover, and the presentations its views open. Main thread only.
//
// A host calls `update()` before drawing whenever `needsUpdate()` is true; `onNeedsUpdate` fires
// once when the graph first becomes dirty, and at every frame of an animation, so the host can
// schedule a frame.
class ViewGraph {
public:
    explicit ViewGraph(View root, Environment environment = {});
    ~ViewGraph();
    ViewGraph(const ViewGraph&) = delete;
    ViewGraph& operator=(const ViewGraph&) = delete;

    void setRoot(View root);
    const Environment& environment() const { return environment_; }
    void setEnvironment(Environment environment);
    // The space the root is offered (the window's content size).
    void setSize(Size size);
    Size size() const { return size_; }
    // Where the root's frame begins in the surface it is drawn into (0,0 for a window of its own;
    // presentations drawn into their window's surface sit elsewhere).
    void setOrigin(Point origin);
    Point origin() const { return origin_; }

    // The size the root view would choose for a proposal (windows that size to their content).
    Size sizeThatFits(ProposedSize proposal);

    // Something no single view owns changed: every body runs in the next update.
    void invalidate();
    // Something the graph keeps that views read while the tree is resolved changed (the window's
    // focus, a press): the next update visits every view, running the bodies of those whose
    // state or observed objects changed only.
    void scheduleRebuild();
    // Only the node (a control that reads its hover, press, focus or edit) looks again: the next
    // update visits the view around it, and keeps the rest of the tree as it is.
    void scheduleRebuild(const Node& node);
    // Views whose state or observed objects changed, or that must be visited again, are known to
    // the graph state: the next update runs those bodies and visits those views only, and keeps
    // the rest of the tree whole.
    void scheduleVisit();
    void setNeedsLayout();
    bool needsUpdate() const;
    // Rebuilds and lays out as needed. Size reports (`onSizeChange`) run after layout; if they
    // change state, the tree is rebuilt and laid out once more in this same update; sizes that
    // change again in that extra layout are recorded without calling anyone, so it never loops.
    // Then programmatic scrolling and focus are applied, presentations follow the tree, and the
    // appear, disappear, change and task actions of the build run (their state changes wait for
    // the next update).
    void update();

    // Draws the laid-out tree into `cairo` (whose matrix already maps points to the target),
    // only what touches `area` when given. `scale` is device pixels per point. Presentations
    // without a host are drawn over it.
    void render(cairo_t* cairo, double scale = 1, std::optional<Rect> area = std::nullopt) const;
    Node* root() const;
    Node* hitTest(Point point) const;
    // The hit node and its ancestors up to the root (empty when nothing is hit).
    std::vector<Node*> hitChain(Point point) const;
    Node* nodeWithIdentity(std::uint64_t identity) const;

    // --- Input, in window points. Each brings the tree up to date first and tells whether a view
    // (or a presentation) used the event.
    bool pointerEvent(const display::PointerEvent& event);
    bool scrollEvent(const display::ScrollEvent& event);
    // Order: window event monitors see it; an open presentation takes it; then keyboard
    // shortcuts; then the focused control and the key handlers above it; then Tab moves focus.
    bool keyEvent(const display::KeyEvent& event);
    // The window holds the keyboard (focused fields show their caret only then).
    void setWindowFocused(bool focused);
    bool isWindowFocused() const;

    // --- Keyboard focus.
    Node* focusedNode() const;
    // Focuses `node`, or the first focusable node below it; false when there is none.
    bool focus(Node& node, FocusReason reason = FocusReason::program);
    void clearFocus();
    // The window took the keyboard: unless something holds the focus by then, the next update
    // gives it to the default control (the button Return presses), else to the first control
    // that prefers the focus (`prefersDefaultFocus`), else to the first control.
    // A focused control that leaves the tree or turns disabled hands the focus on by itself, to
    // the control nearest the place it held (the one that took its place).
    void takeInitialFocus();
    // The control Return presses here: the first one a default-action shortcut reaches.
    Node* defaultControl() const;
    // Tab and Shift-Tab: the next (previous) focusable node in tree order, wrapping around.
    bool moveFocus(bool forward);
    // Arrow keys: the next (previous) focusable node of the list or group (an element that
    // contains its members) around the focused one; false at its end or outside any.
    bool moveFocusInGroup(bool forward);
    std::vector<Node*> focusOrder() const;

    // --- Editing. The Edit commands go to the focused node (a text field or editor): whether
    // one applies now (for enabling its menu item), and performing it (false: nothing took it).
    bool canPerform(EditCommand command) const;
    bool perform(EditCommand command);
    // What the focused control holds unfinished (a number typed into its field, not yet
    // committed) goes to the program, the focus staying where it is; true when it changed the
    // program's values. Input that runs other code first does this, so that the code reads what
    // the person typed: a keyboard shortcut (Return pressing a sheet's default button), a press
    // beside the control, assistive technology's action on another control, the window or a
    // presentation closing, and a key with Ctrl, Alt or Super that no view took (the program's
    // own commands).
    bool commitEditing();
    // Cut, copy and paste use the clipboard of the window's display, which `source` finds when
    // asked; a presentation uses its presenter's, and a graph outside any window the process's
    // own (`Clipboard::local()`).
    void setClipboard(std::function<display::Clipboard*()> source) { clipboard_ = std::move(source); }
    display::Clipboard& clipboard() const;
    // Expires with the graph: work that finishes later (a paste another program answers) checks it.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    // --- Presentations (menus, popovers, tooltips, alerts, sheets) open over this window, oldest
    // first. Without a host the graph draws them and routes input to them itself.
    const std::vector<std::unique_ptr<Presentation>>& presentations() const;
    void setPresentationHost(PresentationHost* host);
    // The presentations are drawn into this graph's surface (no host shows them elsewhere).
    bool drawsPresentations() const;

    // --- Time. True while something moves (animations, spinners, fading scroll indicators); a
    // graph with a run loop asks for those frames itself through `onNeedsUpdate`.
    bool isAnimating() const;
    platform::RunLoop* runLoop() const;
    const platform::Clock& clock() const { return *environment_.clock; }

    detail::GraphState& state() const { return *state_; }
    // How many view bodies have run in this graph (for tests: a change runs only the views that
    // read it).
    std::uint64_t bodiesRun() const;

    std::function<void()> onNeedsUpdate;
    // An update rebuilt or laid out the tree (readers of the tree, such as assistive technology,
    // look again).
    Signal<> didUpdate;
    // Fires when part of the drawing (root points) changed without any state the views read, so
    // the host only needs to draw that part again. Hosts that draw on demand may leave it unset.
    std::function<void(const Rect&)> onNeedsDisplay;
    void setNeedsDisplay(const Rect& area);

    // --- Damage: the areas (surface points) whose drawing changed since the last call, found
    // by comparing each update's tree with the one before by node identity, with the areas
    // canvases asked for; none means everything (the first update, a new size, origin or
    // environment, or presentations drawn over the tree).
    std::optional<std::vector<Rect>> takeDamage();

    // The window went out of sight (or closed): what it opened goes with it at once, instead of
    // staying on the screen until a layout that a hidden window never makes: its tooltip, and its
    // menus, popovers and questions, each dismissed as the user would (their bindings cleared).
    void windowHidden();
    // The pointer is no longer over the window (it went out of sight under it): nothing in it
    // is hovered, and the shapes its views gave the pointer are taken back.
    void pointerGone();

private:
    void rebuild();
    void layout();
    void afterUpdate(bool rebuilt, bool laidOut);
    void reconcileFocus();
    void recordFocusPlace();
    void syncFocusBindings();
    void applyScrollRequests();
    void syncPresentations();
    void scheduleFrames();
    // Nothing moves at the frame time but how some nodes draw: a frame needs no layout.
    bool onlyDrawingsMove() const;
    void updateHover(std::optional<Point> location);
    void hideTooltip();
    void runMonitors(const WindowEvent& event);
    bool triggerShortcut(const display::KeyEvent& event);
    bool dispatchKey(const display::KeyEvent& event);
    void notifyNeedsUpdate(bool wasClean);
    // The nodes in the tree that the graph looks at after every update, in tree order.
    std::vector<InteractiveNode*> followedNodes();

    View rootView_;
    Environment environment_;
    // Shared by every build until the environment changes, so unchanged views can be recognised.
    std::shared_ptr<const Environment> sharedEnvironment_;
    Size size_;
    Point origin_;
    std::unique_ptr<detail::GraphState> state_;
    std::unique_ptr<detail::PresentationController> presentations_;
    std::unique_ptr<detail::DamageTracker> damage_;
    NodePtr tree_;
    bool needsRebuild_ = true;
    // The next build visits every view, not only the paths to what changed.
    bool visitsAll_ = true;
    bool needsLayout_ = true;
    // A build made for measuring that the next update completes.
    bool buildPending_ = false;
    // Sizes kept from one layout to the next are valid within one epoch; sizes that move without
    // a build (animations) start a new one, and the first layout after them too.
    std::uint64_t layoutEpoch_ = 0;
    bool laidOutMoving_ = false;
    bool destroying_ = false;
    std::function<display::Clipboard*()> clipboard_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    std::optional<Animation> pendingAnimation_;
    platform::Timer frameTimer_;
    // The identities of the followed nodes in tree order, as found when the state's version of
    // them was `followedVersion_`.
    std::vector<std::uint64_t> followed_;
    std::uint64_t followedVersion_ = 0;
    // The state's version of the followed nodes when the focus was last reconciled with them.
    std::uint64_t reconciledFollowed_ = 0;
    // The frame timer fires every frame (not once, when scroll indicators begin to fade).
    bool framesRepeat_ = false;
    // The graph that opened this one as a presentation, whose clipboard it uses.
    const ViewGraph* presenter_ = nullptr;
    friend class detail::PresentationController;
};

} // namespace orvane::platform::ui
