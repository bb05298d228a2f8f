#pragma once

#include "platform/ui/Accessibility.h"
#include "platform/ui/Alignment.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Binding.h"
#include "platform/ui/ButtonRole.h"
#include "platform/ui/ChangeValue.h"
#include "platform/ui/CursorStack.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/KeyboardShortcut.h"
#include "platform/ui/TaskToken.h"
#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Node.h"
#include "platform/ui/Paint.h"
#include "platform/ui/ViewID.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace orvane::platform::ui {

class View;
class Shape;
class ButtonStyle;


enum class ContentMode { fit, fill };

// Arguments of `frame`: fixed lengths (width, height) or flexible bounds (min/ideal/max), and
// where the content sits inside.
//   .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
struct Frame {
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<double> minWidth{};
    std::optional<double> idealWidth{};
    std::optional<double> maxWidth{};
    std::optional<double> minHeight{};
    std::optional<double> idealHeight{};
    std::optional<double> maxHeight{};
    Alignment alignment = Alignment::center();
};

// A view's size and guides, as alignment-guide functions see it.
struct ViewDimensions {
    Size size;
    Node* node = nullptr;
    double width() const { return size.width; }
    double height() const { return size.height; }
    double operator[](HorizontalAlignment a) const { return node ? node->guide(a, size) : defaultGuide(a, size.width); }
    double operator[](VerticalAlignment a) const { return node ? node->guide(a, size) : defaultGuide(a, size.height); }
};

// Every view value (View, Text, Image…) offers these modifiers. Each returns a new view; the
// order matters as it reads: `.padding(8).background(x)` puts the background behind the padding.
template <class Self>
class ViewModifiers {
public:
    // --- Layout
    View padding(double length = 16) const;
    View padding(EdgeInsets insets) const;
    View padding(Edges edges, double length) const;
    View frame(double width, double height, Alignment alignment = Alignment::center()) const;
    View frame(const Frame& frame) const;
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    View layoutPriority(double priority) const;
    View background(const View& background, Alignment alignment = Alignment::center()) const;
    View background(const Paint& paint, const Shape& shape) const;
    View overlay(const View& overlay, Alignment alignment = Alignment::center()) const;
    View aspectRatio(std::optional<double> ratio, ContentMode mode) const;
    View alignmentGuide(HorizontalAlignment guide, std::function<double(const ViewDimensions&)> compute) const;
    View alignmentGuide(VerticalAlignment guide, std::function<double(const ViewDimensions&)> compute) const;
    View id(const ViewID& id) const;

    // --- Environment
    View font(const Font& font) const;
    View foreground(const Paint& paint) const;
    View tint(const Paint& paint) const;
    // Forces an appearance on the subtree (a dark page inside a light window).
    View colorScheme(ColorScheme scheme) const;
    View disabled(bool disabled = true) const;
    View lineLimit(std::optional<int> lines) const;
    View truncationMode(TruncationMode mode) const;
    // Text shrinks down to this fraction of its size before it is truncated.
    View minimumScaleFactor(double factor) const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View lineSpacing(double spacing) const;
    // The text below can be selected with the pointer and copied with Ctrl+C.
    View textSelection(bool enabled = true) const;
    View transformEnvironment(std::function<void(Environment&)> change) const;
    template <class Key> View environment(typename Key::Value value) const;

    // --- Rendering (layout is unchanged)
    View offset(double x, double y) const;
    View rotationEffect(Angle angle, UnitPoint anchor = UnitPoint::center()) const;
    View scaleEffect(double scale, UnitPoint anchor = UnitPoint::center()) const;
    // Group opacity: the subtree is composed first, then faded as one.
    View opacity(double opacity) const;
    View clipped() const;
    View clipShape(const Shape& shape) const;
    View shadow(const Color& color, double radius, double x = 0, double y = 0) const;
    View blur(double radius) const;
    // Keeps the space, draws nothing and takes no hits.
    View hidden(bool hidden = true) const;
    View allowsHitTesting(bool enabled) const;
    // Hits land inside this shape (in the view's frame) and nowhere else.
    View contentShape(const Shape& shape) const;

