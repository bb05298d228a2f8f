// Toggles, steppers, sliders, progress indicators and links.

#include "platform/ui/Canvas.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Link.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ResolveContext.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewGraph.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/DrawSignature.h"
#include "platform/ui/detail/GraphState.h"
#include "platform/ui/detail/Interaction.h"
#include "platform/ui/nodes/ValueControlNodes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane::platform::ui {

using detail::ControlPalette;

namespace {

using detail::plain;

// The ring needs the focus on this node, a focused window and the focus effect enabled in the
// environment; without a graph the answer is no.
bool showsRing(const InteractiveNode& node, const detail::GraphState* graph) {
    return graph && graph->interaction().focused == node.identity() && graph->interaction().windowFocused && node.environment().focusEffectEnabled;
}

// Writes through a binding that may not belong to view state, then has the tree rebuilt (under a
// short animation unless motion is reduced).
void write(ViewGraph& graph, const Environment& env, const std::function<void()>& change) {
    std::optional<Animation> a = env.reduceMotion ? std::nullopt : std::optional<Animation>(Animation::easeOut(0.15));
    // The invalidation runs in the same closure as the change, so both fall under the one
    // animation.
    withAnimation(a, [&] {
        change();
        graph.invalidate();
    });
}

struct SwitchMetrics {
    double width, height;
};
SwitchMetrics switchMetrics(ControlSize size) {
    switch (size) {
    case ControlSize::mini: return {24, 14};
    case ControlSize::small: return {28, 16};
    case ControlSize::regular: return {36, 20};
    case ControlSize::large: return {44, 24};
    }
    // A value that no case names gets the regular size.
    return {36, 20};
}

// The overlay is there with the focus or without it, at opacity 0 when off, so the tree keeps its
// shape as focus comes and goes. The negative padding lets the ring reach outside the control.
View focusRing(View body, bool on, const Shape& shape) {
    return body.overlay(shape.stroke(ControlPalette::accent().opacity(on ? 0.55 : 0), 3).padding(-2.5));
}

} // namespace

// --- Toggle

ToggleNode::ToggleNode(NodePtr label, Binding<bool> isOn) : label_(std::move(label)), isOn_(std::move(isOn)) {
    // Or-ed in, so traits already on the node stay.
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::toggle);
}

void ToggleNode::resolveContent(ResolveContext& context) {
    attach(context);
    const Environment& env = *context.environment();
    bool on = isOn_.get();
    accessibility.value = on ? "on" : "off";
    bool ring = showsRing(*this, &context.graph());
    bool pressed = context.graph().interaction().isPressed(identity());
    Paint tint = ControlPalette::tint(env);
    // Collects what the control below is built from. An input added to the building code must be
    // added here too, or a change to it would leave the old control in place.
    Shown shown{on, ring, pressed, tint, env.toggleStyle, env.controlSize, env.labelsHidden, env.isEnabled};
    // With nothing changed, the child built earlier is resolved again instead of being replaced.
    // It still has to be resolved, as every pass goes through the children.
    if (!children_.empty() && shown_ == shown) {
        children_[0] = context.resolveChild(*this, children_[0], 0);
        return;
    }
    shown_ = shown;
    View control;
    if (env.toggleStyle == ToggleStyle::switchStyle) {
        SwitchMetrics m = switchMetrics(env.controlSize);
        // The knob leaves 2 points free above and below the track's edge, which is why 4 is taken
        // off the height and the thumb is padded by 2.
        double knob = m.height - 4;
        View track = Capsule().fill(on ? tint : Paint(ControlPalette::track())).frame(m.width, m.height);
        // The offset moves the knob from one end to the other. At regular size the track is 36
        // wide and the knob 16, so on shifts it by 16: with the padding it spans 2 to 18 when off
        // and 18 to 34 when on.
        View thumb = Circle().fill(ControlPalette::knob()).shadow(Color::black().opacity(0.25), 1.5, 0, 0.5).frame(knob, knob)
                         .offset(on ? m.width - knob - 4 : 0, 0)
                         .padding(2);
        control = focusRing(ZStack(Alignment::leading(), {track, thumb}).opacity(pressed ? 0.85 : 1), ring, Capsule());
    } else {
        // Mini and small share the 12 point box.
        double side = env.controlSize == ControlSize::large ? 18 : env.controlSize == ControlSize::regular ? 14 : 12;
        // The checkmark and the border stay in the tree and turn transparent when they should not
        // show, so on and off have the same structure.
        View box = RoundedRectangle(3.5).fill(on ? tint : Paint(ControlPalette::fieldFill()))
                       .overlay(RoundedRectangle(3.5).strokeBorder(on ? Color::clear() : ControlPalette::controlBorder(), 1))
                       .overlay(Image::symbol("checkmark").font(Font::system(side * 0.7, FontWeight::bold)).foreground(ControlPalette::onAccent()).opacity(on ? 1 : 0))
                       .frame(side, side);
        control = focusRing(box.opacity(pressed ? 0.85 : 1), ring, RoundedRectangle(5));
    }
    View label(label_);
    View body;
    if (env.labelsHidden || label.isEmpty()) body = control;
    else if (env.toggleStyle == ToggleStyle::switchStyle) body = HStack(8, {label, control});
    else body = HStack(6, {control, label});
    // The rectangular content shape covers the whole row, so the gap between label and control
    // belongs to the toggle as well.
    body = body.contentShape(Rectangle()).opacity(env.isEnabled ? 1 : 0.45);
    children_.assign(1, body.node());
    children_[0] = context.resolveChild(*this, children_[0], 0);
}

