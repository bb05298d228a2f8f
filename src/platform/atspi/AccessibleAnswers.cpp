// What each object answers a client, interface by interface. Everything a client sends is
// outside input: an index, offset or child that does not exist is answered with an error.

#include "platform/atspi/AccessibleTree.h"

#include "platform/atspi/AnswerHelpers.h"
#include "platform/atspi/AtspiProtocol.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/Window.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "platform/ui/nodes/TextNode.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::platform::atspi {

using namespace answers;

// Routes a call in a fixed order: the cache's own path, then the object named by the path, then
// the interface, then the method. Each step that finds nothing has its own error, so a client can
// tell a vanished object from an interface the object lacks and from a method nobody answers.
Answer AccessibleTree::answer(const Call& call) {
    if (!started_) return Answer::error(failed, "Not serving");
    // The cache has a path of its own that names no object, so it is settled before the lookup by
    // path. This branch returns before the ensureRead() below, which is why cacheItems() calls
    // ensureRead() itself.
    if (call.path == cachePath) {
        if (call.interface == cacheInterface && call.method == "GetItems") return cacheItems();
        return Answer::error(unknownMethod, "No such method");
    }
    // The tree is brought up to date before the object is looked up. Taken the other way round,
    // the pointer from find() would be held across a reading that may change the objects.
    ensureRead();
    auto id = idOfPath(call.path);
    Object* o = id ? find(*id) : nullptr;
    if (!o) {
        // An element whose view went away (or that never was) is defunct.
        if (call.interface == accessibleInterface && call.method == "GetState") {
            StateSet defunct;
            defunct.add(State::defunct);
            return value(g_variant_new("(@au)", stateWords(defunct)));
        }
        return Answer::error(unknownObject, "The object is gone");
    }
    // Properties are handled ahead of the interface check, because interfacesOf() never lists the
    // properties interface itself. The interface whose property is wanted comes as an argument,
    // and properties() checks that one for Get and GetAll.
    if (call.interface == propertiesInterface) return properties(*o, call);
    const auto interfaces = interfacesOf(*o);
    if (std::find(interfaces.begin(), interfaces.end(), call.interface) == interfaces.end())
        return Answer::error(unknownInterface, "The object has no interface " + call.interface);
    if (call.interface == accessibleInterface) return accessible(*o, call);
    if (call.interface == applicationInterface) return application(call);
    if (call.interface == componentInterface) return component(*o, call);
    if (call.interface == actionInterface) return action(*o, call);
    if (call.interface == textInterface) return text(*o, call);
    if (call.interface == editableTextInterface) return editableText(*o, call);
    if (call.interface == selectionInterface) return selection(*o, call);
    // The value interface passes the check above but has no branch here: its numbers are served as
    // properties, through property() and setValue(). A method called on it therefore ends as an
    // unknown method.
    return Answer::error(unknownMethod, "No such method");
}

// --- What objects are

Role AccessibleTree::roleOfObject(const Object& o) const {
    if (o.isApplication()) return Role::application;
    if (o.notice) return Role::notification;
    if (o.isWindow()) {
        if (!o.presentation) {
            // A dialog window of the program's own, opened by no view: its alerts.
            auto window = o.shown.lock();
            return window && window->kind() == display::WindowKind::dialog ? Role::alert : Role::frame;
        }
        // The choice between alert, dialog and the other roles reaches further than the role.
        // statesOfObject() marks alerts and dialogs modal, and nameOf() names them by their
        // heading, so a sheet gets both while a popover gets neither.
        switch (*o.presentation) {
        case ui::PresentationKind::alert: return Role::alert;
        case ui::PresentationKind::sheet: return Role::dialog;
        case ui::PresentationKind::tooltip: return Role::toolTip;
        case ui::PresentationKind::menu: return Role::popupMenu;
        case ui::PresentationKind::popover: return Role::window;
        }
        return Role::window;
    }
    return roleOf(o.element, o.facts);
}

// Builds the states afresh for each question. The application has none, a notice has a fixed set,
// a window is asked for its visibility and keyboard, and the rest come from statesOf() on the
// element. A window object whose window is gone still counts as enabled and sensitive, but is
// neither visible, showing nor active.
StateSet AccessibleTree::statesOfObject(const Object& o) const {
    StateSet s;
    if (o.isApplication()) return s;
    if (o.notice) return s.add(State::enabled).add(State::sensitive).add(State::visible).add(State::showing);
    if (o.isWindow()) {
        auto window = o.shown.lock();
        s.add(State::enabled).add(State::sensitive);
        if (window && window->isVisible()) s.add(State::visible).add(State::showing);
        if (window && takesKeyboard(*window)) s.add(State::active);
        if (Role r = roleOfObject(o); r == Role::dialog || r == Role::alert) s.add(State::modal);
        return s;
    }
    // A row out of view that the list has not built: there to be counted, not shown.
    if (o.unbuiltRow) return s.add(State::enabled).add(State::sensitive).add(State::selectable);
    StateSet states = statesOf(o.element, o.facts);
    // A control with a text field of its own, such as a spin button, is reported as editable on
    // top of its own states. This matches isEditable(), which offers the editable text interface
    // for the same objects.
    if (o.field) states.add(State::editable).add(State::singleLine);
    return states;
}

