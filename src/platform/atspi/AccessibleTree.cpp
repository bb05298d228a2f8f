// Following the windows and their views: which objects there are, and what changed.

#include "platform/atspi/AccessibleTree.h"

#include "platform/atspi/AnswerHelpers.h"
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
#include <array>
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

// The graphs of a window's views and of every presentation opened from them, drawn into it or not.
void allGraphs(ui::ViewGraph& graph, std::vector<ui::ViewGraph*>& out) {
    out.push_back(&graph);
    for (auto& p : graph.presentations()) allGraphs(p->graph(), out);
}

bool holdsLitItem(const ui::AccessibilityElement& e) {
    if (e.has(ui::AccessibilityTrait::current)) return true;
    return std::any_of(e.children.begin(), e.children.end(), holdsLitItem);
}

// Whether one of the graphs has a menu open with an item lit: that item holds the keyboard then,
// not the control the menu opened from (which keeps it while nothing is lit, as a menu bar's title
// does).
bool opensMenuWithLitItem(const std::vector<ui::ViewGraph*>& graphs) {
    for (const ui::ViewGraph* g : graphs)
        for (auto& p : g->presentations()) {
            if (p->kind() != ui::PresentationKind::menu || !p->graph().root()) continue;
            auto elements = ui::accessibilityElements(*p->graph().root(), false);
            if (std::any_of(elements.begin(), elements.end(), holdsLitItem)) return true;
        }
    return false;
}

// The lazy list that lies between the node and `above` (the node of the element it is in), if any.
const ui::LazyListNode* listOf(const ui::Node& node, const ui::Node* above) {
    for (const ui::Node* n = node.parent(); n && n != above; n = n->parent())
        if (auto* list = dynamic_cast<const ui::LazyListNode*>(n)) return list;
    return nullptr;
}

// The row of `list` that holds `node`, as the list counts its rows (none when not in a row it built).
std::optional<std::size_t> rowOf(const ui::Node& node, const ui::LazyListNode& list) {
    const ui::Node* n = &node;
    while (n && n->parent() != &list) n = n->parent();
    if (!n) return std::nullopt;
    const auto& shown = list.children();
    auto at = std::find_if(shown.begin(), shown.end(), [n](const auto& c) { return c.get() == n; });
    auto k = static_cast<std::size_t>(at - shown.begin());
    if (k >= list.builtRows().size()) return std::nullopt;
    return list.builtRows()[k];
}

// What a row of a lazy list is known by, built or not: its own id in the list, so it keeps its
// object as it scrolls in and out of view and the rows before it come and go.
std::pair<const void*, std::uint64_t> rowKey(const ui::ViewGraph& graph, ui::LazyListNode& list, std::size_t row) {
    return {&graph, ui::hashCombine(list.identity(), list.rowIdentity(row))};
}

} // namespace tree_detail

using namespace tree_detail;

bool AccessibleTree::takesKeyboard(const display::Window& window) {
    if (window.isKey()) return true;
    auto* views = viewsOf(window);
    return window.isVisible() && views && views->standsAs == ui::PresentationKind::menu;
}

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
    notice_.reset();
    noticeExpiry_.cancel();
    created_ = {};
    watched_.clear();
    toldActive_.clear();
    objects_.clear();
    standIns_.clear();
    askedStandIns_.clear();
    windows_.clear();
    topLevel_.clear();
    menuWindows_.clear();
    menuHolders_.clear();
    ids_.clear();
    emit_ = {};
}

void AccessibleTree::setDesktop(std::string busName, std::string path) {
    desktopBus_ = std::move(busName);
    desktopPath_ = std::move(path);
}

// --- Objects

