/*
 * Gives bodies to the interaction modifiers of ViewModifiers, each of which yields a new View and
 * takes one of two ways. Gestures, keys, focus, presentations and lifecycle pass self() and their
 * closures to a plain function in modify. Settings such as toggle and picker styles, scrolling
 * options and hidden labels go through transformEnvironment, which writes one field of the
 * Environment. Typed values are erased on the way, into a ChangeValue or into closures, so that
 * the modify functions need no template parameter.
 */
#pragma once

// The interaction modifiers of every view value: included at the end of View.h.

#include "platform/ui/View.h"

namespace orvane::platform::ui {

// alert and confirmationDialog both fill this in and end in modify::alert, where `dialog` is what
// tells the two apart.
struct AlertContent {
    std::string title;
    std::string message;
    std::vector<AlertButton> buttons;
    bool dialog = false;  // a confirmation dialog
};

namespace modify {
// Either closure may be null: the two public modifiers below each fill in one and pass nullptr for
// the other, so an implementation has to test before calling.
View accessibilityActions(const View& v, std::function<void(AccessibilityAdjustment)> adjust, std::function<void()> activate);
View accessibilityRange(const View& v, AccessibilityRange range, std::function<void(double)> set);
View onTapGesture(const View& v, std::function<void()> action, int count);
View onSpatialTap(const View& v, std::function<void(Point)> action, int count);
View gesture(const View& v, DragGesture drag);
View trackingPointer(const View& v, PointerTracking tracking);
View onHover(const View& v, std::function<void(bool)> action);
View onContinuousHover(const View& v, std::function<void(const HoverPhase&)> action);
View cursor(const View& v, PointerShape cursor);
View onWindowEvent(const View& v, std::function<void(const WindowEvent&)> monitor);
View buttonStyle(const View& v, const ButtonStyle& style);
View keyboardShortcut(const View& v, KeyboardShortcut shortcut);
View focusable(const View& v, bool focusable);
View prefersDefaultFocus(const View& v);
// `wants` answers whether the program's value currently asks for focus here, and `set` carries a
// focus change back to that value. With these two closures the function needs to know neither the
// binding nor its type.
View focusBinding(const View& v, std::function<bool()> wants, std::function<void(bool)> set);
View onKeyPress(const View& v, std::function<bool(const KeyEvent&)> handler);
View onKeyPreview(const View& v, std::function<bool(const KeyEvent&)> handler);
View onSubmit(const View& v, std::function<void()> action);
View alert(const View& v, AlertContent content, Binding<bool> isPresented);
View sheet(const View& v, Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss);
View popover(const View& v, Binding<bool> isPresented, std::function<View()> content, Edges edge);
View lifecycle(const View& v, std::function<void()> onAppear, std::function<void()> onDisappear);
// The action gets untyped pointers. They must point to objects of the type `value` was made from,
// since the typed onChange below casts them back to it.
View onChange(const View& v, ChangeValue value, std::function<void(const void* old, const void* now)> action);
View task(const View& v, std::optional<ChangeValue> id, std::function<void(TaskToken)> work);
View animation(const View& v, std::optional<Animation> animation, ChangeValue value);
View transition(const View& v, Transition transition);
} // namespace modify

template <class S> View ViewModifiers<S>::accessibilityAdjustableAction(std::function<void(AccessibilityAdjustment)> a) const {
    return modify::accessibilityActions(self(), std::move(a), nullptr);
}
template <class S> View ViewModifiers<S>::accessibilityAction(std::function<void()> a) const {
    return modify::accessibilityActions(self(), nullptr, std::move(a));
}
template <class S> View ViewModifiers<S>::accessibilityRange(AccessibilityRange r, std::function<void(double)> set) const {
    return modify::accessibilityRange(self(), r, std::move(set));
}

template <class S> View ViewModifiers<S>::onTapGesture(std::function<void()> a, int count) const { return modify::onTapGesture(self(), std::move(a), count); }
template <class S> View ViewModifiers<S>::onSpatialTap(std::function<void(Point)> a, int count) const {
    return modify::onSpatialTap(self(), std::move(a), count);
}
template <class S> View ViewModifiers<S>::gesture(DragGesture d) const { return modify::gesture(self(), std::move(d)); }
template <class S> View ViewModifiers<S>::trackingPointer(PointerTracking t) const { return modify::trackingPointer(self(), std::move(t)); }
template <class S> View ViewModifiers<S>::onHover(std::function<void(bool)> a) const { return modify::onHover(self(), std::move(a)); }
template <class S> View ViewModifiers<S>::onContinuousHover(std::function<void(const HoverPhase&)> a) const {
    return modify::onContinuousHover(self(), std::move(a));
}
template <class S> View ViewModifiers<S>::cursor(PointerShape c) const { return modify::cursor(self(), c); }
template <class S> View ViewModifiers<S>::onWindowEvent(std::function<void(const WindowEvent&)> m) const {
    return modify::onWindowEvent(self(), std::move(m));
}

template <class S> View ViewModifiers<S>::buttonStyle(const ButtonStyle& s) const { return modify::buttonStyle(self(), s); }
// The style is captured by value, so the closure does not depend on this call's parameter staying
// alive. The style modifiers after this one work alike, while buttonStyle above goes through
// modify.
template <class S> View ViewModifiers<S>::toggleStyle(ToggleStyle s) const {
    return transformEnvironment([s](Environment& e) { e.toggleStyle = s; });
}
template <class S> View ViewModifiers<S>::pickerStyle(PickerStyle s) const {
    return transformEnvironment([s](Environment& e) { e.pickerStyle = s; });
}
template <class S> View ViewModifiers<S>::menuStyle(MenuStyle s) const {
    return transformEnvironment([s](Environment& e) { e.menuStyle = s; });
}
template <class S> View ViewModifiers<S>::textFieldStyle(TextFieldStyle s) const {
    return transformEnvironment([s](Environment& e) { e.textFieldStyle = s; });
}
template <class S> View ViewModifiers<S>::controlSize(ControlSize s) const {
    return transformEnvironment([s](Environment& e) { e.controlSize = s; });
}
template <class S> View ViewModifiers<S>::labelsHidden(bool h) const {
    return transformEnvironment([h](Environment& e) { e.labelsHidden = h; });
}

template <class S> View ViewModifiers<S>::keyboardShortcut(KeyboardShortcut k) const { return modify::keyboardShortcut(self(), k); }
template <class S> View ViewModifiers<S>::keyboardShortcut(KeyEquivalent key, Modifiers m) const {
    return modify::keyboardShortcut(self(), KeyboardShortcut{key, m});
}
template <class S> View ViewModifiers<S>::focusable(bool f) const { return modify::focusable(self(), f); }
template <class S> View ViewModifiers<S>::prefersDefaultFocus() const { return modify::prefersDefaultFocus(self()); }
template <class S> View ViewModifiers<S>::focused(Binding<bool> b) const {
    return modify::focusBinding(self(), [b] { return b.get(); }, [b](bool on) {
        // Writes only on a real change: if focus arrives while the binding is already true, set is
        // not called, so a program that asked for focus by setting the value gets no second write.
        if (b.get() != on) b.set(on);
    });
}
// Several views can share one optional binding, each with its own value; the view whose value the
// binding holds is the one that wants focus. T has to be copyable and comparable with ==, and an
// empty binding matches no view.
template <class S> template <class T> View ViewModifiers<S>::focused(Binding<std::optional<T>> b, T value) const {
    return modify::focusBinding(self(), [b, value] { return b.get() == value; }, [b, value](bool on) {
        if (on && !(b.get() == value)) b.set(value);
        else if (!on && b.get() == value) b.set(std::nullopt);
    });
}
template <class S> View ViewModifiers<S>::focusEffectDisabled(bool d) const {
    // The environment stores the opposite sense, so the flag is negated: passing false sets
    // focusEffectEnabled to true.
    return transformEnvironment([d](Environment& e) { e.focusEffectEnabled = !d; });
}
template <class S> View ViewModifiers<S>::onKeyPress(std::function<bool(const KeyEvent&)> h) const { return modify::onKeyPress(self(), std::move(h)); }
template <class S> View ViewModifiers<S>::onKeyPreview(std::function<bool(const KeyEvent&)> h) const { return modify::onKeyPreview(self(), std::move(h)); }
template <class S> View ViewModifiers<S>::onSubmit(std::function<void()> a) const { return modify::onSubmit(self(), std::move(a)); }
template <class S> View ViewModifiers<S>::onMoveCommand(std::function<void(MoveDirection)> a) const {
    return modify::onKeyPress(self(), [a](const KeyEvent& k) {
        auto m = k.modifiers.withoutLocks();
        // Control, Alt or Super with an arrow is reported as unhandled, as is every key when the
        // closure is empty. Shift is not tested, so Shift with the up arrow still moves up.
        if (!a || m.has(Modifier::control) || m.has(Modifier::alt) || m.has(Modifier::super)) return false;
        switch (k.keysym) {
        case display::keys::up: a(MoveDirection::up); return true;
        case display::keys::down: a(MoveDirection::down); return true;
        case display::keys::left: a(MoveDirection::left); return true;
        case display::keys::right: a(MoveDirection::right); return true;
        default: return false;
        }
    });
}
template <class S> View ViewModifiers<S>::onExitCommand(std::function<void()> a) const {
    return modify::onKeyPress(self(), [a](const KeyEvent& k) {
        static constexpr KeyboardShortcut controlPeriod{KeyEquivalent::character('.'), command};
        // Escape is compared by keysym alone and so counts with any modifiers held, while the
        // period has to match the whole shortcut with `command`. An empty closure leaves both keys
        // unhandled.
        if (!a || !(k.keysym == display::keys::escape || controlPeriod.matches(k))) return false;
        a();
        return true;
    });
}

template <class S> View ViewModifiers<S>::scrollIndicators(ScrollIndicatorVisibility v) const {
    return transformEnvironment([v](Environment& e) { e.scrollIndicators = v; });
}
template <class S> View ViewModifiers<S>::scrollDisabled(bool d) const {
    return transformEnvironment([d](Environment& e) { e.scrollDisabled = d; });
}
template <class S> View ViewModifiers<S>::defaultScrollAnchor(UnitPoint a) const {
    return transformEnvironment([a](Environment& e) { e.defaultScrollAnchor = a; });
}

template <class S>
View ViewModifiers<S>::alert(std::string title, Binding<bool> p, std::vector<AlertButton> buttons, std::string message) const {
    // AlertContent holds the message before the buttons, the reverse of the parameters here, so
    // the order inside these braces matters.
    return modify::alert(self(), AlertContent{std::move(title), std::move(message), std::move(buttons), false}, std::move(p));
}
template <class S>
View ViewModifiers<S>::confirmationDialog(std::string title, Binding<bool> p, std::vector<AlertButton> buttons, std::string message) const {
    return modify::alert(self(), AlertContent{std::move(title), std::move(message), std::move(buttons), true}, std::move(p));
}
template <class S> View ViewModifiers<S>::sheet(Binding<bool> p, std::function<View()> c, std::function<void()> d) const {
    return modify::sheet(self(), std::move(p), std::move(c), std::move(d));
}
template <class S> View ViewModifiers<S>::popover(Binding<bool> p, std::function<View()> c, Edges e) const {
    return modify::popover(self(), std::move(p), std::move(c), e);
}

template <class S> View ViewModifiers<S>::onAppear(std::function<void()> a) const { return modify::lifecycle(self(), std::move(a), nullptr); }
template <class S> View ViewModifiers<S>::onDisappear(std::function<void()> a) const { return modify::lifecycle(self(), nullptr, std::move(a)); }
// type_identity_t keeps the action out of template deduction: T comes from `value` alone, and a
// lambda can then convert to the std::function. A lambda without parameters does not fit here and
// picks the next overload.
template <class S>
template <class T>
View ViewModifiers<S>::onChange(const T& value, std::type_identity_t<std::function<void(const T&, const T&)>> action) const {
    return modify::onChange(self(), ChangeValue::of(value), [action](const void* old, const void* now) {
        // Both pointers are read as T, the type ChangeValue::of was given just above; the cast and
        // that call must change together.
        if (action) action(*static_cast<const T*>(old), *static_cast<const T*>(now));
    });
}
template <class S> template <class T> View ViewModifiers<S>::onChange(const T& value, std::function<void()> action) const {
    return modify::onChange(self(), ChangeValue::of(value), [action](const void*, const void*) {
        if (action) action();
    });
}
template <class S> View ViewModifiers<S>::task(std::function<void(TaskToken)> w) const { return modify::task(self(), std::nullopt, std::move(w)); }
template <class S> template <class T> View ViewModifiers<S>::task(const T& id, std::function<void(TaskToken)> w) const {
    return modify::task(self(), ChangeValue::of(id), std::move(w));
}

// Ties the animation to `value` through the ChangeValue made here. A nullopt animation is passed
// on as it is, not dropped.
template <class S> template <class T> View ViewModifiers<S>::animation(std::optional<Animation> a, const T& value) const {
    return modify::animation(self(), a, ChangeValue::of(value));
}
template <class S> View ViewModifiers<S>::transition(Transition t) const { return modify::transition(self(), std::move(t)); }

} // namespace orvane::platform::ui
