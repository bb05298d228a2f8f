// Following the windows and their views: which objects there are, and what changed.

#include "platform/atspi/AccessibleTree.h"

#include "platform/atspi/AtspiProtocol.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/Window.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/LazyListNode.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/nodes/ValueControlNodes.h"

#include <gio/gio.h>

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace orvane::platform::atspi {

namespace tree_detail {

constexpr const char* objectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* windowEvents = "org.a11y.atspi.Event.Window";

ui::ViewContent* viewsOf(const display::Window& window) { return dynamic_cast<ui::ViewContent*>(window.content().get()); }

// The kind of presentation each graph of the program's windows shows, by graph.
void presentationKinds(const ui::ViewGraph& graph, std::map<const ui::ViewGraph*, ui::PresentationKind>& out) {
    for (auto& p : graph.presentations()) {
        out[&p->graph()] = p->kind();
        presentationKinds(p->graph(), out);
    }
}

// The graphs whose trees a window draws: its own, and the presentations drawn into it.
void drawnGraphs(ui::ViewGraph& graph, std::vector<ui::ViewGraph*>& out) {
    out.push_back(&graph);
    if (!graph.drawsPresentations()) return;
    for (auto& p : graph.presentations()) drawnGraphs(p->graph(), out);
}

// Whether a lazy list lies between the node and `above` (the node of the element it is in).
bool isListRow(const ui::Node& node, const ui::Node* above) {
    for (const ui::Node* n = node.parent(); n && n != above; n = n->parent())
        if (dynamic_cast<const ui::LazyListNode*>(n)) return true;
    return false;
}

} // namespace tree_detail

using namespace tree_detail;

AccessibleTree::AccessibleTree(RunLoop& loop, display::DisplayHost& display) : loop_(loop), display_(display) {}

AccessibleTree::~AccessibleTree() { stop(); }

void AccessibleTree::start(std::string busName, Emit emit) {
    busName_ = std::move(busName);
    emit_ = std::move(emit);
    started_ = true;
    windowsStale_ = true;
    Object app;
    app.id = 0;
    objects_[0] = std::move(app);
    followWindows();
    created_ = display_.windowCreated.connect([this] {
        followWindows();
        scheduleFlush();
    });
}

void AccessibleTree::stop() {
    started_ = false;
    created_ = {};
    watched_.clear();
    objects_.clear();
    windows_.clear();
    ids_.clear();
    emit_ = {};
}

void AccessibleTree::setDesktop(std::string busName, std::string path) {
    desktopBus_ = std::move(busName);
    desktopPath_ = std::move(path);
}

// --- Objects

AccessibleTree::Object* AccessibleTree::find(std::uint64_t id) {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : &it->second;
}

std::optional<std::uint64_t> AccessibleTree::idOfPath(const std::string& path) const {
    if (path == rootPath) return 0;
    std::string_view prefix = objectPrefix;
    if (path.size() <= prefix.size() + 1 || !path.starts_with(prefix) || path[prefix.size()] != '/') return std::nullopt;
    std::string_view number = std::string_view(path).substr(prefix.size() + 1);
    std::uint64_t id = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), id);
    if (error != std::errc() || end != number.data() + number.size() || id == 0) return std::nullopt;
    return id;
}

std::string AccessibleTree::pathOf(std::uint64_t id) const { return id == 0 ? std::string(rootPath) : std::string(objectPrefix) + "/" + std::to_string(id); }

GVariant* AccessibleTree::reference(std::uint64_t id) const { return g_variant_new("(so)", busName_.c_str(), pathOf(id).c_str()); }

GVariant* AccessibleTree::nullReference() const { return g_variant_new("(so)", "", nullPath); }

std::uint64_t AccessibleTree::idFor(const void* owner, std::uint64_t identity) {
    auto [it, added] = ids_.try_emplace({owner, identity}, 0);
    if (added) it->second = nextID_++;
    return it->second;
}

// --- Following the windows