    // --- Accessibility and help
    View accessibilityLabel(std::string label) const;
    View accessibilityValue(std::string value) const;
    View accessibilityHint(std::string hint) const;
    View accessibilityIdentifier(std::string identifier) const;
    View accessibilityAddTraits(AccessibilityTrait trait) const;
    View accessibilityRemoveTraits(AccessibilityTrait trait) const;
    View accessibilityHidden(bool hidden = true) const;
    View accessibilityElement(AccessibilityChildren children = AccessibilityChildren::ignore) const;
    View help(std::string text) const;

    // Adjust actions (increment/decrement) for assistive technology: the view reads as adjustable.
    View accessibilityAdjustableAction(std::function<void(AccessibilityAdjustment)> action) const;
    // The default action (a press) for assistive technology.
    View accessibilityAction(std::function<void()> action) const;
    // Where an adjustable view stands among its values, and how assistive technology sets it to
    // one of them at once (a value already held within the range; the view rounds it as it must).
    View accessibilityRange(AccessibilityRange range, std::function<void(double)> set) const;

    // --- Geometry
    // Called after layout with the view's size when it differs from the last one reported
    // (and once with the first). A state change from here costs one more layout in the same
    // update, never a loop.
    View onSizeChange(std::function<void(Size)> action) const;

    // --- Pointer (Gesture.h). Gestures take hits where the view draws; widen them with
    // `contentShape`.
    // A click released over the view; with `count` 2, the second click of a double click.
    View onTapGesture(std::function<void()> action, int count = 1) const;
    // The same, told where the click was, in the view's own coordinates (its top-leading corner
    // is 0,0).
    View onSpatialTap(std::function<void(Point location)> action, int count = 1) const;
    View gesture(DragGesture drag) const;
    View trackingPointer(PointerTracking tracking) const;
    // Told when the pointer enters (true) and leaves (false) the view.
    View onHover(std::function<void(bool)> action) const;
    // Told every position of the pointer over the view, in the view's own coordinates, and once
    // `ended` when it leaves.
    View onContinuousHover(std::function<void(const HoverPhase&)> action) const;
    // Shows `cursor` while the pointer is over the view; the cursor stack stays balanced when
    // the view goes away under the pointer.
    View cursor(PointerShape cursor) const;
    // Sees the window's key events and pointer presses and releases before any view does; it
    // never consumes them.
    View onWindowEvent(std::function<void(const WindowEvent&)> monitor) const;

    // --- Controls below
    View buttonStyle(const ButtonStyle& style) const;
    View toggleStyle(ToggleStyle style) const;
    View pickerStyle(PickerStyle style) const;
    View menuStyle(MenuStyle style) const;
    View textFieldStyle(TextFieldStyle style) const;
    View controlSize(ControlSize size) const;
    // Controls below leave out their own titles (a row around them shows one).
    View labelsHidden(bool hidden = true) const;

    // --- Keyboard (KeyboardShortcut.h)
    // Presses the button (or toggle…) below when the keys are typed anywhere in the window, before
    // the focused control sees them. Command shortcuts are written with `command` (Control).
    View keyboardShortcut(KeyboardShortcut shortcut) const;
    View keyboardShortcut(KeyEquivalent key, Modifiers modifiers = {}) const;
    // Makes the view a stop of Tab traversal.
    View focusable(bool focusable = true) const;
    // The control here (or, for a container, the controls here) is where the focus lands when it
    // has to land nearby: when the focused control near it goes (the primary action of a panel
    // that replaces another, Pause where Start was), and when the window takes the keyboard
    // without a default button (the window's content before a menu bar above it).
    View prefersDefaultFocus() const;
    // Keeps `isFocused` equal to whether the first focusable view here holds the focus; setting it
    // true moves the focus here (in the next update).
    View focused(Binding<bool> isFocused) const;
    // The enum form: `focus` names `value` while the view here holds the focus.
    template <class T> View focused(Binding<std::optional<T>> focus, T value) const;
    // Focused controls below draw no focus ring (while the program shows its own).
    View focusEffectDisabled(bool disabled = true) const;
    // Keys the focused control below left unused (or all keys when nothing has the focus and
    // this sits at the top of the window); true when the handler used the key.
    View onKeyPress(std::function<bool(const KeyEvent&)> handler) const;
    // Keys for the focused control below before it sees them (arrows that move a list's highlight
    // while a search field holds the focus); true when the handler used the key, and the control
    // then never sees it. Outer handlers go first.
    View onKeyPreview(std::function<bool(const KeyEvent&)> handler) const;
    // Return in a text field below.
    View onSubmit(std::function<void()> action) const;
    // Arrow keys without Control, Alt or Super.
    View onMoveCommand(std::function<void(MoveDirection)> action) const;
    // Escape, or Ctrl+period.
    View onExitCommand(std::function<void()> action) const;