// A release outside the toggle, or one that ends a drag, leaves the value alone.
void ToggleNode::pressEnded(ViewGraph& graph, const PointerInput& input) {
    if (input.inside && !input.dragged) activate(graph);
}

// Space counts as handled even when activate refuses because the toggle is disabled.
bool ToggleNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    if (e.keysym != display::keys::space || !plain(e.modifiers)) return false;
    activate(graph);
    return true;
}

bool ToggleNode::activate(ViewGraph& graph) {
    if (!isEnabled()) return false;
    // Reads the binding at the moment of the flip rather than the value last resolved, so a change
    // made in between is respected.
    write(graph, environment(), [this] { isOn_.set(!isOn_.get()); });
    return true;
}

View Toggle(View label, Binding<bool> isOn) { return View(std::make_shared<ToggleNode>(label.node(), std::move(isOn))); }

// The title is also set as the accessibility label, so the toggle keeps its name when the visible
// label is hidden.
View Toggle(std::string title, Binding<bool> isOn) {
    View toggle = Toggle(Text(title), std::move(isOn));
    return toggle.accessibilityLabel(title);
}

// --- Stepper

namespace {
constexpr double arrowsWidth = 15, arrowsHeight = 22, stepperSpacing = 6;
// The focus ring is stroked this wide around the arrows, centred half of it outside them.
constexpr double ringReach = 3;
}

StepperNode::StepperNode(std::string title, std::function<void()> increment, std::function<void()> decrement, bool canIncrement,
                         bool canDecrement)
    : title_(std::move(title)), increment_(std::move(increment)), decrement_(std::move(decrement)), canIncrement_(canIncrement),
      canDecrement_(canDecrement) {
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::adjustable);
    // Set from the title here because the title's own child is missing when labels are hidden.
    accessibility.label = title_;
}

void StepperNode::resolveContent(ResolveContext& context) {
    attach(context);
    // The child list is rebuilt on each pass. Empty means arrows alone, and measure and
    // placeContent both rely on that.
    children_.clear();
    if (!context.environment()->labelsHidden && !title_.empty()) {
        children_.push_back(View(Text(title_)).node());
        children_[0] = context.resolveChild(*this, children_[0], 0);
    }
}

// The label is offered what the arrows and the gap leave over: of 100 points it gets 100 - 15 - 6
// = 79. Without a proposed width it is asked for its own ideal one, and the height does not fall
// below that of the arrows.
Size StepperNode::measure(ProposedSize p) {
    if (children_.empty()) return {arrowsWidth, arrowsHeight};
    double rest = p.width ? std::max(0.0, *p.width - arrowsWidth - stepperSpacing) : infinity;
    Size label = children_[0]->sizeThatFits(ProposedSize(p.width ? std::optional<double>(rest) : std::nullopt, p.height));
    return {label.width + stepperSpacing + arrowsWidth, std::max(label.height, arrowsHeight)};
}