// Tells whether the description has to carry the value's words because nothing else does. It is
// false for an empty value, for one served by the value interface, for a disclosure state, for a
// repeat of the label and for plain text. descriptionOf() relies on true meaning that the value is
// not empty.
bool AccessibleTree::describesValue(const Object& o) const {
    // Read from what the object kept of its element alone: an object compared after its views
    // were built again has nodes no more.
    const std::string& v = o.element.value;
    if (v.empty() || hasValue(o) || disclosureState(v) || repeatsWords(v, o.element.label) || o.facts.kind == ElementKind::text) return false;
    // A field and a menu show their value as their text or their choice; a check box, switch or
    // option by its checked state.
    Role r = roleOfObject(o);
    return r != Role::entry && r != Role::text && r != Role::comboBox && r != Role::pushButtonMenu && r != Role::checkBox &&
           r != Role::toggleButton && r != Role::radioButton && !o.field;
}

std::string AccessibleTree::descriptionOf(const Object& o) const {
    if (o.isApplication() || o.isWindow()) return {};
    // The hint, else the tooltip as a toolkit gives it (unless it only repeats the name); after the
    // value where no other interface or state carries it ("Completed", the companion's status).
    std::string about = !o.element.hint.empty() ? o.element.hint : o.element.help;
    // Nor a tooltip that only says the value read beside the name (a pop-up choice's choice).
    bool valueRead = describesValue(o) || hasValue(o) || roleOfObject(o) == Role::comboBox;
    // The hint or tooltip is dropped if it repeats the name, or if it repeats a value that is
    // already read out. What remains may be empty, which the steps below allow for.
    if (repeatsWords(about, nameOf(o)) || (valueRead && repeatsWords(about, o.element.value))) about.clear();
    if (!describesValue(o)) return about;
    const std::string& v = o.element.value;
    if (about.empty()) return v;
    // Joins value and hint as two sentences without doubling the punctuation. "Completed" with
    // "Opens the report" gives "Completed. Opens the report", while "Done!" with the same hint
    // gives "Done! Opens the report". Calling back() is valid because describesValue() has ruled
    // out an empty value.
    bool ended = v.back() == '.' || v.back() == '!' || v.back() == '?';
    return v + (ended ? " " : ". ") + about;
}

std::string AccessibleTree::nameOf(const Object& o) const {
    if (o.isApplication()) return "ORVANE";
    if (o.isWindow()) {
        // An alert or dialog is named by its title (its question), the first heading in it.
        if (Role r = roleOfObject(o); r == Role::alert || r == Role::dialog)
            if (std::string title = headingIn(o); !title.empty()) return title;
        auto window = o.shown.lock();
        return window ? window->options().title : std::string();
    }
    // An alert drawn inside its window is named as its own window would be.
    if (o.element.label.empty() && o.element.has(ui::AccessibilityTrait::modal)) return headingIn(o);
    return choiceName(o.element, o.facts.kind);
}

// Searches depth first in the order of the children and returns the first header with a label. A
// header without a label does not end the search: its own children are looked through like those
// of other elements.
std::string AccessibleTree::headingIn(const Object& o) const {
    for (std::uint64_t id : o.children) {
        auto it = objects_.find(id);
        // A child window is passed over together with its contents, so the heading of a sheet or
        // menu opened from this object cannot become the name of the object itself. Ids with no
        // object are skipped too.
        if (it == objects_.end() || it->second.isWindow()) continue;
        if (it->second.element.has(ui::AccessibilityTrait::header) && !it->second.element.label.empty()) return it->second.element.label;
        if (std::string inside = headingIn(it->second); !inside.empty()) return inside;
    }
    return {};
}

// Decides whether the action interface is offered. A trait that implies pressing or adjusting is
// enough; failing that, the views below the element are searched for actions or a control. Text
// fields and editors are left out at the end, whatever was found.
bool AccessibleTree::hasActions(const Object& o) const {
    if (o.isApplication() || o.isWindow()) return false;
    const ui::Node* n = o.element.node;
    bool actionable = o.element.has(ui::AccessibilityTrait::adjustable) || o.element.has(ui::AccessibilityTrait::button) ||
                      o.element.has(ui::AccessibilityTrait::link) || o.element.has(ui::AccessibilityTrait::toggle) ||
                      o.element.has(ui::AccessibilityTrait::popUpButton) || o.element.has(ui::AccessibilityTrait::tab);
    // Follows the views down only as long as there is exactly one child. A wrapper around a single
    // button thus counts as pressable, while a view with two children ends the walk, since neither
    // child speaks for the whole element.
    for (; n && !actionable; n = n->children().size() == 1 ? n->children().front().get() : nullptr) {
        if (n->accessibilityActions) actionable = true;
        if (ui::isAccessibilityControl(*n)) {
            actionable = true;
            break;
        }
    }
    return actionable && o.facts.kind != ElementKind::textField && o.facts.kind != ElementKind::textEditor;
}