    // --- Scrolling (ScrollView.h)
    View scrollIndicators(ScrollIndicatorVisibility visibility) const;
    View scrollDisabled(bool disabled = true) const;
    View defaultScrollAnchor(UnitPoint anchor) const;

    // --- Presentations (Presentation.h). Each shows while its binding is true and sets it false
    // when the user dismisses it.
    // An alert: title, optional message, buttons (none: one "OK"). Return presses the first button
    // that is neither cancel nor destructive, Escape the cancel button; every button dismisses.
    View alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons = {}, std::string message = {}) const;
    // The same as a dialog of choices; a cancel button is added when none is given.
    View confirmationDialog(std::string title, Binding<bool> isPresented, std::vector<AlertButton> buttons, std::string message = {}) const;
    // Modal content over the window; `onDismiss` runs whenever it closes.
    View sheet(Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss = {}) const;
    // Content in a bubble on `edge` of this view, its arrow pointing here; an outside click or
    // Escape closes it.
    View popover(Binding<bool> isPresented, std::function<View()> content, Edges edge = Edges::bottom) const;

    // --- Lifecycle
    // Runs after the update in which the view joined (left) the tree.
    View onAppear(std::function<void()> action) const;
    View onDisappear(std::function<void()> action) const;
    // Runs after an update in which `value` differs from the last build's (never for the first).
    template <class T> View onChange(const T& value, std::type_identity_t<std::function<void(const T& old, const T& now)>> action) const;
    template <class T> View onChange(const T& value, std::function<void()> action) const;
    // Starts `work` when the view appears and cancels it when it goes (TaskToken.h).
    View task(std::function<void(TaskToken)> work) const;
    // The same, restarted (the old one cancelled) whenever `id` changes.
    template <class T> View task(const T& id, std::function<void(TaskToken)> work) const;

    // --- Animation (Animation.h)
    // Changes below animate with `animation` in builds where `value` changed.
    template <class T> View animation(std::optional<Animation> animation, const T& value) const;
    // How the view enters and leaves under an animation.
    View transition(Transition transition) const;

    // --- A modifier of the program's own (ViewModifier below).
    template <class M> View modifier(const M& modifier) const;

private:
    View self() const;
};

template <class C>
concept ComponentWithContext = requires(const C& c, Context& context) {
    { c.body(context) } -> std::convertible_to<View>;
};
template <class C>
concept ComponentWithoutContext = requires(const C& c) {
    { c.body() } -> std::convertible_to<View>;
};
// A view type of the program: a value with `View body(Context&) const` (or `View body() const`).
template <class C>
concept Component = ComponentWithContext<C> || ComponentWithoutContext<C>;

// A modifier of the program: a value with `View body(const View& content) const`, or with
// `View body(Context&, const View& content) const` when it keeps state or observes objects (the
// content is then wrapped in a view of its own, whose state follows it). Applied with
// `content.modifier(CardChrome{.radius = 18})`.
template <class M>
concept ViewModifierWithContext = requires(const M& m, Context& context, const View& content) {
    { m.body(context, content) } -> std::convertible_to<View>;
};
template <class M>
concept ViewModifier = ViewModifierWithContext<M> || requires(const M& m, const View& content) {
    { m.body(content) } -> std::convertible_to<View>;
};