// Measures the label again, since the final frame may differ from the size proposed earlier, then
// puts it at the left edge, centred vertically. The arrows are no child: they are drawn at the
// place that arrows() computes.
void StepperNode::placeContent(const Rect& f, ProposedSize) {
    if (children_.empty()) return;
    double rest = std::max(0.0, f.width - arrowsWidth - stepperSpacing);
    ProposedSize offer(rest, f.height);
    Size label = children_[0]->sizeThatFits(offer);
    children_[0]->place(Rect(f.x, f.y + (f.height - label.height) / 2, label.width, label.height), offer);
}

// The one source for where the arrows are: hit testing, the draw signature, the extent and the
// drawing all use it. They sit at the right end of the frame, centred vertically.
Rect StepperNode::arrows() const {
    const Rect& f = frame();
    return Rect(f.maxX() - arrowsWidth, f.y + (f.height - arrowsHeight) / 2, arrowsWidth, arrowsHeight);
}

// Gives 1 for the upper half, -1 for the lower half and 0 outside. The middle line itself counts
// as the lower half.
int StepperNode::arrowAt(Point p) const {
    Rect a = arrows();
    if (!a.contains(p)) return 0;
    return p.y < a.midY() ? 1 : -1;
}

// Only the arrows belong to the stepper itself; a point on the title is passed to the child.
Node* StepperNode::hitTest(Point point) {
    if (arrows().contains(point)) return this;
    return hitTestChildren(point);
}

// Reports whether an action ran. A disabled stepper, one at its bound or a missing action gives
// false, and the tree is then not invalidated.
bool StepperNode::step(ViewGraph& graph, int direction) {
    if (!isEnabled()) return false;
    if (direction > 0 && canIncrement_ && increment_) increment_();
    else if (direction < 0 && canDecrement_ && decrement_) decrement_();
    else return false;
    graph.invalidate();
    return true;
}

// The press has to begin and end on the same half, so sliding from one arrow to the other before
// letting go does nothing.
void StepperNode::pressEnded(ViewGraph& graph, const PointerInput& input) {
    int at = arrowAt(input.start);
    if (input.inside && at != 0 && arrowAt(input.location) == at) step(graph, at);
}

bool StepperNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    if (!plain(e.modifiers)) return false;
    // The comma drops the result of step: Up and Down count as handled even at a bound.
    if (e.keysym == display::keys::up) return step(graph, 1), true;
    if (e.keysym == display::keys::down) return step(graph, -1), true;
    return false;
}

bool StepperNode::adjust(ViewGraph& graph, AccessibilityAdjustment a) { return step(graph, a == AccessibilityAdjustment::increment ? 1 : -1); }

// Goes by where the press began, so the highlight stays on that half while the pointer moves. The
// press is read only after isPressed has confirmed there is one for this node.
int StepperNode::pressedArrow() const {
    auto* g = state();
    return g && g->interaction().isPressed(identity()) ? arrowAt(g->interaction().press->start) : 0;
}

std::optional<std::uint64_t> StepperNode::drawSignature() const {
    // Everything its arrows are drawn from; its title is a child of its own.
    const Environment& env = environment();
    // Whatever draw reads for the arrows has to go in here, or the picture could change while the
    // signature stays the same.
    Rect a = arrows();
    return detail::DrawSignature()
        .add(a.x)
        .add(a.y)
        .add(a.width)
        .add(a.height)
        .add(static_cast<int>(env.colorScheme))
        .add(env.isEnabled)
        .add(pressedArrow())
        .add(canIncrement_)
        .add(canDecrement_)
        .add(showsRing(*this, state()))
        .value();
}

// The ring's centre line lies 1.5 points outside the arrows and the stroke is 3 wide, so its outer
// edge is 3 points out, beyond the frame where the arrows touch its side.
Rect StepperNode::drawExtent() const { return frame().united(arrows().insetBy(-ringReach, -ringReach)); }

