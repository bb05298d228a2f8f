/*
 * Keeps a view graph's open presentations in step with the requests its views make, each in a
 * graph of its own. sync closes, updates and opens them, and later entries of the list lie above
 * earlier ones. Without a host, updateAll lays them out inside the owner's area, render draws them
 * from the bottom up, and the route methods offer input from the top down, using the frames
 * updateAll set. With a host, it is told of each opening, update and closing, and those in-window
 * methods do nothing.
 */
#include "platform/ui/detail/Presentations.h"

#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"

#include <cairo.h>

#include <algorithm>

namespace orvane::platform::ui::detail {

namespace {

// The root of a presentation's graph: its content in the chrome of its kind, placed as the
// presentation says.
struct PresentationRoot {
    // Read afresh by each body(), so a new request, edge or arrow shows without a new root. The
    // presentation must stay at this address while its graph can still build, which is why the
    // list holds it by unique_ptr.
    const Presentation* presentation;
    View body() const {
        return presentationChrome(presentation->kind(), presentation->request().content, presentation->openedEdge(), presentation->arrow(),
                                  presentation->fillsOwnWindow());
    }
};

} // namespace

PresentationController::PresentationController(ViewGraph& owner) : owner_(owner) {}

// Emptying the requests first leaves close() no onClosed to call. A host that is still set is
// called for each presentation, so it must be alive here or have been removed with
// setHost(nullptr).
PresentationController::~PresentationController() {
    // The window goes: its presentations go with it, without telling the views (they go too).
    for (auto& p : list_) p->setRequest({});
    while (!list_.empty()) close(list_.size() - 1);
}

void PresentationController::setHost(PresentationHost* host) {
    if (host == host_) return;
    // The old host closes them directly instead of through close(): they stay in the list with
    // their graphs and state, no onClosed runs, and the new host or the window takes them over.
    if (host_)
        for (auto& p : list_) host_->close(*p);
    host_ = host;
    for (auto& p : list_) {
        if (host_) {
            p->graph().onNeedsUpdate = nullptr;
            // updateAll may have given the graph a place inside the owner's window; under a host
            // it starts from its own corner.
            p->graph().setOrigin({0, 0});
            host_->open(*p);
        } else {
            // Looks up the owner's callback at the time of the call, so one set or replaced later
            // is still reached.
            p->graph().onNeedsUpdate = [this] {
                if (owner_.onNeedsUpdate) owner_.onNeedsUpdate();
            };
        }
    }
}

Presentation* PresentationController::find(std::uint64_t id) const {
    for (auto& p : list_)
        if (p->id() == id) return p.get();
    return nullptr;
}

void PresentationController::close(std::size_t index) {
    // Taken out of the list before any callback runs, so code called from here no longer finds it,
    // while `p` keeps it alive to the end of the method.
    std::unique_ptr<Presentation> p = std::move(list_[index]);
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    // Otherwise the drags and the release that follow would still be swallowed on behalf of a
    // presentation that is gone.
    if (pressTarget_ == p->id()) pressTarget_ = 0;
    if (host_) host_->close(*p);
    // The graph is shared and may outlive the presentation, and its callback captures this
    // controller.
    p->graph().onNeedsUpdate = nullptr;
    if (p->request().onClosed) p->request().onClosed();
}

void PresentationController::sync(std::vector<std::pair<std::uint64_t, PresentationRequest>> requests) {
    // Goes backwards because close() erases from the list, which would shift the entries still to
    // be visited. An identity that now asks for another kind is closed here and opened anew below.
    for (std::size_t i = list_.size(); i-- > 0;) {
        bool wanted = std::any_of(requests.begin(), requests.end(), [&](const auto& r) {
            return r.first == list_[i]->id() && r.second.kind == list_[i]->kind();
        });
        if (!wanted) close(i);
    }
    for (auto& [id, request] : requests) {
        // The content lives in the environment of the view that asked (its appearance, fonts…).
        Environment environment = owner_.environment();
        if (Node* asking = owner_.nodeWithIdentity(id)) environment = asking->environment();
        // A presentation's content starts out enabled even when the view that asked for it is
        // disabled.
        environment.isEnabled = true;
        if (Presentation* p = find(id)) {
            // An open presentation keeps its graph, and with it the focus and other state held
            // there.
            p->setRequest(std::move(request));
            p->graph().setEnvironment(std::move(environment));
            if (host_) host_->update(*p);
            continue;
        }
        // The graph starts with an empty view because the real root points to the presentation,
        // which itself needs the graph to be constructed.
        auto graph = std::make_shared<ViewGraph>(View(), environment);
        graph->presenter_ = &owner_;
        auto presentation = std::make_unique<Presentation>(id, std::move(request), graph);
        graph->setRoot(View(PresentationRoot{presentation.get()}));
        // An alert or sheet opens with its default button (or first control) focused, wherever
        // it is drawn.
        if (presentation->isModal()) graph->takeInitialFocus();
        // Refers to the object on the heap, so it stays valid after the pointer has moved into the
        // list.
        Presentation& p = *presentation;
        list_.push_back(std::move(presentation));
        if (host_) {
            host_->open(p);
        } else {
            graph->onNeedsUpdate = [this] {
                if (owner_.onNeedsUpdate) owner_.onNeedsUpdate();
            };
        }
    }
}

void PresentationController::dismissAll() {
    while (!list_.empty()) {
        // As a person's dismissal does, it keeps what was typed into the presentation first.
        list_.back()->graph().commitEditing();
        // Copied because close() destroys the presentation along with its request. It runs once
        // the entry is gone, and the loop looks at the list afresh each time.
        auto onDismiss = list_.back()->request().onDismiss;
        close(list_.size() - 1);
        if (onDismiss) onDismiss();
    }
}

void PresentationController::updateAll() {
    if (host_) return;
    Rect bounds(owner_.origin().x, owner_.origin().y, owner_.size().width, owner_.size().height);
    for (auto& p : list_) {
        ViewGraph& g = p->graph();
        // With nothing proposed in either direction, the content reports the size it would like;
        // placePresentation may cut it down.
        Size size = g.sizeThatFits(ProposedSize(std::nullopt, std::nullopt));
        // Starts from the requested edge, not the one used last time, so a presentation that
        // changed sides can return once there is space.
        Placement place = placePresentation(p->kind(), p->request().anchor, p->request().edge, size, bounds);
        // Set before update() so that the root draws its arrow for the new place.
        p->setPlacement(place.edge, place.arrow);
        p->setFrame(place.frame);
        g.setSize(place.frame.size());
        g.setOrigin(place.frame.origin());
        g.update();
    }
}

bool PresentationController::needsUpdate() const {
    if (host_) return false;
    for (auto& p : list_)
        if (p->graph().needsUpdate()) return true;
    return false;
}

bool PresentationController::isAnimating() const {
    if (host_) return false;
    for (auto& p : list_)
        if (p->graph().isAnimating()) return true;
    return false;
}

void PresentationController::render(cairo_t* cr, double scale, std::optional<Rect> area) const {
    if (host_) return;
    for (auto& p : list_) {
        // Drawn in list order, so the scrim also covers presentations opened earlier, but not this
        // one or those after it.
        if (p->isModal()) {
            // Dims the window behind a modal presentation.
            RGBA c = ControlPalette::scrim().resolve(owner_.environment().colorScheme);
            cairo_save(cr);
            cairo_rectangle(cr, owner_.origin().x, owner_.origin().y, owner_.size().width, owner_.size().height);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        p->graph().render(cr, scale, area);
    }
}

// Returns true when the event has been dealt with here and must not reach the owner's own views.
// Only the topmost presentation that grabs input is considered: a press outside a menu that lies
// over a sheet closes the menu and does not reach the sheet.
bool PresentationController::routePointer(const display::PointerEvent& e) {
    using Kind = display::PointerEvent::Kind;
    if (host_ || list_.empty()) return false;
    // A press that began in a presentation stays with it until it is let go.
    if (pressTarget_ && (e.kind == Kind::drag || e.kind == Kind::release)) {
        Presentation* p = find(pressTarget_);
        // Cleared before the event is passed on, so the press is already over for whatever the
        // release sets off.
        if (e.kind == Kind::release) pressTarget_ = 0;
        if (p) p->graph().pointerEvent(e);
        return true;
    }
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        Presentation& p = **it;
        if (!p.grabsInput()) continue;
        if (p.frame().contains(e.location)) {
            if (e.kind == Kind::press) pressTarget_ = p.id();
            p.graph().pointerEvent(e);
            return true;
        }
        if (e.kind == Kind::move || e.kind == Kind::leave) {
            // A move outside the frame reaches the presentation as a leave, so it doesn't go on
            // treating the pointer as being over it.
            display::PointerEvent leave = e;
            leave.kind = Kind::leave;
            p.graph().pointerEvent(leave);
        }
        // Outside an open menu or popover a press closes it and goes no further; nothing outside
        // a modal presentation takes input.
        if (e.kind == Kind::press && !p.isModal()) p.dismiss();
        return true;
    }
    return false;
}

bool PresentationController::routeScroll(const display::ScrollEvent& e) {
    if (host_) return false;
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        Presentation& p = **it;
        if (!p.grabsInput()) continue;
        // A scroll outside the frame is swallowed, so the content behind stays where it is.
        if (p.frame().contains(e.location)) p.graph().scrollEvent(e);
        return true;
    }
    return false;
}

bool PresentationController::routeKey(const display::KeyEvent& e) {
    if (host_) return false;
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        Presentation& p = **it;
        if (!p.grabsInput()) continue;
        // The content gets each key first, and Escape dismisses only when nothing there used it.
        // The key counts as handled either way, so it never reaches the views behind.
        if (!p.graph().keyEvent(e) && e.kind == display::KeyEvent::Kind::press && e.keysym == display::keys::escape) p.dismiss();
        return true;
    }
    return false;
}

} // namespace orvane::platform::ui::detail