// A view value: a description that the graph turns into nodes. Cheap to copy.
class View : public ViewModifiers<View> {
public:
    View();  // empty: takes no space and no spacing in stacks
    explicit View(NodePtr node);
    View(const Color& color);  // fills the space it is offered
    View(const LinearGradient& gradient);
    View(const RadialGradient& gradient);
    View(const AngularGradient& gradient);

    template <Component C>
    View(C component) : View(makeComponent(typeid(C).hash_code(), typeid(C).name(), [c = std::move(component)](Context& context) -> View {
        if constexpr (ComponentWithContext<C>)
            return c.body(context);
        else
            return c.body();
    })) {}

    const NodePtr& node() const { return node_; }
    bool isEmpty() const;
    // The node to change traits on: this view's own, copied first when shared.
    Node& mutableNode();

private:
    static View makeComponent(std::size_t type, const char* name, std::function<View(Context&)> body);
    NodePtr node_;
};

// A content with a modifier that keeps state: the component that runs the modifier's body.
template <ViewModifierWithContext M>
struct ModifiedContent {
    M modifier;
    View content;
    View body(Context& context) const { return modifier.body(context, content); }
};

template <class S> template <class M> View ViewModifiers<S>::modifier(const M& m) const {
    static_assert(ViewModifier<M>, "a modifier has `View body(const View&) const` or `View body(Context&, const View&) const`");
    if constexpr (ViewModifierWithContext<M>)
        return View(ModifiedContent<M>{m, self()});
    else
        return m.body(self());
}

// Children of a container: views, and lists of views (ForEach) flattened in place.
struct ViewListItem {
    std::vector<View> views;
    ViewListItem(View view) : views{std::move(view)} {}
    ViewListItem(std::vector<View> list) : views(std::move(list)) {}
    template <class T>
        requires(std::convertible_to<T, View> && !std::same_as<std::decay_t<T>, View>)
    ViewListItem(const T& value) : views{View(value)} {}
};

class ViewList {
public:
    ViewList() = default;
    ViewList(std::initializer_list<ViewListItem> items);
    ViewList(std::vector<View> views) : views_(std::move(views)) {}
    const std::vector<View>& views() const { return views_; }

private:
    std::vector<View> views_;
};

// One view per item, each identified by `id(item)` so its state follows the item when the list
// changes order.
template <class Range, class IdOf, class Build>
std::vector<View> ForEach(const Range& items, IdOf idOf, Build build) {
    std::vector<View> views;
    for (const auto& item : items) views.push_back(View(build(item)).id(ViewID(idOf(item))));
    return views;
}

// A part of a body that changes only when that body runs again. A build that passes through the
// body's view for a change elsewhere in it (a clock ticking beside the part) keeps the part whole,
// unvisited, as it keeps a view with nothing changed, instead of resolving each of its nodes.
View keptWhole(View content);

// The modifiers, implemented once for View.
namespace modify {
View padding(const View& v, EdgeInsets insets);
View frame(const View& v, const Frame& frame);
View fixedSize(const View& v, bool horizontal, bool vertical);
View layoutPriority(const View& v, double priority);
View background(const View& v, const View& background, Alignment alignment, bool overlay);
View background(const View& v, const Paint& paint, const Shape& shape);
View aspectRatio(const View& v, std::optional<double> ratio, ContentMode mode);
View alignmentGuide(const View& v, HorizontalAlignment guide, std::function<double(const ViewDimensions&)> compute);
View alignmentGuide(const View& v, VerticalAlignment guide, std::function<double(const ViewDimensions&)> compute);
View id(const View& v, const ViewID& id);
View colorScheme(const View& v, ColorScheme scheme);
View transformEnvironment(const View& v, std::function<void(Environment&)> change);
View transform(const View& v, double dx, double dy, Angle angle, double scale, UnitPoint anchor);
View opacity(const View& v, double opacity);
View clip(const View& v, const Shape* shape);
View shadow(const View& v, const Color& color, double radius, double x, double y);
View blur(const View& v, double radius);
View hidden(const View& v, bool hidden);
View allowsHitTesting(const View& v, bool enabled);
View contentShape(const View& v, const Shape& shape);
View accessibility(const View& v, const std::function<void(Accessibility&)>& change);
View help(const View& v, std::string text);
View onSizeChange(const View& v, std::function<void(Size)> action);
View textSelection(const View& v, bool enabled);
} // namespace modify

