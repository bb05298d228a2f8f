/*
 * Draws the standard button styles and runs the node that turns pointer, keyboard and programmatic
 * presses into the button's action. On each resolve the node gathers its interaction state and
 * environment into a configuration, asks the style for a body when the face has changed, and
 * resolves that body as its single child. Presses of each kind end in activate, the one place here
 * that checks whether the button is enabled. The Button functions wrap a label's node and, when
 * given a title, also set it as the accessibility label.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Image.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/nodes/ButtonNode.h"

namespace orvane::platform::ui {

using detail::ControlPalette;

namespace {

// Padding, least height and corner radius for one control size. At regular size a label 16 high
// comes to 16 + 3 + 3 = 22 and is raised to 24, while one 20 high gives 26 and keeps it.
struct Metrics {
    double horizontal, vertical, minHeight, radius;
};

Metrics metrics(ControlSize size) {
    switch (size) {
    case ControlSize::mini: return {6, 1, 16, 4};
    case ControlSize::small: return {9, 2, 20, 5};
    case ControlSize::regular: return {12, 3, 24, 6};
    case ControlSize::large: return {16, 6, 32, 8};
    }
    // A size without a case above gets the regular measures.
    return {12, 3, 24, 6};
}

// Shared by the two bordered styles. Both build the same chain of modifiers and differ only in
// colours and opacities, so a change of state never alters the nesting and views inside the label
// keep their state.
View bordered(const ButtonConfiguration& c, bool prominent) {
    Metrics m = metrics(c.controlSize);
    // The destructive role wins over the tint, and the tint is used only when prominent. Pressing
    // swaps the fill of the ordinary button, whereas the prominent one keeps its fill and is
    // darkened by the black overlay below.
    Paint fill = prominent ? (c.role == ButtonRole::destructive ? Paint(ControlPalette::destructive()) : c.tint.value_or(Paint(ControlPalette::accent())))
                           : Paint(c.isPressed ? ControlPalette::controlFillPressed() : ControlPalette::controlFill());
    Paint ink = prominent ? Paint(ControlPalette::onAccent())
                          : c.role == ButtonRole::destructive ? Paint(ControlPalette::destructive()) : Paint(ControlPalette::label());
    View body = c.label.foreground(ink)
                    .lineLimit(1)
                    .padding(EdgeInsets{m.vertical, m.horizontal, m.vertical, m.horizontal})
                    .frame({.minHeight = m.minHeight})
                    .background(RoundedRectangle(m.radius).fill(fill))
                    .overlay(RoundedRectangle(m.radius).strokeBorder(prominent ? Color::clear() : ControlPalette::controlBorder(), 1))
                    .overlay(RoundedRectangle(m.radius).fill(Color::black().opacity(prominent && c.isPressed ? 0.18 : 0)))
                    .contentShape(RoundedRectangle(m.radius));
    return focusRing(body, c, m.radius).opacity(c.isEnabled ? 1 : 0.45);
}

} // namespace

View focusRing(const View& body, const ButtonConfiguration& c, double radius) {
    bool on = c.isFocused && c.showsFocusRing;
    // The ring is drawn even when off, at opacity 0, to keep the structure constant. Negative
    // padding lets it reach past the body's edge, hence the larger corner radius.
    return body.overlay(RoundedRectangle(radius + 3).stroke(ControlPalette::accent().opacity(on ? 0.55 : 0), 3).padding(-2.5));
}

// A style made from an empty function shows the bare label.
View ButtonStyle::makeBody(const ButtonConfiguration& c) const { return makeBody_ ? makeBody_(c) : c.label; }

ButtonStyle ButtonStyle::bordered() {
    // The qualified name is needed: inside the class, plain `bordered` would find this static
    // member, which takes no arguments, instead of the helper above.
    return ButtonStyle([](const ButtonConfiguration& c) { return ::orvane::platform::ui::bordered(c, false); });
}

ButtonStyle ButtonStyle::borderedProminent() {
    return ButtonStyle([](const ButtonConfiguration& c) { return ::orvane::platform::ui::bordered(c, true); });
}

ButtonStyle ButtonStyle::borderless() {
    return ButtonStyle([](const ButtonConfiguration& c) {
        Paint ink = c.role == ButtonRole::destructive ? Paint(ControlPalette::destructive()) : Paint(ControlPalette::accent());
        // Disabled is tested before pressed, so a disabled button stays at 0.45 even while held
        // down.
        return focusRing(c.label.foreground(ink), c, 4).opacity(!c.isEnabled ? 0.45 : c.isPressed ? 0.6 : 1);
    });
}

ButtonStyle ButtonStyle::plain() {
    return ButtonStyle([](const ButtonConfiguration& c) { return focusRing(c.label, c, 4).opacity(!c.isEnabled ? 0.45 : c.isPressed ? 0.6 : 1); });
}

ButtonStyle ButtonStyle::link() {
    return ButtonStyle([](const ButtonConfiguration& c) {
        return focusRing(c.label.foreground(ControlPalette::accent()), c, 3).opacity(!c.isEnabled ? 0.45 : c.isPressed ? 0.7 : 1);
    });
}

ButtonNode::ButtonNode(NodePtr label, std::function<void()> action, ButtonRole role)
    : label_(std::move(label)), action_(std::move(action)), role_(role) {
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::button);
}

// Collects everything a style may draw from, then reuses the previous body unless the face differs
// from the one last shown.
void ButtonNode::resolveContent(ResolveContext& context) {
    attach(context);
    const auto& in = context.graph().interaction();
    const Environment& env = *context.environment();
    ButtonConfiguration c;
    c.label = View(label_);
    c.isPressed = in.isPressed(identity());
    c.isHovered = in.isHovered(identity());
    c.isEnabled = env.isEnabled;
    c.isFocused = in.focused == identity();
    c.showsFocusRing = env.focusEffectEnabled && in.windowFocused;
    c.role = role_;
    c.controlSize = env.controlSize;
    c.tint = env.tint;
    ButtonFace shown(c, env.buttonStyle);
    // makeBody runs only for the first resolve or a changed face; otherwise the child from the
    // last pass is resolved again. `shown_` is stored after the body is built, so the two always
    // belong together.
    if (children_.empty() || shown_ != shown) {
        View body = env.buttonStyle ? env.buttonStyle->makeBody(c) : ButtonStyle::automatic().makeBody(c);
        children_.assign(1, body.node());
        shown_ = std::move(shown);
    }
    // The resolved child takes the place of the unresolved one, and the next pass starts from it.
    children_[0] = context.resolveChild(*this, children_[0], 0);
}

void ButtonNode::pressEnded(ViewGraph& graph, const PointerInput& input) {
    // Releasing outside the button, or after the press became a drag, cancels it.
    if (input.inside && !input.dragged) activate(graph);
}

// Only the button shows the pointer: the tree is built again without running any view's body.
void ButtonNode::hoverChanged(ViewGraph& graph, bool) { graph.scheduleRebuild(*this); }

// Space, Return and keypad Enter press the button. Lock keys are stripped first so that Caps Lock
// or Num Lock don't matter, and Shift is let through, but Control, Alt or Super leaves the key
// unhandled.
bool ButtonNode::keyDown(ViewGraph& graph, const KeyEvent& event) {
    auto mods = event.modifiers.withoutLocks();
    bool press = event.keysym == display::keys::space || event.keysym == display::keys::returnKey || event.keysym == display::keys::keypadEnter;
    if (!press || mods.has(Modifier::control) || mods.has(Modifier::alt) || mods.has(Modifier::super)) return false;
    activate(graph);
    return true;
}

// Returns false only when disabled; an enabled button without an action still reports success.
bool ButtonNode::activate(ViewGraph&) {
    if (!isEnabled()) return false;
    if (action_) action_();
    return true;
}

View Button(View label, std::function<void()> action, ButtonRole role) {
    return View(std::make_shared<ButtonNode>(label.node(), std::move(action), role));
}

View Button(std::string title, std::function<void()> action, ButtonRole role) {
    // `title` is copied here, not moved, because the accessibility label below needs it again.
    View button = Button(Text(title), std::move(action), role);
    return button.accessibilityLabel(title);
}

View Button(std::string title, std::string symbol, std::function<void()> action, ButtonRole role) {
    View button = Button(Label(title, std::move(symbol)), std::move(action), role);
    return button.accessibilityLabel(title);
}

View Label(std::string title, std::string symbol) { return HStack(6, {Image::symbol(std::move(symbol)), Text(std::move(title))}); }

} // namespace orvane::platform::ui