// A control counts here even without a range if it is a stepper, a slider or adjustable. Code that
// reads the value must therefore cope with an absent range, as property() and setValue() do by
// parsing the value's words.
bool AccessibleTree::hasValue(const Object& o) const {
    if (o.isApplication() || o.isWindow()) return false;
    return o.element.range.has_value() || o.facts.kind == ElementKind::stepper || o.facts.kind == ElementKind::slider ||
           o.element.has(ui::AccessibilityTrait::adjustable);
}

bool AccessibleTree::hasText(const Object& o) const {
    if (o.isApplication() || o.isWindow()) return false;
    Role r = roleOfObject(o);
    // A spin button with no field of its own (a dial) shows its value as its text, which is what
    // a review of the screen reads there; a pop-up choice its choice, which a screen reader reads
    // as a combo box's value after its name.
    return r == Role::label || r == Role::heading || r == Role::entry || r == Role::text || r == Role::link || o.field ||
           ((r == Role::spinButton || r == Role::comboBox) && !o.element.value.empty());
}

bool AccessibleTree::isEditable(const Object& o) const {
    return o.facts.kind == ElementKind::textField || o.facts.kind == ElementKind::textEditor || o.field;
}

bool AccessibleTree::hasSelection(const Object& o) const {
    if (o.isApplication() || o.isWindow()) return false;
    Role r = roleOfObject(o);
    return r == Role::grouping || r == Role::pageTabList || r == Role::list;
}

// The one list of what an object offers. answer() and the property calls Get and GetAll refuse an
// interface missing from it, and GetInterfaces and the cache report it, so the claims and the
// refusals agree. An interface with methods added here also needs its branch in answer().
std::vector<std::string> AccessibleTree::interfacesOf(const Object& o) const {
    std::vector<std::string> list{accessibleInterface};
    if (o.isApplication()) {
        list.push_back(applicationInterface);
        return list;
    }
    list.push_back(componentInterface);
    if (hasActions(o)) list.push_back(actionInterface);
    if (hasValue(o)) list.push_back(valueInterface);
    if (hasText(o)) list.push_back(textInterface);
    if (isEditable(o)) list.push_back(editableTextInterface);
    if (hasSelection(o)) list.push_back(selectionInterface);
    return list;
}

std::string AccessibleTree::textOf(const Object& o) const {
    // Editable text comes first because a spin button with a field passes the next test as well,
    // and there the field's text is wanted, not the formatted value. An object that is not
    // editable falls from value to shown text to label.
    if (isEditable(o)) return o.text;
    if (Role r = roleOfObject(o); (r == Role::spinButton || r == Role::comboBox) && !o.element.value.empty()) return o.element.value;
    // A text read under a label of its own ("Time remaining") still gives what it shows.
    if (auto* shown = dynamic_cast<const ui::TextNode*>(o.element.content)) return shown->string();
    return o.element.label;
}

ui::Rect AccessibleTree::desktopBounds() const {
    auto screens = display_.screens();
    if (screens.empty()) return {};
    // Starts from a real screen and not from an empty rectangle, which would pull the origin into
    // the union. Screens {0, 0, 1920, 1080} and {1920, 200, 1280, 720}, given as x, y, width and
    // height, yield {0, 0, 3200, 1080}.
    ui::Rect all = screens.front().frame;
    for (const auto& s : screens) {
        double minX = std::min(all.minX(), s.frame.minX()), minY = std::min(all.minY(), s.frame.minY());
        double maxX = std::max(all.maxX(), s.frame.maxX()), maxY = std::max(all.maxY(), s.frame.maxY());
        all = {minX, minY, maxX - minX, maxY - minY};
    }
    return all;
}

// Finds the window through the object's window id, for elements and window objects alike, so a
// window object has to carry its own id there. The result is null once the window is gone, and
// callers must check it.
std::shared_ptr<display::Window> AccessibleTree::windowOf(const Object& o) const {
    auto it = objects_.find(o.window);
    return it == objects_.end() ? nullptr : it->second.shown.lock();
}

std::optional<ui::Rect> AccessibleTree::extentsOf(const Object& o) const {
    auto window = windowOf(o);
    if (!window) return std::nullopt;
    ui::Rect frame = window->frame();
    // A row not yet built has no place of its own and gets an empty rectangle at its window's top
    // left corner. It is tested before the missing node below, which would otherwise give it the
    // extents of the whole window.
    if (o.unbuiltRow) return onDesktop(o, {});
    if (o.isWindow() || !o.element.node) return onDesktop(o, {0, 0, frame.width, frame.height});
    return onDesktop(o, ui::accessibilityFrame(*o.element.node));
}