void AccessibleTree::followWindows() {
    std::weak_ptr<bool> alive = alive_;
    for (const auto& window : display_.windows()) {
        const display::Window* key = window.get();
        if (watched_.contains(key)) continue;
        Watched& w = watched_[key];
        w.id = idFor(key, 0);
        auto restale = [this, key, alive] {
            if (!alive.lock()) return;
            if (auto it = watched_.find(key); it != watched_.end()) it->second.stale = true;
            windowsStale_ = true;
            scheduleFlush();
        };
        w.subscriptions.push_back(window->visibilityChanged.connect([restale](bool) { restale(); }));
        w.subscriptions.push_back(window->willClose.connect([this, key, alive] {
            if (!alive.lock()) return;
            watched_.erase(key);
            windowsStale_ = true;
            scheduleFlush();
        }));
        std::uint64_t id = w.id;
        w.subscriptions.push_back(window->keyChanged.connect([this, id, restale](bool key) {
            restale();
            // A window not read yet (a dialog that opens) is announced once it is.
            if (!started_ || !objects_.contains(id)) return;
            activation(id, key);
        }));
    }
    for (const auto& window : display_.windows())
        if (auto it = watched_.find(window.get()); it != watched_.end()) followGraphs(*window, it->second);
}

void AccessibleTree::followGraphs(const display::Window& window, Watched& watched) {
    std::vector<ui::ViewGraph*> graphs;
    if (auto* views = viewsOf(window)) drawnGraphs(views->graph(), graphs);
    std::vector<const ui::ViewGraph*> now(graphs.begin(), graphs.end());
    if (now == watched.graphs) return;
    watched.graphs = now;
    watched.graphUpdates.clear();
    watched.stale = true;
    windowsStale_ = true;
    std::weak_ptr<bool> alive = alive_;
    const display::Window* key = &window;
    for (ui::ViewGraph* g : graphs)
        watched.graphUpdates.push_back(g->didUpdate.connect([this, key, alive] {
            if (!alive.lock()) return;
            if (auto it = watched_.find(key); it != watched_.end()) it->second.stale = true;
            // A presentation opened or closed in the window changes the graphs it draws.
            windowsStale_ = true;
            scheduleFlush();
        }));
}

void AccessibleTree::scheduleFlush() {
    if (flushScheduled_ || !started_) return;
    flushScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive] {
        if (!alive.lock()) return;
        flushScheduled_ = false;
        flush();
    });
}

void AccessibleTree::flush() {
    if (started_) readWindows(true);
}

void AccessibleTree::ensureRead() {
    // A client reads the views as its own last action left them, not as last drawn.
    for (const auto& window : shownWindows()) window->updateContentIfNeeded();
    followWindows();
    bool stale = windowsStale_;
    for (auto& [window, w] : watched_) stale = stale || (w.shown && w.stale);
    if (stale) readWindows(true);
}

std::vector<std::shared_ptr<display::Window>> AccessibleTree::shownWindows() const {
    std::vector<std::shared_ptr<display::Window>> shown;
    for (const auto& window : display_.windows())
        if (window->isVisible() && window->kind() != display::WindowKind::desktop && viewsOf(*window)) shown.push_back(window);
    return shown;
}

void AccessibleTree::readWindows(bool events) {
    followWindows();
    windowsStale_ = false;
    std::vector<std::uint64_t> now;
    for (const auto& window : shownWindows()) {
        Watched& w = watched_[window.get()];
        bool added = std::find(windows_.begin(), windows_.end(), w.id) == windows_.end();
        if (added || w.stale || !objects_.contains(w.id)) readWindow(*window, w.id, events && !added);
        w.stale = false;
        w.shown = true;
        now.push_back(w.id);
    }
    for (auto& [window, w] : watched_) w.shown = std::find(now.begin(), now.end(), w.id) != now.end();
    std::vector<std::uint64_t> before = windows_;
    std::unordered_map<std::uint64_t, Object> gone;
    for (std::uint64_t id : before)
        if (std::find(now.begin(), now.end(), id) == now.end()) removeSubtree(id, gone);
    for (auto& [id, o] : gone) ids_.erase(o.key);
    // A hidden window keeps its id: it may show again.
    for (auto& [window, w] : watched_) ids_.try_emplace({window, 0}, w.id);
    windows_ = now;
    objects_[0].children = now;
    if (events) {
        for (std::uint64_t id : before)
            if (std::find(now.begin(), now.end(), id) == now.end()) event(id, windowEvents, "Destroy", "", 0, 0, g_variant_new_string(""));
        childrenChanged(0, before, now);
        for (std::uint64_t id : now) {
            if (std::find(before.begin(), before.end(), id) != before.end()) continue;
            event(id, windowEvents, "Create", "", 0, 0, g_variant_new_string(""));
            // A window that opens with the keyboard (an alert asking its question) is announced
            // as it opens: activated, then its focused control.
            auto shown = objects_[id].shown.lock();
            if (shown && shown->isKey()) {
                activation(id, true);
                if (auto focused = focusedIn(id)) event(*focused, objectEvents, "StateChanged", "focused", 1, 0, g_variant_new_int32(0));
            }
        }
    }
}