void StepperNode::draw(DrawContext& context) const {
    drawChildren(context);
    const Environment& env = environment();
    ColorScheme scheme = env.colorScheme;
    Rect a = arrows();
    int pressed = pressedArrow();
    double dim = env.isEnabled ? 1 : 0.45;
    Path body;
    body.addRoundedRect(a, 5);
    context.fill(body, ControlPalette::controlFill(), scheme, a);
    for (int half : {1, -1}) {
        if (pressed != half) continue;
        Rect h(a.x, half > 0 ? a.y : a.midY(), a.width, a.height / 2);
        Path p;
        p.addRoundedRect(h, 5);
        context.fill(p, ControlPalette::controlFillPressed(), scheme, h);
    }
    Path border;
    // Moved in by half the line width so that the 1 point stroke stays within the arrows; the
    // radius shrinks with it from 5 to 4.5.
    border.addRoundedRect(a.insetBy(0.5, 0.5), 4.5);
    context.stroke(border, ControlPalette::controlBorder(), StrokeStyle{.lineWidth = 1}, scheme, a);
    Path divider;
    divider.addRect(Rect(a.x + 3, a.midY() - 0.5, a.width - 6, 1));
    context.fill(divider, ControlPalette::separator(), scheme, a);
    // Chevrons, greyed at their bound.
    auto chevron = [&](int direction, bool available) {
        double cx = a.midX(), cy = direction > 0 ? a.y + a.height * 0.27 : a.y + a.height * 0.73;
        // The sign of h turns the chevron. For 1 the tip lies 1.8 above the centre, since y grows
        // downwards; for -1 it lies 1.8 below.
        double w = 3.2, h = 1.8 * direction;
        Path c;
        c.moveTo({cx - w, cy + h});
        c.lineTo({cx, cy - h});
        c.lineTo({cx + w, cy + h});
        Color ink = available ? ControlPalette::label() : ControlPalette::tertiaryLabel();
        context.stroke(c, ink.opacity(dim), StrokeStyle{.lineWidth = 1.4, .cap = LineCap::round, .join = LineJoin::round}, scheme, a);
    };
    chevron(1, canIncrement_);
    chevron(-1, canDecrement_);
    if (showsRing(*this, state())) {
        Path ring;
        // The radius of 6.5 is the body's 5 plus the 1.5 the ring lies outside it, which keeps the
        // corners concentric.
        ring.addRoundedRect(a.insetBy(-ringReach / 2, -ringReach / 2), 6.5);
        context.stroke(ring, ControlPalette::accent().opacity(0.55), StrokeStyle{.lineWidth = ringReach}, scheme, a);
    }
}

View Stepper(std::string title, std::function<void()> onIncrement, std::function<void()> onDecrement, bool canIncrement, bool canDecrement) {
    return View(std::make_shared<StepperNode>(std::move(title), std::move(onIncrement), std::move(onDecrement), canIncrement, canDecrement));
}

View Stepper(std::string title, Binding<int> value, int lower, int upper, int step) {
    // std::clamp needs its lower bound not to exceed the upper one, so reversed bounds are
    // swapped.
    if (upper < lower) std::swap(lower, upper);
    // A step of 0 becomes 1 and a negative one turns positive, which also keeps the division
    // further down away from zero.
    step = std::max(1, std::abs(step));
    int v = value.get();
    // The sum is made in long long and clamped before it is narrowed, so a step past the largest
    // int ends at the bound instead of overflowing.
    auto stepped = [lower, upper](long long x) { return static_cast<int>(std::clamp<long long>(x, lower, upper)); };
    // The actions read the binding when they run, while v, read now, decides which arrows are
    // available. The rebuild that follows a step brings the two together again.
    View stepper = Stepper(std::move(title), [value, step, stepped] { value.set(stepped(static_cast<long long>(value.get()) + step)); },
                           [value, step, stepped] { value.set(stepped(static_cast<long long>(value.get()) - step)); }, v < upper, v > lower);
    stepper.mutableNode().accessibility.value = std::to_string(v);
    // A value set from outside lands on the steps counted from the lower bound, as the arrows
    // would reach it from there.
    return stepper.accessibilityRange(AccessibilityRange{double(v), double(lower), double(upper), double(step)}, [value, lower, step, stepped](double to) {
        // With bounds 1 to 10 and a step of 5, 8 gives a rounded 1.4 = 1 step and lands on 6,
        // while 9 gives 2 steps, 11, and is clamped to 10.
        value.set(stepped(lower + std::llround((to - lower) / step) * static_cast<long long>(step)));
    });
}

