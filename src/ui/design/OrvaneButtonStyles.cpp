/*
 * Draws the primary and secondary buttons and manages the pointing hand for other clickable views.
 * Each makeBody takes its sizes from metrics(), wraps the label in a rounded fill and passes the
 * result to focusRing with the same corner radius; the conversion operators package that as a
 * ButtonStyle. The cursor modifier works apart from these: its hover and disappear handlers share
 * one PushedHand, which matches its push on the shared cursor stack with one pop.
 */
#include "ui/design/OrvaneButtonStyles.h"

#include "platform/ui/CursorStack.h"
#include "platform/ui/Shape.h"
#include "ui/design/OrvanePalette.h"

#include <memory>

namespace orvane {

using namespace platform::ui;
using ButtonSize = OrvanePrimaryButtonStyle::Size;

namespace {

struct Metrics {
    double primaryFontSize;
    double secondaryFontSize;
    double horizontalPadding;
    double primaryMinHeight;
    double secondaryMinHeight;
};

// The values follow the field order of Metrics, so reordering the fields silently changes the
// buttons. Compact and regular have the same minimum heights and differ in font size and side
// padding.
Metrics metrics(ButtonSize size) {
    switch (size) {
    case ButtonSize::compact: return {12, 11, 12, 42, 38};
    case ButtonSize::regular: return {14, 13, 18, 42, 38};
    case ButtonSize::large: return {15, 14, 24, 48, 40};
    }
    // Repeats the regular row for a value outside the enum; keep the two equal.
    return {14, 13, 18, 42, 38};
}

constexpr double primaryRadius = 13;
constexpr double secondaryRadius = 12;

} // namespace

View OrvanePrimaryButtonStyle::makeBody(const ButtonConfiguration& c) const {
    Metrics m = metrics(size);
    // Thins the fill only, so the label stays at full strength under hover and press. The fade of
    // a disabled button is applied later and covers both.
    double opacity = c.isPressed ? 0.76 : c.isHovered ? 0.88 : 1;
    View body = c.label.font(Font::named("Figtree-Bold", m.primaryFontSize))
                    .foreground(foreground.value_or(OrvanePalette::onAccent()))
                    .padding(Edges::horizontal, m.horizontalPadding)
                    .frame({.minHeight = m.primaryMinHeight})
                    .background(RoundedRectangle(primaryRadius).fill(tint.opacity(opacity)))
                    .contentShape(RoundedRectangle(primaryRadius))
                    .opacity(c.isEnabled ? 1 : disabledButtonOpacity);
    // The ring is added after the fade, so the disabled opacity set above does not reach it.
    return focusRing(body, c, primaryRadius);
}

OrvanePrimaryButtonStyle::operator ButtonStyle() const {
    // Captures a copy, because the style is often a temporary that is gone by the time the button
    // is drawn.
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

View OrvaneSecondaryButtonStyle::makeBody(const ButtonConfiguration& c) const {
    Metrics m = metrics(size);
    // Hover changes nothing here; only a press swaps the fill.
    View body = c.label.font(Font::named("Figtree-SemiBold", m.secondaryFontSize))
                    .foreground(tint)
                    .padding(Edges::horizontal, m.horizontalPadding)
                    .frame({.minHeight = m.secondaryMinHeight})
                    .background(RoundedRectangle(secondaryRadius).fill(c.isPressed ? OrvanePalette::controlFillActive() : OrvanePalette::controlFill()))
                    .overlay(RoundedRectangle(secondaryRadius).stroke(OrvanePalette::controlBorder(), 1))
                    .contentShape(RoundedRectangle(secondaryRadius))
                    .opacity(c.isEnabled ? 1 : disabledButtonOpacity);
    return focusRing(body, c, secondaryRadius);
}

OrvaneSecondaryButtonStyle::operator ButtonStyle() const {
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

namespace {

// The hand this view has pushed, if any. Held by the view's state and by its handlers, so the
// hand is popped once even when the whole window goes away under the pointer.
struct PushedHand {
    // True exactly while this object has an entry on the cursor stack. Share the object by
    // pointer: a copy would carry the flag along and pop a second time.
    bool isPushed = false;
    void push() {
        if (isPushed) return;
        CursorStack::shared().push(PointerShape::pointingHand);
        isPushed = true;
    }
    void pop() {
        // Without this check, a leave with no matching push would remove a cursor that another
        // view had put on the stack.
        if (!isPushed) return;
        CursorStack::shared().pop();
        isPushed = false;
    }
    // Covers the case where the handlers are destroyed without a leave or disappear event.
    ~PushedHand() { pop(); }
};

} // namespace

View OrvanePointingHandCursorModifier::body(Context& context, const View& content) const {
    auto hand = *context.state(std::make_shared<PushedHand>());
    auto hovered = isHovered;
    return content
        .onHover([hand, hovered](bool inside) {
            hovered.set(inside);
            if (inside)
                hand->push();
            else
                hand->pop();
        })
        .onDisappear([hand, hovered] {
            // May follow an ordinary leave; pop() then finds nothing to do and the binding is just
            // set to false again.
            hand->pop();
            hovered.set(false);
        });
}

} // namespace orvane