void AccessibleTree::activation(std::uint64_t window, bool key) {
    event(window, objectEvents, "StateChanged", "active", key ? 1 : 0, 0, g_variant_new_int32(0));
    event(window, windowEvents, key ? "Activate" : "Deactivate", "", 0, 0, g_variant_new_string(""));
}

std::optional<std::uint64_t> AccessibleTree::focusedIn(std::uint64_t id) const {
    auto it = objects_.find(id);
    if (it == objects_.end()) return std::nullopt;
    for (std::uint64_t child : it->second.children) {
        auto c = objects_.find(child);
        if (c != objects_.end() && c->second.facts.focused) return child;
        if (auto inside = focusedIn(child)) return inside;
    }
    return std::nullopt;
}

void AccessibleTree::removeSubtree(std::uint64_t id, std::unordered_map<std::uint64_t, Object>& into) {
    auto it = objects_.find(id);
    if (it == objects_.end()) return;
    Object o = std::move(it->second);
    objects_.erase(it);
    for (std::uint64_t child : o.children) removeSubtree(child, into);
    into[id] = std::move(o);
}

void AccessibleTree::readWindow(display::Window& window, std::uint64_t id, bool events) {
    ++readCount_;
    ui::ViewContent* views = viewsOf(window);
    if (!views) return;
    ui::ViewGraph& graph = views->graph();
    std::map<const ui::ViewGraph*, ui::PresentationKind> kinds;
    for (const auto& other : display_.windows())
        if (auto* v = viewsOf(*other)) presentationKinds(v->graph(), kinds);

    std::unordered_map<std::uint64_t, Object> old;
    std::vector<std::uint64_t> before;
    if (auto it = objects_.find(id); it != objects_.end()) {
        before = it->second.children;
        for (std::uint64_t child : before) removeSubtree(child, old);
    }
    Object& w = objects_[id];
    w.id = id;
    w.parent = 0;
    w.window = id;
    w.key = {&window, 0};
    w.shown = window.shared_from_this();
    if (auto k = kinds.find(&graph); k != kinds.end()) w.presentation = k->second;
    else w.presentation.reset();
    std::vector<std::uint64_t> children;
    std::vector<ui::ViewGraph*> graphs;
    drawnGraphs(graph, graphs);
    bool key = window.isKey();
    defaultControls_.clear();
    for (ui::ViewGraph* g : graphs)
        if (ui::Node* control = g->defaultControl()) defaultControls_.insert(control);
    for (ui::ViewGraph* g : graphs)
        if (ui::Node* root = g->root())
            for (const auto& e : ui::accessibilityElements(*root, false)) add(e, id, id, *g, graph, key, children);
    objects_[id].children = children;

    for (auto& [oid, o] : old)
        if (!objects_.contains(oid)) ids_.erase(o.key);
    if (!events) return;
    childrenChanged(id, before, children);
    for (auto& [oid, o] : old) {
        Object* now = find(oid);
        if (!now) continue;
        compare(o, *now);
        childrenChanged(oid, o.children, now->children);
    }
}