std::optional<ui::Rect> AccessibleTree::onDesktop(const Object& o, ui::Rect inWindow) const {
    auto window = windowOf(o);
    if (!window) return std::nullopt;
    // Screen space has its origin at the bottom left and counts points; the protocol's origin is
    // the desktop's top left, and it counts the pixels a client finds on screen (a magnifier
    // zooms there, a screen reader's review compares them with other programs' windows).
    ui::Rect frame = window->frame(), desktop = desktopBounds();
    double scale = window->backingScale();
    // On a 1920 by 1080 desktop at scale 2, take a window at x 100, y 200, sized 800 by 600, whose
    // top edge is at 800. An element at (10, 20) in it, sized 50 by 30, gives x = (100 + 10) * 2 =
    // 220 and y = (1080 - 800 + 20) * 2 = 600, with size 100 by 60.
    return ui::Rect{(frame.x - desktop.minX() + inWindow.x) * scale, (desktop.maxY() - frame.maxY() + inWindow.y) * scale,
                    inWindow.width * scale, inWindow.height * scale};
}

// Moves a rectangle from desktop pixels to the origin the client asked for; the size never
// changes. Desktop coordinates pass through as they are, and so does a rectangle whose window or
// parent has no extents. A window's parent is the application, which has no place on screen, so
// its parent coordinates stay desktop ones.
ui::Rect AccessibleTree::inCoordinates(const Object& o, ui::Rect r, std::uint32_t coordinates) const {
    if (coordinates == static_cast<std::uint32_t>(Coordinates::window)) {
        // The extents are subtracted from the rectangle, so a window's own extents come out at (0,
        // 0). With the window gone, value_or(r) subtracts the rectangle from itself and gives the
        // same origin.
        if (o.isWindow()) return {r.x - extentsOf(o).value_or(r).x, r.y - extentsOf(o).value_or(r).y, r.width, r.height};
        if (auto it = objects_.find(o.window); it != objects_.end())
            if (auto origin = extentsOf(it->second)) r = {r.x - origin->x, r.y - origin->y, r.width, r.height};
    } else if (coordinates == static_cast<std::uint32_t>(Coordinates::parent)) {
        if (auto it = objects_.find(o.parent); it != objects_.end() && !it->second.isApplication())
            if (auto origin = extentsOf(it->second)) r = {r.x - origin->x, r.y - origin->y, r.width, r.height};
    }
    return r;
}

// --- Accessible

Answer AccessibleTree::accessible(Object& o, const Call& call) {
    const std::string& m = call.method;
    if (m == "GetChildAtIndex") {
        gint32 index = 0;
        g_variant_get(call.parameters, "(i)", &index);
        if (index < 0 || static_cast<std::size_t>(index) >= o.children.size()) return badIndex(index);
        return value(g_variant_new("(@(so))", reference(o.children[static_cast<std::size_t>(index)])));
    }
    if (m == "GetChildren") {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(so)"));
        for (auto child : o.children) g_variant_builder_add_value(&b, reference(child));
        // Passing the builder to g_variant_new ends it and hands over its contents, so it must not
        // be used or cleared afterwards. The other builders in these answers are given away in the
        // same manner.
        return value(g_variant_new("(a(so))", &b));
    }
    if (m == "GetIndexInParent") {
        if (o.isApplication()) return value(g_variant_new("(i)", -1));
        const Object* parent = find(o.parent);
        // The index stays -1 if the parent is gone or no longer lists this object. cacheItem()
        // works out its index the same way, and the two have to agree, as clients may use either.
        int index = -1;
        if (parent)
            if (auto at = std::find(parent->children.begin(), parent->children.end(), o.id); at != parent->children.end())
                index = static_cast<int>(at - parent->children.begin());
        return value(g_variant_new("(i)", index));
    }
    if (m == "GetRelationSet") {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(ua(so))"));
        for (const auto& [relation, targets] : relationsOf(o)) {
            GVariantBuilder to;
            g_variant_builder_init(&to, G_VARIANT_TYPE("a(so)"));
            for (std::uint64_t target : targets) g_variant_builder_add_value(&to, reference(target));
            g_variant_builder_add(&b, "(ua(so))", static_cast<std::uint32_t>(relation), &to);
        }
        return value(g_variant_new("(a(ua(so)))", &b));
    }
    if (m == "GetRole") return value(g_variant_new("(u)", static_cast<std::uint32_t>(roleOfObject(o))));
    if (m == "GetRoleName" || m == "GetLocalizedRoleName") return value(g_variant_new("(s)", roleName(roleOfObject(o))));
    if (m == "GetState") return value(g_variant_new("(@au)", stateWords(statesOfObject(o))));
    if (m == "GetAttributes") {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{ss}"));
        if (o.isApplication()) g_variant_builder_add(&b, "{ss}", "toolkit", "ORVANE");
        // A value's words ("25 minutes", "7 percent") where screen readers read them: the Value
        // interface gives only its number, which a reader says bare ("25", "0.07").
        if (hasValue(o) && !o.element.value.empty()) g_variant_builder_add(&b, "{ss}", "valuetext", o.element.value.c_str());
        return value(g_variant_new("(a{ss})", &b));
    }
    // Id 0 is the application object, the root from which cacheItems() walks the tree.
    if (m == "GetApplication") return value(g_variant_new("(@(so))", reference(0)));
    if (m == "GetInterfaces") return value(g_variant_new("(@as)", stringArray(interfacesOf(o))));
    return Answer::error(unknownMethod, "No such method");
}