// --- ViewModifiers definitions

template <class S> View ViewModifiers<S>::self() const { return View(static_cast<const S&>(*this)); }

template <class S> View ViewModifiers<S>::padding(double length) const { return modify::padding(self(), EdgeInsets::all(length)); }
template <class S> View ViewModifiers<S>::padding(EdgeInsets insets) const { return modify::padding(self(), insets); }
template <class S> View ViewModifiers<S>::padding(Edges edges, double length) const {
    EdgeInsets insets;
    if (contains(edges, Edges::top)) insets.top = length;
    if (contains(edges, Edges::leading)) insets.leading = length;
    if (contains(edges, Edges::bottom)) insets.bottom = length;
    if (contains(edges, Edges::trailing)) insets.trailing = length;
    return modify::padding(self(), insets);
}
template <class S> View ViewModifiers<S>::frame(double width, double height, Alignment alignment) const {
    return modify::frame(self(), Frame{.width = width, .height = height, .alignment = alignment});
}
template <class S> View ViewModifiers<S>::frame(const Frame& f) const { return modify::frame(self(), f); }
template <class S> View ViewModifiers<S>::fixedSize(bool h, bool v) const { return modify::fixedSize(self(), h, v); }
template <class S> View ViewModifiers<S>::layoutPriority(double p) const { return modify::layoutPriority(self(), p); }
template <class S> View ViewModifiers<S>::background(const View& b, Alignment a) const { return modify::background(self(), b, a, false); }
template <class S> View ViewModifiers<S>::background(const Paint& p, const Shape& s) const { return modify::background(self(), p, s); }
template <class S> View ViewModifiers<S>::overlay(const View& o, Alignment a) const { return modify::background(self(), o, a, true); }
template <class S> View ViewModifiers<S>::aspectRatio(std::optional<double> r, ContentMode m) const { return modify::aspectRatio(self(), r, m); }
template <class S> View ViewModifiers<S>::alignmentGuide(HorizontalAlignment g, std::function<double(const ViewDimensions&)> f) const {
    return modify::alignmentGuide(self(), g, std::move(f));
}
template <class S> View ViewModifiers<S>::alignmentGuide(VerticalAlignment g, std::function<double(const ViewDimensions&)> f) const {
    return modify::alignmentGuide(self(), g, std::move(f));
}
template <class S> View ViewModifiers<S>::id(const ViewID& i) const { return modify::id(self(), i); }

template <class S> View ViewModifiers<S>::font(const Font& f) const {
    return transformEnvironment([f](Environment& e) { e.font = f; });
}
template <class S> View ViewModifiers<S>::foreground(const Paint& p) const {
    return transformEnvironment([p](Environment& e) { e.foreground = p; });
}
template <class S> View ViewModifiers<S>::tint(const Paint& p) const {
    return transformEnvironment([p](Environment& e) { e.tint = p; });
}
template <class S> View ViewModifiers<S>::colorScheme(ColorScheme s) const { return modify::colorScheme(self(), s); }
template <class S> View ViewModifiers<S>::disabled(bool d) const {
    return transformEnvironment([d](Environment& e) { e.isEnabled = e.isEnabled && !d; });
}
template <class S> View ViewModifiers<S>::lineLimit(std::optional<int> l) const {
    return transformEnvironment([l](Environment& e) { e.lineLimit = l; });
}
template <class S> View ViewModifiers<S>::truncationMode(TruncationMode m) const {
    return transformEnvironment([m](Environment& e) { e.truncationMode = m; });
}
template <class S> View ViewModifiers<S>::minimumScaleFactor(double f) const {
    return transformEnvironment([f](Environment& e) { e.minimumScaleFactor = f; });
}
template <class S> View ViewModifiers<S>::multilineTextAlignment(TextAlignment a) const {
    return transformEnvironment([a](Environment& e) { e.multilineTextAlignment = a; });
}
template <class S> View ViewModifiers<S>::lineSpacing(double s) const {
    return transformEnvironment([s](Environment& e) { e.lineSpacing = s; });
}
template <class S> View ViewModifiers<S>::textSelection(bool enabled) const { return modify::textSelection(self(), enabled); }
template <class S> View ViewModifiers<S>::transformEnvironment(std::function<void(Environment&)> c) const {
    return modify::transformEnvironment(self(), std::move(c));
}