AccessibleTree::Object* AccessibleTree::find(std::uint64_t id) {
    if (auto it = objects_.find(id); it != objects_.end()) return &it->second;
    auto row = standIns_.find(id);
    if (row == standIns_.end()) return nullptr;
    // Made when asked for: a long list has thousands.
    auto [it, added] = askedStandIns_.try_emplace(id);
    if (added) {
        Object& o = it->second;
        o.id = id;
        o.parent = row->second.list;
        o.window = row->second.window;
        o.graph = row->second.graph;
        o.key = row->second.key;
        o.unbuiltRow = true;
        o.facts.listRow = true;
    }
    return &it->second;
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

AccessibleTree::Object AccessibleTree::containerObject(std::pair<const void*, std::uint64_t> key, std::uint64_t parent, std::uint64_t window,
                                                 ui::ViewGraph& graph, ui::Node* node) {
    Object o;
    o.id = idFor(key.first, key.second);
    if (objects_.contains(o.id)) o.id = nextID_++;
    o.parent = parent;
    o.window = window;
    o.graph = &graph;
    o.key = key;
    o.element.node = o.element.content = node;
    o.facts.hasChildren = true;
    return o;
}

// --- Following the windows

void AccessibleTree::followWindows() {
    std::weak_ptr<bool> alive = alive_;
    for (const auto& window : display_.windows()) {
        const display::Window* key = window.get();
        if (watched_.contains(key)) continue;
        Watched& w = watched_[key];
        // Never the id of a window closed before: one made where it lay in memory would take it,
        // and a client that keeps what it read of objects would read it as that window (its role
        // and name).
        w.id = nextID_++;
        ids_.insert_or_assign(std::pair<const void*, std::uint64_t>{key, 0}, w.id);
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
    // The graphs it draws, and those of the presentations it opened in windows of their own: a
    // menu's lit item there tells whether the control it came from holds the focus here.
    std::vector<ui::ViewGraph*> followed;
    if (auto* views = viewsOf(window)) allGraphs(views->graph(), followed);
    std::vector<const ui::ViewGraph*> now(followed.begin(), followed.end());
    if (now == watched.graphs) return;
    watched.graphs = now;
    watched.graphUpdates.clear();
    watched.stale = true;
    windowsStale_ = true;
    std::weak_ptr<bool> alive = alive_;
    const display::Window* key = &window;
    for (ui::ViewGraph* g : followed)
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
    findMenuWindows(events);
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
    std::erase_if(standIns_, [&](const auto& row) {
        bool shown = std::find(now.begin(), now.end(), row.second.window) != now.end();
        if (!shown) ids_.erase(row.second.key);
        return !shown;
    });
    askedStandIns_.clear();
    // A hidden window keeps its id: it may show again.
    for (auto& [window, w] : watched_) ids_.insert_or_assign(std::pair<const void*, std::uint64_t>{window, 0}, w.id);
    // A window no longer shown is told active again when it shows with the keyboard.
    std::erase_if(toldActive_, [&](std::uint64_t id) { return std::find(now.begin(), now.end(), id) == now.end(); });
    windows_ = now;
    std::vector<std::uint64_t> top = hangMenuWindows(now, events), topBefore = std::exchange(topLevel_, top);
    objects_[0].children = top;
    keepNotice(objects_[0].children);
    if (events) {
        for (std::uint64_t id : before)
            if (std::find(now.begin(), now.end(), id) == now.end()) event(id, windowEvents, "Destroy", "", 0, 0, g_variant_new_string(""));
        childrenChanged(0, topBefore, top);
        for (std::uint64_t id : now) {
            if (std::find(before.begin(), before.end(), id) != before.end()) continue;
            event(id, windowEvents, "Create", "", 0, 0, g_variant_new_string(""));
            // A window that opens with the keyboard (an alert asking its question) is announced
            // as it opens: activated, then its focused control.
            auto shown = objects_[id].shown.lock();
            bool key = shown && takesKeyboard(*shown);
            if (key) activation(id, true);
            // A menu holds the keyboard without taking it from its window: the item it opens with
            // lit (opened from the keys) is where the keyboard went.
            if (key || objects_[id].presentation == ui::PresentationKind::menu)
                if (auto focused = focusedIn(id)) event(*focused, objectEvents, "StateChanged", "focused", 1, 0, g_variant_new_int32(0));
        }
    }
}

void AccessibleTree::activation(std::uint64_t window, bool key) {
    // Told once: a menu told active as it showed is not told again when the keyboard reaches it.
    if (key == toldActive_.contains(window)) return;
    if (key) toldActive_.insert(window);
    else toldActive_.erase(window);
    event(window, objectEvents, "StateChanged", "active", key ? 1 : 0, 0, g_variant_new_int32(0));
    event(window, windowEvents, key ? "Activate" : "Deactivate", "", 0, 0, g_variant_new_string(""));
}

std::optional<std::uint64_t> AccessibleTree::focusedIn(std::uint64_t id) const {
    auto it = objects_.find(id);
    if (it == objects_.end()) return std::nullopt;
    for (std::uint64_t child : it->second.children) {
        if (isWindowObject(child)) continue;
        auto c = objects_.find(child);
        // The lit item of an open menu holds the focus too, as the states tell it.
        if (c != objects_.end() && statesOfObject(c->second).has(State::focused)) return child;
        if (auto inside = focusedIn(child)) return inside;
    }
    return std::nullopt;
}

void AccessibleTree::removeSubtree(std::uint64_t id, std::unordered_map<std::uint64_t, Object>& into) {
    auto it = objects_.find(id);
    if (it == objects_.end()) return;
    Object o = std::move(it->second);
    objects_.erase(it);
    for (std::uint64_t child : o.children)
        if (!isWindowObject(child)) removeSubtree(child, into);
    into[id] = std::move(o);
}

bool AccessibleTree::isWindowObject(std::uint64_t id) const {
    auto it = objects_.find(id);
    return it != objects_.end() && it->second.isWindow();
}

void AccessibleTree::findMenuWindows(bool events) {
    menuWindows_.clear();
    auto shown = shownWindows();
    for (const auto& window : shown) {
        ui::ViewGraph& menu = viewsOf(*window)->graph();
        for (const auto& other : shown) {
            if (other == window) continue;
            std::vector<ui::ViewGraph*> graphs;
            allGraphs(viewsOf(*other)->graph(), graphs);
            for (ui::ViewGraph* g : graphs)
                for (auto& p : g->presentations())
                    if (&p->graph() == &menu && p->kind() == ui::PresentationKind::menu) menuWindows_[{g, p->id()}] = watched_[window.get()].id;
        }
    }
    // A menu that closed leaves its control.
    std::erase_if(menuHolders_, [&](const auto& held) {
        if (std::any_of(menuWindows_.begin(), menuWindows_.end(), [&](const auto& m) { return m.second == held.first; })) return false;
        if (auto holder = objects_.find(held.second); holder != objects_.end()) {
            std::vector<std::uint64_t> before = holder->second.children;
            std::erase(holder->second.children, held.first);
            if (events) childrenChanged(held.second, before, holder->second.children);
        }
        return true;
    });
}

std::vector<std::uint64_t> AccessibleTree::hangMenuWindows(const std::vector<std::uint64_t>& shown, bool events) {
    std::vector<std::uint64_t> top;
    for (std::uint64_t id : shown) {
        std::uint64_t parent = 0;
        if (auto held = menuHolders_.find(id); held != menuHolders_.end()) {
            Object* holder = objects_.contains(held->second) ? &objects_[held->second] : nullptr;
            if (holder) {
                // Its control's window was not read again as the menu came: the control takes it now.
                if (std::find(holder->children.begin(), holder->children.end(), id) == holder->children.end()) {
                    std::vector<std::uint64_t> before = holder->children;
                    holder->children.push_back(id);
                    if (events) childrenChanged(held->second, before, holder->children);
                }
                parent = held->second;
            } else {
                menuHolders_.erase(held);
            }
        }
        if (auto it = objects_.find(id); it != objects_.end()) it->second.parent = parent;
        if (!parent) top.push_back(id);
    }
    return top;
}

void AccessibleTree::readWindow(display::Window& window, std::uint64_t id, bool events) {
    ++readCount_;
    askedStandIns_.clear();
    ui::ViewContent* views = viewsOf(window);
    if (!views) return;
    ui::ViewGraph& graph = views->graph();
    std::map<const ui::ViewGraph*, ui::PresentationKind>& kinds = graphKinds_;
    kinds.clear();
    for (const auto& other : display_.windows())
        if (auto* v = viewsOf(*other)) {
            presentationKinds(v->graph(), kinds);
            // A window holding a presentation of its own making (the tray's menu) reads as one.
            if (v->standsAs) kinds.try_emplace(&v->graph(), *v->standsAs);
        }

    std::unordered_map<std::uint64_t, Object> old;
    std::vector<std::uint64_t> before;
    if (auto it = objects_.find(id); it != objects_.end()) {
        before = it->second.children;
        for (std::uint64_t child : before) removeSubtree(child, old);
    }
    Object& w = objects_[id];
    w.id = id;
    auto holder = menuHolders_.find(id);
    w.parent = holder != menuHolders_.end() ? holder->second : 0;
    w.window = id;
    w.key = {&window, 0};
    w.shown = window.shared_from_this();
    if (auto k = kinds.find(&graph); k != kinds.end()) w.presentation = k->second;
    else w.presentation.reset();
    std::vector<std::uint64_t> children;
    std::vector<ui::ViewGraph*> graphs;
    drawnGraphs(graph, graphs);
    // One object holds the focus at a time, as a toolkit tells it: while a menu of the window is
    // open, its lit item, so the control it came from is told focused again as the menu closes.
    bool key = window.isKey() && !opensMenuWithLitItem(graphs);
    defaultControls_.clear();
    for (ui::ViewGraph* g : graphs)
        if (ui::Node* control = g->defaultControl()) defaultControls_.insert(control);
    for (ui::ViewGraph* g : graphs)
        if (ui::Node* root = g->root()) {
            auto elements = ui::accessibilityElements(*root, false);
            std::vector<const ui::AccessibilityElement*> all;
            for (const auto& e : elements) all.push_back(&e);
            auto kind = kinds.find(g);
            if (g == &graph || kind == kinds.end() || kind->second != ui::PresentationKind::menu) {
                addAll(all, id, id, *g, graph, key, children, {});
                continue;
            }
            // A menu drawn into the window holds its items under the control it opened from, as a
            // toolkit's menus do: a menu of the menu bar holds them itself, another control a
            // menu named as it is. Opened from nothing read, it is a menu of its own there.
            Object* opener = openerIn(children, graphs, *g);
            if (opener && roleOfObject(*opener) == Role::menu) {
                std::uint64_t title = opener->id;
                std::vector<std::uint64_t> items;
                addAll(all, title, id, *g, graph, key, items, {});
                auto& held = objects_[title].children;
                held.insert(held.end(), items.begin(), items.end());
                continue;
            }
            std::uint64_t parent = opener ? opener->id : id;
            Object o = containerObject({g, 0}, parent, id, graph, root);
            std::uint64_t menu = o.id;
            o.facts.menu = true;
            if (opener) o.element.label = nameOf(*opener);
            (opener ? objects_[parent].children : children).push_back(menu);
            objects_[menu] = std::move(o);
            std::vector<std::uint64_t> items;
            addAll(all, menu, id, *g, graph, key, items, {});
            objects_[menu].children = std::move(items);
        }
    objects_[id].children = children;

    // The rows that stood in last time and not now: built as they came into view (a client reads
    // them anew, as below for those let go), or gone with their list.
    std::erase_if(standIns_, [&](const auto& row) {
        if (row.second.window != id || row.second.read == readCount_) return false;
        if (auto built = objects_.find(row.first); built != objects_.end()) {
            if (events) recache(built->second);
        } else {
            ids_.erase(row.second.key);
        }
        return true;
    });
    for (auto& [oid, o] : old)
        if (!objects_.contains(oid) && !standIns_.contains(oid)) ids_.erase(o.key);
    if (!events) return;
    childrenChanged(id, before, children);
    for (auto& [oid, o] : old) {
        Object* now = find(oid);
        if (!now) continue;
        compare(o, *now);
        childrenChanged(oid, o.children, now->children);
    }
    // A control that came with this read and holds the focus (the one that took the place of the
    // pressed one) is told as focused too: no comparison tells it, and a screen reader follows
    // the focus only by that event.
    if (auto focused = focusedIn(id); focused && !old.contains(*focused))
        event(*focused, objectEvents, "StateChanged", "focused", 1, 0, g_variant_new_int32(0));
}

AccessibleTree::Object* AccessibleTree::openerIn(const std::vector<std::uint64_t>& read, const std::vector<ui::ViewGraph*>& graphs,
                                                  const ui::ViewGraph& menu) {
    // The graph that presents the menu, and the view that asked for it.
    const ui::ViewGraph* presenter = nullptr;
    std::uint64_t asked = 0;
    for (const ui::ViewGraph* g : graphs)
        for (auto& p : g->presentations())
            if (&p->graph() == &menu) presenter = g, asked = p->id();
    if (!presenter) return nullptr;
    // Built objects only: the rows a long list stands in for are no controls.
    std::vector<std::uint64_t> pending(read.rbegin(), read.rend());
    while (!pending.empty()) {
        auto it = objects_.find(pending.back());
        pending.pop_back();
        if (it == objects_.end()) continue;
        Object& o = it->second;
        const ui::Node* content = o.element.content;
        if (o.key.first == presenter && content && content->identity() == asked) return &o;
        pending.insert(pending.end(), o.children.rbegin(), o.children.rend());
    }
    return nullptr;
}

void AccessibleTree::addAll(const std::vector<const ui::AccessibilityElement*>& elements, std::uint64_t parent, std::uint64_t window,
                            ui::ViewGraph& graph, ui::ViewGraph& owner, bool key, std::vector<std::uint64_t>& into, Placement placement) {
    const Object* container = parent == window ? nullptr : find(parent);
    const ui::Node* above = container ? container->element.node : nullptr;
    // Rows of a list that is the container itself are its own.
    const ui::Node* own = container && container->facts.holdsRows ? container->element.content : nullptr;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ui::AccessibilityElement& e = *elements[i];
        // A number's field and the stepper beside it that steps the same number are one spin
        // button, as a toolkit draws one.
        if (elementKind(e) == ElementKind::textField && !e.label.empty()) {
            std::size_t stepper = i + 1;
            while (stepper < elements.size() && stepper <= i + 2 && elementKind(*elements[stepper]) != ElementKind::stepper) ++stepper;
            if (stepper < elements.size() && stepper <= i + 2 && elements[stepper]->label == e.label) {
                add(*elements[stepper], parent, window, graph, owner, key, into, placement, &e);
                for (std::size_t between = i + 1; between < stepper; ++between)
                    add(*elements[between], parent, window, graph, owner, key, into, placement);
                i = stepper;
                continue;
            }
        }
        // The rows a lazy list shows read inside one list, as a toolkit's list holds its items.
        const ui::LazyListNode* list = listOf(*e.node, above);
        if (!list || list == own) {
            add(e, parent, window, graph, owner, key, into, placement);
            continue;
        }
        std::size_t end = i + 1;
        while (end < elements.size() && listOf(*elements[end]->node, above) == list) ++end;
        auto* node = const_cast<ui::LazyListNode*>(list);
        Object o = containerObject({&graph, node->identity()}, parent, window, owner, node);
        std::uint64_t id = o.id;
        o.facts.holdsRows = true;
        into.push_back(id);
        objects_[id] = std::move(o);
        std::vector<std::uint64_t> rows;
        std::vector<const ui::AccessibilityElement*> run(elements.begin() + static_cast<std::ptrdiff_t>(i), elements.begin() + static_cast<std::ptrdiff_t>(end));
        addAll(run, id, window, graph, owner, key, rows, {});
        placeRows(id, *node, graph, rows);
        objects_[id].children = std::move(rows);
        i = end - 1;
    }
}

void AccessibleTree::add(const ui::AccessibilityElement& e, std::uint64_t parent, std::uint64_t window, ui::ViewGraph& graph,
                         ui::ViewGraph& owner, bool key, std::vector<std::uint64_t>& siblings, Placement placement,
                         const ui::AccessibilityElement* field) {
    Object* w = find(window);
    // The panel of an alert or sheet is the dialog window itself: its parts are the window's.
    if (e.has(ui::AccessibilityTrait::modal) && w && w->presentation &&
        (*w->presentation == ui::PresentationKind::alert || *w->presentation == ui::PresentationKind::sheet)) {
        std::vector<const ui::AccessibilityElement*> parts;
        for (const auto& c : e.children) parts.push_back(&c);
        addAll(parts, parent, window, graph, owner, key, siblings, placement);
        return;
    }
    std::pair<const void*, std::uint64_t> known{&graph, e.node->identity()};
    // A row of a lazy list is known by its row, as the row stands in while not built.
    if (const Object* list = parent == window ? nullptr : find(parent); list && list->facts.holdsRows)
        if (auto* rows = dynamic_cast<ui::LazyListNode*>(list->element.content))
            if (auto row = rowOf(*e.node, *rows)) known = rowKey(graph, *rows, *row);
    std::uint64_t id = idFor(known.first, known.second);
    // Two elements of one node (never expected) keep apart.
    if (objects_.contains(id)) id = nextID_++;
    Object o;
    o.id = id;
    o.parent = parent;
    o.window = window;
    o.graph = &owner;
    o.key = known;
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
    f.inSegmented = (above && above->facts.kind == ElementKind::segmented) || (placement.choice && isPlainButton(e));
    f.inMenuBar = placement.inMenuBar;
    f.menuBar = holdsMenus(e);
    f.isDefault = content && defaultControls_.contains(content);
    // A row of a menu, whether the menu has a window of its own or is drawn into another.
    auto kind = graphKinds_.find(&graph);
    bool inMenu = (w && w->presentation == ui::PresentationKind::menu) || (kind != graphKinds_.end() && kind->second == ui::PresentationKind::menu);
    f.menuItem = inMenu && (e.has(ui::AccessibilityTrait::button) || f.kind == ElementKind::button);
    f.listRow = (above && above->facts.holdsRows) || listOf(*e.node, above ? above->element.node : nullptr);
    f.holdsRows = dynamic_cast<ui::LazyListNode*>(content) != nullptr;
    f.hasChildren = !e.children.empty();
    f.holdsTabs = std::any_of(e.children.begin(), e.children.end(), [](const auto& c) { return c.has(ui::AccessibilityTrait::tab); });
    if (field) {
        o.field = field->content;
        f.focused = f.focused || (key && graph.focusedNode() == field->content);
    }
    if (auto* edited = fieldOf(o)) {
        o.text = edited->text();
        if (const ui::detail::TextEditState* edit = edited->isEditing() ? edited->editState() : nullptr)
            o.caret = answers::characterOffset(edit->text, edit->caret);
    }
    Role role = roleOf(o.element, f);
    siblings.push_back(id);
    objects_[id] = std::move(o);
    // A value control holds nothing, and a list of page tabs only its tabs: what else their view
    // draws inside reads beside them.
    std::vector<const ui::AccessibilityElement*> inside, besides;
    for (const auto& c : e.children) {
        bool out = role == Role::spinButton || role == Role::slider || (role == Role::pageTabList && !c.has(ui::AccessibilityTrait::tab));
        (out ? besides : inside).push_back(&c);
    }
    std::vector<std::uint64_t> children, beside;
    addAll(inside, id, window, graph, owner, key, children, {.choice = holdsSingleChoice(e), .inMenuBar = f.menuBar});
    if (auto* list = dynamic_cast<ui::LazyListNode*>(content)) placeRows(id, *list, graph, children);
    // The window of the menu it opened, if one shows.
    if (content)
        if (auto menu = menuWindows_.find({&graph, content->identity()}); menu != menuWindows_.end()) {
            children.push_back(menu->second);
            menuHolders_[menu->second] = id;
        }
    objects_[id].children = std::move(children);
    addAll(besides, parent, window, graph, owner, key, siblings, {});
}

void AccessibleTree::placeRows(std::uint64_t list, ui::LazyListNode& node, const ui::ViewGraph& graph, std::vector<std::uint64_t>& rows) {
    std::vector<std::uint64_t> placed(node.rowCount(), 0);
    for (std::uint64_t id : rows) {
        const Object* o = find(id);
        auto row = o && o->element.node ? rowOf(*o->element.node, node) : std::nullopt;
        if (!row || *row >= placed.size() || placed[*row]) return;
        placed[*row] = id;
    }
    const Object& holder = objects_.at(list);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i]) continue;
        auto key = rowKey(graph, node, i);
        std::uint64_t id = idFor(key.first, key.second);
        StandIn& row = standIns_[id];
        row = {.list = list, .window = holder.window, .graph = holder.graph, .key = key, .read = readCount_};
        placed[i] = id;
    }
    rows = std::move(placed);
}