// --- Application

Answer AccessibleTree::application(const Call& call) {
    const std::string& m = call.method;
    if (m == "GetLocale") return value(g_variant_new("(s)", ""));
    // Answered with an empty success so that the caller goes on. Nothing about the listener is
    // kept here.
    if (m == "RegisterEventListener" || m == "DeregisterEventListener") return value(g_variant_new("()"));
    // Clients talk to us over the accessibility bus, never a connection of their own.
    if (m == "GetApplicationBusAddress") return value(g_variant_new("(s)", ""));
    return Answer::error(unknownMethod, "No such method");
}

// --- Component

Answer AccessibleTree::component(Object& o, const Call& call) {
    const std::string& m = call.method;
    // Worked out once, in desktop pixels, and left empty if the object's window is gone. The
    // geometry answers then fall back to zeros or false and give no error.
    auto extents = extentsOf(o);
    auto in = [&](std::uint32_t coordinates) -> std::optional<ui::Rect> {
        if (!extents) return std::nullopt;
        return inCoordinates(o, *extents, coordinates);
    };
    auto coordinatesValid = [](std::uint32_t c) { return c <= 2; };
    if (m == "GetExtents" || m == "GetPosition") {
        std::uint32_t c = 0;
        g_variant_get(call.parameters, "(u)", &c);
        if (!coordinatesValid(c)) return Answer::error(invalidArgs, "Unknown coordinate type");
        ui::Rect r = in(c).value_or(ui::Rect{});
        auto x = static_cast<gint32>(std::lround(r.x)), y = static_cast<gint32>(std::lround(r.y));
        if (m == "GetPosition") return value(g_variant_new("(ii)", x, y));
        return value(g_variant_new("((iiii))", x, y, static_cast<gint32>(std::lround(r.width)), static_cast<gint32>(std::lround(r.height))));
    }
    if (m == "GetSize") {
        ui::Rect r = extents.value_or(ui::Rect{});
        return value(g_variant_new("(ii)", static_cast<gint32>(std::lround(r.width)), static_cast<gint32>(std::lround(r.height))));
    }
    if (m == "Contains" || m == "GetAccessibleAtPoint") {
        gint32 x = 0, y = 0;
        std::uint32_t c = 0;
        g_variant_get(call.parameters, "(iiu)", &x, &y, &c);
        if (!coordinatesValid(c)) return Answer::error(invalidArgs, "Unknown coordinate type");
        // The point in desktop coordinates, as the extents are.
        ui::Rect here = in(c).value_or(ui::Rect{});
        // Shifts the client's point by the distance between the two origins. If the object is at x
        // 300 on the desktop and at x 20 in its parent, a parent coordinate of 25 becomes 25 +
        // (300 - 20) = 305, which can be compared with the extents of its descendants.
        ui::Point p{x + (extents ? extents->x - here.x : 0), y + (extents ? extents->y - here.y : 0)};
        auto contains = [&](const Object& object) {
            auto r = extentsOf(object);
            return r && r->contains(p);
        };
        if (m == "Contains") return boolean(contains(o));
        // The deepest element there, the last drawn (topmost) first.
        std::uint64_t found = 0;
        // Kept apart from the id, because 0 is itself the id of an object and cannot stand for
        // nothing found. A point over none of the children gives the null reference, even if it
        // lies inside the object that was asked.
        bool any = false;
        const Object* at = &o;
        while (true) {
            const Object* next = nullptr;
            // Walks the children backwards and goes down into the first one that holds the point,
            // without trying its siblings later. A child reaching outside its parent is found only
            // where the parent holds the point too.
            for (auto it = at->children.rbegin(); it != at->children.rend(); ++it)
                if (const Object* child = find(*it); child && contains(*child)) {
                    next = child;
                    break;
                }
            if (!next) break;
            found = next->id;
            any = true;
            at = next;
        }
        return value(g_variant_new("(@(so))", any ? reference(found) : nullReference()));
    }
    if (m == "GetLayer") return value(g_variant_new("(u)", o.isWindow() ? 7u : 3u));  // window, widget
    if (m == "GetMDIZOrder") return value(g_variant_new("(n)", static_cast<gint16>(0)));
    if (m == "GetAlpha") return value(g_variant_new("(d)", 1.0));
    if (m == "GrabFocus") {
        if (o.isWindow()) {
            auto window = o.shown.lock();
            if (window) window->showAndActivate();
            return boolean(window != nullptr);
        }
        if (!o.facts.focusable || !o.element.content) return boolean(false);
        // A spin button takes the focus in its field, where it is typed into.
        bool focused = o.graph->focus(o.field ? *o.field : *o.element.content, ui::FocusReason::keyboard);
        return boolean(focused);
    }
    // These are known methods that the program declines, so they answer false and not with an
    // unknown method error.
    if (m == "ScrollTo" || m == "ScrollToPoint" || m == "SetExtents" || m == "SetPosition" || m == "SetSize") return boolean(false);
    return Answer::error(unknownMethod, "No such method");
}