template <class S> View ViewModifiers<S>::offset(double x, double y) const { return modify::transform(self(), x, y, {}, 1, UnitPoint::center()); }
template <class S> View ViewModifiers<S>::rotationEffect(Angle a, UnitPoint anchor) const { return modify::transform(self(), 0, 0, a, 1, anchor); }
template <class S> View ViewModifiers<S>::scaleEffect(double s, UnitPoint anchor) const { return modify::transform(self(), 0, 0, {}, s, anchor); }
template <class S> template <class Key> View ViewModifiers<S>::environment(typename Key::Value value) const {
    return transformEnvironment([value](Environment& e) { e.set<Key>(value); });
}

template <class S> View ViewModifiers<S>::opacity(double o) const { return modify::opacity(self(), o); }
template <class S> View ViewModifiers<S>::clipped() const { return modify::clip(self(), nullptr); }
template <class S> View ViewModifiers<S>::clipShape(const Shape& s) const { return modify::clip(self(), &s); }
template <class S> View ViewModifiers<S>::shadow(const Color& c, double r, double x, double y) const { return modify::shadow(self(), c, r, x, y); }
template <class S> View ViewModifiers<S>::blur(double r) const { return modify::blur(self(), r); }
template <class S> View ViewModifiers<S>::hidden(bool h) const { return modify::hidden(self(), h); }
template <class S> View ViewModifiers<S>::allowsHitTesting(bool e) const { return modify::allowsHitTesting(self(), e); }
template <class S> View ViewModifiers<S>::contentShape(const Shape& s) const { return modify::contentShape(self(), s); }

template <class S> View ViewModifiers<S>::accessibilityLabel(std::string l) const {
    return modify::accessibility(self(), [&](Accessibility& a) { a.label = std::move(l); });
}
template <class S> View ViewModifiers<S>::accessibilityValue(std::string v) const {
    return modify::accessibility(self(), [&](Accessibility& a) { a.value = std::move(v); });
}
template <class S> View ViewModifiers<S>::accessibilityHint(std::string h) const {
    return modify::accessibility(self(), [&](Accessibility& a) { a.hint = std::move(h); });
}
template <class S> View ViewModifiers<S>::accessibilityIdentifier(std::string i) const {
    return modify::accessibility(self(), [&](Accessibility& a) { a.identifier = std::move(i); });
}
template <class S> View ViewModifiers<S>::accessibilityAddTraits(AccessibilityTrait t) const {
    return modify::accessibility(self(), [t](Accessibility& a) { a.traits |= static_cast<std::uint32_t>(t); });
}
template <class S> View ViewModifiers<S>::accessibilityRemoveTraits(AccessibilityTrait t) const {
    return modify::accessibility(self(), [t](Accessibility& a) { a.traits &= ~static_cast<std::uint32_t>(t); });
}
template <class S> View ViewModifiers<S>::accessibilityHidden(bool h) const {
    return modify::accessibility(self(), [h](Accessibility& a) { a.hidden = h; });
}
template <class S> View ViewModifiers<S>::accessibilityElement(AccessibilityChildren c) const {
    return modify::accessibility(self(), [c](Accessibility& a) { a.children = c; });
}
template <class S> View ViewModifiers<S>::help(std::string t) const { return modify::help(self(), std::move(t)); }
template <class S> View ViewModifiers<S>::onSizeChange(std::function<void(Size)> a) const { return modify::onSizeChange(self(), std::move(a)); }

} // namespace orvane::platform::ui

#include "platform/ui/detail/ViewModifierDefinitions.h"