void AccessibleTree::recache(const Object& o) {
    if (emit_) emit_(cachePath, cacheInterface, "AddAccessible", g_variant_new_tuple(std::array{cacheItem(o)}.data(), 1));
}

ui::TextFieldNode* AccessibleTree::fieldOf(const Object& o) {
    return dynamic_cast<ui::TextFieldNode*>(o.field ? o.field : o.element.content);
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
    // A row built as it scrolls into view, or let go as it leaves, is the row it was: a client
    // that keeps what it read of objects reads it anew, with no event to handle, and only the
    // focus it takes as it comes is news. Told each change of each row, a screen reader falls
    // behind the keys on every scroll of a long list.
    if (before.unbuiltRow || after.unbuiltRow) {
        if (before.unbuiltRow == after.unbuiltRow) return;
        recache(after);
        if (bool focused = statesOfObject(after).has(State::focused); statesOfObject(before).has(State::focused) != focused)
            event(after.id, objectEvents, "StateChanged", "focused", focused ? 1 : 0, 0, g_variant_new_int32(0));
        return;
    }
    Role role = roleOfObject(after);
    // The same object turned into another kind of element (its view now draws something else).
    if (roleOfObject(before) != role)
        event(after.id, objectEvents, "PropertyChange", "accessible-role", 0, 0, g_variant_new_uint32(static_cast<std::uint32_t>(role)));
    // What changes every second (a running clock, and what reads it) is read when asked, never
    // announced: a listener would hear the clock tick.
    bool frequent = after.element.has(ui::AccessibilityTrait::updatesFrequently);
    if (!frequent && nameOf(before) != nameOf(after))
        event(after.id, objectEvents, "PropertyChange", "accessible-name", 0, 0, g_variant_new_string(nameOf(after).c_str()));
    if (!frequent && descriptionOf(before) != descriptionOf(after))
        event(after.id, objectEvents, "PropertyChange", "accessible-description", 0, 0, g_variant_new_string(descriptionOf(after).c_str()));
    if (!frequent && (before.element.value != after.element.value || before.element.range != after.element.range)) {
        GVariant* value = after.element.range ? g_variant_new_double(after.element.range->value) : g_variant_new_string(after.element.value.c_str());
        event(after.id, objectEvents, "PropertyChange", "accessible-value", 0, 0, value);
    }
    if (!frequent && before.text != after.text) textChanged(after.id, before.text, after.text);
    StateSet was = statesOfObject(before), is = statesOfObject(after);
    struct Named {
        State state;
        const char* name;
    };
    for (auto [state, name] : {Named{State::checked, "checked"}, Named{State::selected, "selected"}, Named{State::enabled, "enabled"},
                               Named{State::sensitive, "sensitive"}, Named{State::focused, "focused"}, Named{State::expanded, "expanded"},
                               Named{State::collapsed, "collapsed"}})
        if (was.has(state) != is.has(state)) event(after.id, objectEvents, "StateChanged", name, is.has(state) ? 1 : 0, 0, g_variant_new_int32(0));
    // The caret after the focus, as an editor that takes the focus tells them: a screen reader
    // that hears the caret move first takes the field as focused already, and then says nothing
    // of it when the focus comes.
    if (after.caret && before.caret != after.caret) event(after.id, objectEvents, "TextCaretMoved", "", static_cast<int>(*after.caret), 0, g_variant_new_string(""));
}