// --- Action

namespace answers_detail {
std::vector<std::string> actionNames(bool adjustable, bool press) {
    std::vector<std::string> names;
    if (press) names.push_back("click");
    if (adjustable) {
        names.push_back("increment");
        names.push_back("decrement");
    }
    return names;
}
} // namespace answers_detail

using namespace answers_detail;

Answer AccessibleTree::action(Object& o, const Call& call) {
    bool adjustable = o.element.has(ui::AccessibilityTrait::adjustable);
    // A segmented picker is adjusted; its segments are pressed.
    bool press = !adjustable || o.facts.kind == ElementKind::menuButton;
    auto names = actionNames(adjustable, press);
    const std::string& m = call.method;
    if (m == "GetActions") {
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a(sss)"));
        for (const auto& n : names) g_variant_builder_add(&b, "(sss)", n.c_str(), n.c_str(), "");
        return value(g_variant_new("(a(sss))", &b));
    }
    // GetActions takes no argument and has returned by now; reading an index is right only for the
    // methods that follow.
    gint32 index = 0;
    g_variant_get(call.parameters, "(i)", &index);
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return Answer::error(invalidArgs, "No action at index " + std::to_string(index));
    const std::string& name = names[static_cast<std::size_t>(index)];
    if (m == "GetName" || m == "GetLocalizedName") return value(g_variant_new("(s)", name.c_str()));
    if (m == "GetDescription") return value(g_variant_new("(s)", o.element.hint.c_str()));
    if (m == "GetKeyBinding") return value(g_variant_new("(s)", name == "click" ? keyBinding(o.element.keyShortcut).c_str() : ""));
    if (m == "DoAction") {
        if (name == "click") return boolean(activate(o));
        return boolean(adjust(o, name == "increment" ? ui::AccessibilityAdjustment::increment : ui::AccessibilityAdjustment::decrement));
    }
    return Answer::error(unknownMethod, "No such method");
}

// Presses the element as a user would and tells whether something took the press. A disabled
// element, or one without a view graph, is refused first. selection() also chooses a child through
// here.
bool AccessibleTree::activate(Object& o) {
    if (!o.graph || !o.facts.enabled) return false;
    // The window lives through what the action does, as it does through a click on it: choosing
    // a menu's item closes the menu's window, whose views run the choice.
    auto window = windowOf(o);
    bool done = ui::accessibilityActivate(*o.graph, o.element.node);
    if (done) windowsStale_ = true;
    return done;
}

bool AccessibleTree::adjust(Object& o, ui::AccessibilityAdjustment adjustment) {
    if (!o.graph || !o.facts.enabled) return false;
    // Not read again, but needed: it holds a strong reference to the window until the step is
    // done, as in activate(). Without it, a step that closes the window could destroy the views
    // while they are still running.
    auto window = windowOf(o);
    bool done = ui::accessibilityAdjust(*o.graph, o.element.node, adjustment);
    if (done) windowsStale_ = true;
    return done;
}

// Tries to set the number directly and falls back to repeated steps. Infinities and NaN are
// refused before the clamp, since NaN would pass through it unchanged and then spoil the step
// count. A target outside the range is not an error but is moved to the nearest end.
bool AccessibleTree::setValue(Object& o, double target) {
    if (!std::isfinite(target) || !hasValue(o) || !o.graph || !o.facts.enabled) return false;
    const auto& range = o.element.range;
    if (range) target = std::clamp(target, range->lower, range->upper);
    // A control that takes a value takes it at once, as a toolkit's value does.
    auto window = windowOf(o);
    if (ui::accessibilitySetValue(*o.graph, o.element, target)) {
        windowsStale_ = true;
        return true;
    }
    // One that only steps is stepped there.
    double current = range ? range->value : std::strtod(o.element.value.c_str(), nullptr);
    double step = range && range->step > 0 ? range->step : 1;
    // The count is fixed before the first step. From 40 with step 5, a target of 52 gives round(12
    // / 5) = 2 increments, so the control should land on 50, the step nearest to the target.
    double steps = std::round((target - current) / step);
    // A client asking for a value far away is not allowed to make us loop for long.
    steps = std::clamp(steps, -1000.0, 1000.0);
    auto direction = steps > 0 ? ui::AccessibilityAdjustment::increment : ui::AccessibilityAdjustment::decrement;
    for (int i = 0; i < static_cast<int>(std::fabs(steps)); ++i)
        if (!adjust(o, direction)) return i > 0;
    return true;
}