// --- Slider

SliderNode::SliderNode(Binding<double> value, double lower, double upper, std::function<void(bool)> onEditingChanged)
    : value_(std::move(value)), lower_(finiteOr(lower, 0)), upper_(finiteOr(upper, 1)), onEditingChanged_(std::move(onEditingChanged)) {
    if (!std::isfinite(lower_)) lower_ = 0;
    // An empty or reversed range becomes one unit long, since fraction divides by the length: 5 to
    // 5 turns into 5 to 6.
    if (!std::isfinite(upper_) || upper_ <= lower_) upper_ = lower_ + 1;
    accessibility.traits |= static_cast<std::uint32_t>(AccessibilityTrait::adjustable);
}

// Where the value lies along the track, from 0 to 1. A value outside the bounds shows at the
// nearer end and one that is not finite at the start; the binding itself is not corrected.
double SliderNode::fraction() const {
    double v = value_.get();
    if (!std::isfinite(v)) return 0;
    return std::clamp((v - lower_) / (upper_ - lower_), 0.0, 1.0);
}

void SliderNode::resolveContent(ResolveContext& context) {
    attach(context);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(std::lround(fraction() * 100)));
    // A value the owner gave (`accessibilityValue`) is kept; else the percentage is announced.
    if (!accessibility.value || *accessibility.value == ownValue_) accessibility.value = percent;
    // Remembered so that the next pass can tell its own percentage, which it may replace, from
    // words the owner has set.
    ownValue_ = percent;
    // Its number is the share of the track its words say, 0…100 as a toolkit's scale gives it:
    // read bare, a range of 0…1 would be heard as "0.07".
    accessibility.range = AccessibilityRange{fraction() * 100, 0, 100, 5};
}

// The focus ring grows the knob this much on every side, past the slider's frame at its ends
// and above and below.
constexpr double knobRingReach = 2.5;

Rect SliderNode::drawExtent() const { return frame().insetBy(-knobRingReach, -knobRingReach); }

double SliderNode::knobSize() const {
    switch (environment().controlSize) {
    case ControlSize::mini: return 12;
    case ControlSize::small: return 15;
    case ControlSize::regular: return 19;
    case ControlSize::large: return 23;
    }
    return 19;
}

// Takes the offered width, or 160 when none or an infinite one is offered. The height follows the
// knob with 2 points to spare.
Size SliderNode::measure(ProposedSize p) {
    double width = p.width && std::isfinite(*p.width) ? std::max(0.0, *p.width) : 160;
    return {width, knobSize() + 2};
}

// Takes a share of the track, not a value, and clamps it, so callers may overshoot. For a range of
// 10 to 30, 0.25 writes 15.
void SliderNode::set(ViewGraph& graph, double f) {
    f = std::clamp(finiteOr(f, 0), 0.0, 1.0);
    value_.set(lower_ + f * (upper_ - lower_));
    graph.invalidate();
}

// Tells the owner that editing has begun. The matching false comes from pressEnded or
// pressCancelled, so both have to report it.
void SliderNode::pressBegan(ViewGraph&, const PointerInput&) {
    if (onEditingChanged_) onEditingChanged_(true);
}

// The knob's centre travels from half a knob inside one end to half a knob inside the other. With
// a width of 119 and a knob of 19 the travel is 100, and a pointer 59.5 from the left gives 0.5.
// The minimum of 1 avoids dividing by zero when the knob fills the frame.
void SliderNode::dragChanged(ViewGraph& graph, const PointerInput& input) {
    double k = knobSize();
    double travel = std::max(1.0, frame().width - k);
    set(graph, (input.location.x - frame().x - k / 2) / travel);
}

void SliderNode::pressEnded(ViewGraph&, const PointerInput&) {
    if (onEditingChanged_) onEditingChanged_(false);
}

void SliderNode::pressCancelled(ViewGraph&) {
    if (onEditingChanged_) onEditingChanged_(false);
}

// Arrow keys move by a twentieth of the range, the same 5 percent step that the accessibility
// range announces. When disabled or with other modifiers the key is reported as not handled.
bool SliderNode::keyDown(ViewGraph& graph, const KeyEvent& e) {
    if (!plain(e.modifiers) || !isEnabled()) return false;
    if (e.keysym == display::keys::right || e.keysym == display::keys::up) return set(graph, fraction() + 0.05), true;
    if (e.keysym == display::keys::left || e.keysym == display::keys::down) return set(graph, fraction() - 0.05), true;
    return false;
}