void AccessibleTree::textChanged(std::uint64_t id, const std::string& before, const std::string& after) {
    // Only the stretch that changed, as an editor reports typing: what it lost, then what it got.
    std::size_t shorter = std::min(before.size(), after.size()), start = 0, end = 0;
    while (start < shorter && before[start] == after[start]) ++start;
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    while (start > 0 && start < before.size() && continuation(before[start])) --start;
    while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
    while (end > 0 && continuation(before[before.size() - end])) --end;
    std::string removed = before.substr(start, before.size() - start - end), inserted = after.substr(start, after.size() - start - end);
    int offset = static_cast<int>(answers::characterOffset(before, start));
    if (!removed.empty())
        event(id, objectEvents, "TextChanged", "delete", offset, static_cast<int>(answers::characterCount(removed)), g_variant_new_string(removed.c_str()));
    if (!inserted.empty())
        event(id, objectEvents, "TextChanged", "insert", offset, static_cast<int>(answers::characterCount(inserted)), g_variant_new_string(inserted.c_str()));
}

void AccessibleTree::keepNotice(std::vector<std::uint64_t>& children) {
    if (!notice_) return;
    objects_[notice_->id] = *notice_;
    children.push_back(notice_->id);
}

void AccessibleTree::announce(const std::string& text, bool announcementsHeard) {
    if (!started_ || text.empty()) return;
    ensureRead();
    if (announcementsHeard) {
        // Said from the window with the keyboard, else the first shown, else the program.
        std::uint64_t source = windows_.empty() ? 0 : windows_.front();
        for (std::uint64_t id : windows_)
            if (const Object* w = find(id); w && w->shown.lock() && w->shown.lock()->isKey()) source = id;
        event(source, objectEvents, "Announcement", "", 0, 0, g_variant_new_string(text.c_str()));
        return;
    }
    // The last one goes first: one notice at a time.
    dropNotice();
    // Held by the program itself, which outlives any of its windows: a screen reader reads the
    // notice after the events come, and the window that had the keyboard may be gone by then (a
    // focus started from Quick Focus hides it), taking a notice it held with it unread.
    Object o;
    o.id = nextID_++;
    o.parent = 0;
    o.window = 0;
    o.notice = true;
    o.element.label = text;
    Object& program = objects_[0];
    std::vector<std::uint64_t> before = program.children;
    program.children.push_back(o.id);
    notice_ = o;
    objects_[o.id] = std::move(o);
    childrenChanged(0, before, program.children);
    event(notice_->id, objectEvents, "StateChanged", "showing", 1, 0, g_variant_new_int32(0));
    // Long enough for a screen reader to read it; then it goes, as a notification does.
    std::weak_ptr<bool> alive = alive_;
    noticeExpiry_ = loop_.oneShot(10, [this, alive] {
        if (alive.lock()) dropNotice();
    });
}

void AccessibleTree::dropNotice() {
    if (!notice_) return;
    std::uint64_t gone = notice_->id, from = notice_->parent;
    notice_.reset();
    if (Object* parent = find(from)) {
        std::vector<std::uint64_t> before = parent->children;
        std::erase(parent->children, gone);
        childrenChanged(from, before, parent->children);
    }
    objects_.erase(gone);
}

void AccessibleTree::event(std::uint64_t source, const char* interface, const char* member, const std::string& detail, int detail1,
                           int detail2, GVariant* data) {
    GVariant* body = g_variant_new("(siiv@a{sv})", detail.c_str(), detail1, detail2, data, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
    if (emit_) emit_(pathOf(source), interface, member, body);
    else g_variant_unref(g_variant_ref_sink(body));
}

} // namespace orvane::platform::atspi