// --- Selection

Answer AccessibleTree::selection(Object& o, const Call& call) {
    // Ids of the chosen children, in child order. Two kinds of index meet below: GetSelectedChild
    // and DeselectSelectedChild count within this list, the others among all children. If only the
    // third child is chosen, GetSelectedChild(0) and IsChildSelected(2) speak of the same one.
    std::vector<std::uint64_t> selected;
    for (auto child : o.children)
        if (const Object* c = find(child); c && c->element.has(ui::AccessibilityTrait::selected)) selected.push_back(child);
    const std::string& m = call.method;
    // Answered before the index is read, because these two carry no argument and unpacking "(i)"
    // from them would fail.
    if (m == "SelectAll" || m == "ClearSelection") return boolean(false);
    gint32 index = 0;
    g_variant_get(call.parameters, "(i)", &index);
    if (m == "GetSelectedChild") {
        if (index < 0 || static_cast<std::size_t>(index) >= selected.size()) return badIndex(index);
        return value(g_variant_new("(@(so))", reference(selected[static_cast<std::size_t>(index)])));
    }
    if (m == "DeselectSelectedChild") {
        if (index < 0 || static_cast<std::size_t>(index) >= selected.size()) return badIndex(index);
        return boolean(false);  // one is always chosen
    }
    if (index < 0 || static_cast<std::size_t>(index) >= o.children.size()) return badIndex(index);
    Object* child = find(o.children[static_cast<std::size_t>(index)]);
    if (!child) return badIndex(index);
    if (m == "IsChildSelected") return boolean(child->element.has(ui::AccessibilityTrait::selected));
    // A child already chosen answers true without being pressed, so a repeated request does not
    // run its action again.
    if (m == "SelectChild") return boolean(child->element.has(ui::AccessibilityTrait::selected) || activate(*child));
    if (m == "DeselectChild") return boolean(false);
    return Answer::error(unknownMethod, "No such method");
}

// --- Properties

GVariant* AccessibleTree::property(Object& o, const std::string& interface, const std::string& name) {
    if (interface == accessibleInterface) {
        if (name == "Name") return g_variant_new_string(nameOf(o).c_str());
        if (name == "Description") return g_variant_new_string(descriptionOf(o).c_str());
        if (name == "Parent") {
            if (!o.isApplication()) return reference(o.parent);
            // The application's parent lies outside this tree: it is the desktop object, known by
            // bus name and path. Until that name is known, the null reference is given.
            // cacheItem() makes the same choice.
            if (desktopBus_.empty()) return nullReference();
            return g_variant_new("(so)", desktopBus_.c_str(), desktopPath_.c_str());
        }
        if (name == "ChildCount") return g_variant_new_int32(static_cast<gint32>(o.children.size()));
        if (name == "Locale") return g_variant_new_string("");
        if (name == "AccessibleId") return g_variant_new_string(o.element.identifier.c_str());
    }
    if (interface == applicationInterface) {
        if (name == "ToolkitName") return g_variant_new_string("ORVANE");
        if (name == "Version") return g_variant_new_string("1");
        if (name == "AtspiVersion") return g_variant_new_string("2.1");
        if (name == "Id") return g_variant_new_int32(applicationId_);
    }
    if (interface == actionInterface && name == "NActions") {
        bool adjustable = o.element.has(ui::AccessibilityTrait::adjustable);
        return g_variant_new_int32(static_cast<gint32>(actionNames(adjustable, !adjustable || o.facts.kind == ElementKind::menuButton).size()));
    }
    if (interface == valueInterface) {
        const auto& range = o.element.range;
        double current = range ? range->value : std::strtod(o.element.value.c_str(), nullptr);
        if (name == "CurrentValue") return g_variant_new_double(current);
        // A control without a range reports the widest finite limits, so a client does not take
        // the current number for a bound. Its increment is then 1, the step setValue() also uses.
        if (name == "MinimumValue") return g_variant_new_double(range ? range->lower : -std::numeric_limits<double>::max());
        if (name == "MaximumValue") return g_variant_new_double(range ? range->upper : std::numeric_limits<double>::max());
        if (name == "MinimumIncrement") return g_variant_new_double(range ? range->step : 1);
        if (name == "Text") return g_variant_new_string(o.element.value.c_str());
    }
    if (interface == textInterface) {
        const std::string t = textOf(o);
        if (name == "CharacterCount") return g_variant_new_int32(static_cast<gint32>(characterCount(t)));
        if (name == "CaretOffset") {
            // A caret exists only while the field is being edited; otherwise the offset is -1.
            // Text and caret are taken from the same edit state, so the offset fits the text it
            // was counted in.
            auto* field = fieldOf(o);
            const ui::detail::TextEditState* edit = field && field->isEditing() ? field->editState() : nullptr;
            return g_variant_new_int32(edit ? static_cast<gint32>(characterOffset(edit->text, edit->caret)) : -1);
        }
    }
    // Counts by the same trait and over the same children as selection(), so the valid indexes for
    // GetSelectedChild run from 0 to this number less one.
    if (interface == selectionInterface && name == "NSelectedChildren") {
        gint32 n = 0;
        for (auto child : o.children)
            if (const Object* c = find(child); c && c->element.has(ui::AccessibilityTrait::selected)) ++n;
        return g_variant_new_int32(n);
    }
    return nullptr;
}