void AccessibleTree::add(const ui::AccessibilityElement& e, std::uint64_t parent, std::uint64_t window, ui::ViewGraph& graph,
                         ui::ViewGraph& owner, bool key, std::vector<std::uint64_t>& siblings) {
    Object* w = find(window);
    // The panel of an alert or sheet is the dialog window itself: its parts are the window's.
    if (e.has(ui::AccessibilityTrait::modal) && w && w->presentation &&
        (*w->presentation == ui::PresentationKind::alert || *w->presentation == ui::PresentationKind::sheet)) {
        for (const auto& c : e.children) add(c, parent, window, graph, owner, key, siblings);
        return;
    }
    std::uint64_t id = idFor(&graph, e.node->identity());
    // Two elements of one node (never expected) keep apart.
    if (objects_.contains(id)) id = nextID_++;
    Object o;
    o.id = id;
    o.parent = parent;
    o.window = window;
    o.graph = &owner;
    o.key = {&graph, e.node->identity()};
    o.element = e;
    o.element.children.clear();
    ElementFacts& f = o.facts;
    f.kind = elementKind(e);
    ui::Node* content = e.content;
    f.enabled = content ? content->environment().isEnabled : true;
    if (auto* toggle = dynamic_cast<ui::ToggleNode*>(content)) f.on = toggle->isOn();
    f.focusable = content && ui::isAccessibilityControl(*content) && f.enabled;
    f.focused = key && content && graph.focusedNode() == content;
    const Object* above = parent == window ? nullptr : find(parent);
    f.inSegmented = above && above->facts.kind == ElementKind::segmented;
    f.isDefault = content && defaultControls_.contains(content);
    f.menuItem = w && w->presentation == ui::PresentationKind::menu &&
                 (e.has(ui::AccessibilityTrait::button) || f.kind == ElementKind::button);
    f.listRow = isListRow(*e.node, above ? above->element.node : nullptr);
    f.holdsRows = dynamic_cast<ui::LazyListNode*>(content) != nullptr;
    f.hasChildren = !e.children.empty();
    f.holdsTabs = std::any_of(e.children.begin(), e.children.end(), [](const auto& c) { return c.has(ui::AccessibilityTrait::tab); });
    if (auto* field = dynamic_cast<ui::TextFieldNode*>(content)) o.text = field->text();
    siblings.push_back(id);
    objects_[id] = std::move(o);
    std::vector<std::uint64_t> children;
    for (const auto& c : e.children) add(c, id, window, graph, owner, key, children);
    objects_[id].children = std::move(children);
}

void AccessibleTree::childrenChanged(std::uint64_t parent, const std::vector<std::uint64_t>& before, const std::vector<std::uint64_t>& after) {
    if (before == after) return;
    std::unordered_set<std::uint64_t> was(before.begin(), before.end()), is(after.begin(), after.end());
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!is.contains(before[i])) event(parent, objectEvents, "ChildrenChanged", "remove", static_cast<int>(i), 0, reference(before[i]));
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!was.contains(after[i])) event(parent, objectEvents, "ChildrenChanged", "add", static_cast<int>(i), 0, reference(after[i]));
}

void AccessibleTree::compare(const Object& before, const Object& after) {
    if (nameOf(before) != nameOf(after)) event(after.id, objectEvents, "PropertyChange", "accessible-name", 0, 0, g_variant_new_string(nameOf(after).c_str()));
    if (before.element.hint != after.element.hint)
        event(after.id, objectEvents, "PropertyChange", "accessible-description", 0, 0, g_variant_new_string(after.element.hint.c_str()));
    // What changes every second (a running clock) is not announced each time.
    bool frequent = after.element.has(ui::AccessibilityTrait::updatesFrequently);
    if (!frequent && (before.element.value != after.element.value || before.element.range != after.element.range)) {
        GVariant* value = after.element.range ? g_variant_new_double(after.element.range->value) : g_variant_new_string(after.element.value.c_str());
        event(after.id, objectEvents, "PropertyChange", "accessible-value", 0, 0, value);
    }
    if (before.text != after.text) {
        glong removed = g_utf8_strlen(before.text.c_str(), -1), inserted = g_utf8_strlen(after.text.c_str(), -1);
        if (removed > 0) event(after.id, objectEvents, "TextChanged", "delete", 0, static_cast<int>(removed), g_variant_new_string(before.text.c_str()));
        if (inserted > 0) event(after.id, objectEvents, "TextChanged", "insert", 0, static_cast<int>(inserted), g_variant_new_string(after.text.c_str()));
    }
    StateSet was = statesOfObject(before), is = statesOfObject(after);
    struct Named {
        State state;
        const char* name;
    };
    for (auto [state, name] : {Named{State::checked, "checked"}, Named{State::selected, "selected"}, Named{State::enabled, "enabled"},
                               Named{State::sensitive, "sensitive"}, Named{State::focused, "focused"}})
        if (was.has(state) != is.has(state)) event(after.id, objectEvents, "StateChanged", name, is.has(state) ? 1 : 0, 0, g_variant_new_int32(0));
}

void AccessibleTree::event(std::uint64_t source, const char* interface, const char* member, const std::string& detail, int detail1,
                           int detail2, GVariant* data) {
    GVariant* body = g_variant_new("(siiv@a{sv})", detail.c_str(), detail1, detail2, data, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
    if (emit_) emit_(pathOf(source), interface, member, body);
    else g_variant_unref(g_variant_ref_sink(body));
}

} // namespace orvane::platform::atspi