// Expects the 0 to 100 scale announced in the accessibility range, not the bound value's own
// units.
bool SliderNode::setValue(ViewGraph& graph, double percent) {
    if (!isEnabled() || !std::isfinite(percent)) return false;
    set(graph, percent / 100);
    return true;
}

bool SliderNode::adjust(ViewGraph& graph, AccessibilityAdjustment a) {
    if (!isEnabled()) return false;
    set(graph, fraction() + (a == AccessibilityAdjustment::increment ? 0.05 : -0.05));
    return true;
}

void SliderNode::draw(DrawContext& context) const {
    const Environment& env = environment();
    ColorScheme scheme = env.colorScheme;
    const Rect& f = frame();
    double k = knobSize(), dim = env.isEnabled ? 1 : 0.45;
    // The inverse of the mapping in dragChanged, so the knob's centre lies under the pointer that
    // set it; the two must change together.
    double x = f.x + k / 2 + fraction() * std::max(0.0, f.width - k);
    Rect track(f.x + 2, f.midY() - 2, std::max(0.0, f.width - 4), 4);
    Path all;
    all.addCapsule(track);
    context.fill(all, ControlPalette::track().opacity(dim), scheme, track);
    Path filled;
    // The filled part ends at the knob's centre, where the knob drawn later covers its rounded
    // end.
    filled.addCapsule(Rect(track.x, track.y, std::max(0.0, x - track.x), track.height));
    context.fill(filled, ControlPalette::tint(env).opacity(dim), scheme, track);
    Rect knob(x - k / 2, f.midY() - k / 2, k, k);
    // The ring is a full disc painted before the knob, which covers its middle and leaves a 2.5
    // point rim.
    if (showsRing(*this, state())) {
        Path ring;
        ring.addEllipse(knob.insetBy(-knobRingReach, -knobRingReach));
        context.fill(ring, ControlPalette::accent().opacity(0.55), scheme, knob);
    }
    Path shadow;
    shadow.addEllipse(Rect(knob.x, knob.y + 0.8, k, k));
    context.fill(shadow, Color::black().opacity(0.18 * dim), scheme, knob);
    Path body;
    body.addEllipse(knob);
    context.fill(body, ControlPalette::knob(), scheme, knob);
    Path rim;
    rim.addEllipse(knob.insetBy(0.25, 0.25));
    context.stroke(rim, ControlPalette::controlBorder(), StrokeStyle{.lineWidth = 0.5}, scheme, knob);
}

std::optional<std::uint64_t> SliderNode::drawSignature() const {
    // The frame is compared apart; the rest of what the track and the knob are drawn from.
    const Environment& env = environment();
    detail::DrawSignature signature;
    signature.add(fraction()).add(knobSize()).add(static_cast<int>(env.colorScheme)).add(env.isEnabled).add(showsRing(*this, state()));
    // When the tint cannot be added to the signature, none is given, rather than one that ignores
    // the tint.
    if (!signature.add(ControlPalette::tint(env), env.colorScheme)) return std::nullopt;
    return signature.value();
}

View Slider(Binding<double> value, double lower, double upper, std::function<void(bool)> onEditingChanged) {
    return View(std::make_shared<SliderNode>(std::move(value), lower, upper, std::move(onEditingChanged)));
}

// --- Progress

namespace {

class SpinnerNode final : public NodeBase<SpinnerNode> {
public:
    NodeKind kind() const override { return NodeKind::canvas; }
    const char* kindName() const override { return "ProgressView"; }