Answer AccessibleTree::properties(Object& o, const Call& call) {
    const std::string& m = call.method;
    const gchar* interface = nullptr;
    if (m == "Get") {
        const gchar* name = nullptr;
        g_variant_get(call.parameters, "(&s&s)", &interface, &name);
        const auto interfaces = interfacesOf(o);
        if (std::find(interfaces.begin(), interfaces.end(), interface) == interfaces.end())
            return Answer::error(unknownInterface, std::string("The object has no interface ") + interface);
        GVariant* v = property(o, interface, name);
        if (!v) return Answer::error(invalidArgs, std::string("No such property ") + name);
        return value(g_variant_new("(v)", v));
    }
    if (m == "GetAll") {
        g_variant_get(call.parameters, "(&s)", &interface);
        const auto interfaces = interfacesOf(o);
        if (std::find(interfaces.begin(), interfaces.end(), interface) == interfaces.end())
            return Answer::error(unknownInterface, std::string("The object has no interface ") + interface);
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
        // The protocol's own description supplies the names, in an array ended by null. A property
        // listed there but not known to property() is left out, so one gap does not cost the
        // client the rest.
        if (GDBusInterfaceInfo* info = protocolInterface(interface); info && info->properties)
            for (GDBusPropertyInfo** p = info->properties; *p; ++p)
                if (GVariant* v = property(o, interface, (*p)->name)) g_variant_builder_add(&b, "{sv}", (*p)->name, v);
        return value(g_variant_new("(a{sv})", &b));
    }
    if (m == "Set") {
        const gchar* name = nullptr;
        GVariant* v = nullptr;
        // The two names are borrowed from the call's parameters, but the variant comes with a
        // reference of its own that must be released. Everything needed is copied out first, so
        // the single unref below serves all the returns.
        g_variant_get(call.parameters, "(&s&sv)", &interface, &name, &v);
        std::string iface = interface, property = name;
        bool isInt = g_variant_is_of_type(v, G_VARIANT_TYPE_INT32), isDouble = g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE);
        gint32 i = isInt ? g_variant_get_int32(v) : 0;
        double d = isDouble ? g_variant_get_double(v) : 0;
        g_variant_unref(v);
        // Only two properties can be set: the application's id and a control's current value. The
        // type must match exactly, so an integer sent for CurrentValue is refused and not
        // converted.
        if (o.isApplication() && iface == applicationInterface && property == "Id" && isInt) {
            applicationId_ = i;
            return value(g_variant_new("()"));
        }
        if (iface == valueInterface && property == "CurrentValue" && isDouble && hasValue(o)) {
            if (!setValue(o, d)) return Answer::error(failed, "The value cannot change");
            return value(g_variant_new("()"));
        }
        return Answer::error(invalidArgs, "The property cannot be set so");
    }
    return Answer::error(unknownMethod, "No such method");
}

// --- Cache

GVariant* AccessibleTree::cacheItem(const Object& o) {
    const Object* parent = o.isApplication() ? nullptr : find(o.parent);
    int index = -1;
    if (parent)
        if (auto at = std::find(parent->children.begin(), parent->children.end(), o.id); at != parent->children.end())
            index = static_cast<int>(at - parent->children.begin());
    GVariant* parentRef = o.isApplication() ? (desktopBus_.empty() ? nullReference() : g_variant_new("(so)", desktopBus_.c_str(), desktopPath_.c_str()))
                                            : reference(o.parent);
    return g_variant_new("(@(so)@(so)@(so)ii@assus@au)", reference(o.id), reference(0), parentRef, index, static_cast<gint32>(o.children.size()),
                         stringArray(interfacesOf(o)), nameOf(o).c_str(), static_cast<std::uint32_t>(roleOfObject(o)), descriptionOf(o).c_str(),
                         stateWords(statesOfObject(o)));
}

Answer AccessibleTree::cacheItems() {
    ensureRead();
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a((so)(so)(so)iiassusau)"));
    std::vector<std::uint64_t> order{0};
    // Goes through the tree breadth first, with the list growing as it is read; an index is used
    // because inserting may move the storage and break iterators. If 0 has children 5 and 8, and 5
    // has child 6, the order is 0, 5, 8, 6. An id without an object is skipped along with what lay
    // below it.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Object* o = find(order[i]);
        if (!o) continue;
        g_variant_builder_add_value(&b, cacheItem(*o));
        order.insert(order.end(), o->children.begin(), o->children.end());
    }
    return value(g_variant_new("(a((so)(so)(so)iiassusau))", &b));
}

} // namespace orvane::platform::atspi