    // The picture depends on the frame time, which no fixed signature could reflect.
    std::optional<std::uint64_t> drawSignature() const override { return std::nullopt; }
    void draw(DrawContext& context) const override {
        const Environment& env = environment();
        const Rect& f = frame();
        double r = std::min(f.width, f.height) / 2;
        // Twelve spokes, the brightest turning once a second (held still under reduce motion).
        int lead = env.reduceMotion || !graph_ ? 0 : static_cast<int>(std::floor(std::fmod(graph_->frameTime(), 1.0) * 12));
        for (int i = 0; i < 12; ++i) {
            // Spokes are 30 degrees apart. The quarter turn taken off puts spoke 0 at the top, and
            // as y grows downwards they follow clockwise.
            double angle = i * 3.14159265358979323846 / 6 - 3.14159265358979323846 / 2;
            // How many places a spoke trails the brightest one. The remainder of a negative number
            // is negative in C++, hence the added 12: with lead 2, spoke 5 gives -3, then 9.
            double age = ((lead - i) % 12 + 12) % 12;
            Path spoke;
            Point a{f.midX() + std::cos(angle) * r * 0.45, f.midY() + std::sin(angle) * r * 0.45};
            Point b{f.midX() + std::cos(angle) * r * 0.95, f.midY() + std::sin(angle) * r * 0.95};
            spoke.moveTo(a);
            spoke.lineTo(b);
            // Dividing by 14 rather than 12 keeps the oldest spoke visible, at 1 - 11/14, about
            // 0.21.
            Color ink = ControlPalette::secondaryLabel().opacity(1 - age / 14.0);
            context.stroke(spoke, ink, StrokeStyle{.lineWidth = std::max(1.5, r * 0.18), .cap = LineCap::round}, env.colorScheme, f);
        }
    }

protected:
    void resolveContent(ResolveContext& context) override {
        // Kept for draw, which reads the frame time from it; the node does not own the graph.
        graph_ = &context.graph();
        // Frames are requested under the same condition that makes draw turn the spokes.
        if (!context.environment()->reduceMotion) context.graph().requestFrames(identity());
    }
    Size measure(ProposedSize) override {
        switch (environment().controlSize) {
        case ControlSize::mini: return {12, 12};
        case ControlSize::small: return {16, 16};
        case ControlSize::regular: return {22, 22};
        case ControlSize::large: return {32, 32};
        }
        return {22, 22};
    }

private:
    const detail::GraphState* graph_ = nullptr;
};

} // namespace

View ProgressView() {
    View spinner(std::make_shared<SpinnerNode>());
    return spinner.accessibilityLabel("In progress").accessibilityAddTraits(AccessibilityTrait::updatesFrequently);
}

View ProgressView(double fraction) {
    // NaN is handled first because std::clamp would pass it on to the width and to the rounding
    // below; infinities end at 0 or 1.
    double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    // The geometry reader supplies the actual width, of which the filled capsule takes the share
    // f: 0.25 of 200 points is 50.
    View bar = GeometryReader([f](const GeometryProxy& g) {
                   return ZStack(Alignment::leading(), {
                       Capsule().fill(ControlPalette::track()),
                       Capsule().fill(ControlPalette::accent()).frame(f * g.size.width, g.size.height),
                   });
               }).frame({.height = 5});
    char percent[16];
    std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(std::lround(f * 100)));
    return bar.accessibilityValue(percent).accessibilityAddTraits(AccessibilityTrait::updatesFrequently);
}

// --- Link

namespace {
struct LinkView {
    std::string title, url;
    View body(Context& context) const {
        // Copied out of the context, along with the URL, so that the button's action holds what it
        // needs after body has returned.
        auto open = context.environment().openURL;
        std::string target = url;
        Paint tint = ControlPalette::tint(context.environment());
        // The underline is present at all times and turns opaque on hover. Disabled dimming takes
        // precedence over pressed dimming.
        ButtonStyle style([tint](const ButtonConfiguration& c) {
            return c.label.foreground(tint)
                .overlay(Rectangle().fill(tint.opacity(c.isHovered ? 1 : 0)).frame({.height = 1}), Alignment::bottom())
                .opacity(!c.isEnabled ? 0.45 : c.isPressed ? 0.7 : 1);
        });
        return Button(Text(title), [open, target] {
                   // Without an opener in the environment a click does nothing; calling an empty
                   // std::function would throw.
                   if (open) open(target);
               })
            .buttonStyle(style)
            .cursor(PointerShape::pointingHand)
            .accessibilityLabel(title)
            .accessibilityAddTraits(AccessibilityTrait::link);
    }
};
} // namespace

View Link(std::string title, std::string url) { return View(LinkView{std::move(title), std::move(url)}); }

} // namespace orvane::platform::ui
