/*
 * Draws the round duration dial with its tree and turns drags, arrow keys and accessibility
 * actions into minutes. A drag writes only to the view state, which feeds the dial and the preview
 * callback; the owner hears of a new length through onMinutesChange when the drag ends. Keys and
 * accessibility actions call onMinutesChange directly. The closures work on copies of the hero and
 * of the view state, since they run after the call that built them.
 */
#include "ui/timer/PlantingTimerHero.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFocusVisibility.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/PlantingTreePicker.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvane {

using namespace platform::ui;
using Scale = CircularDurationScale;

namespace {

constexpr double center = PlantingTimerHero::dialSize / 2;

// Gives an offset from the dial's centre. With y pointing down, angles run clockwise from the
// right: 90 is the bottom and 270 the top.
Point onCircle(double radius, double degrees) {
    double t = degrees * M_PI / 180;
    return {radius * std::cos(t), radius * std::sin(t)};
}

// The arc as a trimmed circle: a circle's outline starts at 0° and runs clockwise, so turning it
// by 120° lays the kept part over 120°…420°.
View arc(double diameter, double fraction, const Color& color, double lineWidth) {
    // A fraction of 1 fills the whole sweep of 300°, not the full circle; 0.5 covers 150° and ends
    // at 270°, the top of the dial.
    return Circle()
        .trim(0, fraction * Scale::trimFraction)
        .stroke(color, StrokeStyle{.lineWidth = lineWidth})
        .frame(diameter, diameter)
        .rotationEffect(Angle::degrees(Scale::startAngle));
}

} // namespace

const std::vector<TreeSpecies>& PlantingTimerHero::speciesList() const {
    // A list handed in by the owner takes precedence over the active theme's. The result is a
    // reference, so that list must outlive its use.
    return treeSpecies ? *treeSpecies : ForestTheme::active().treeSpecies;
}

const TreeSpecies* PlantingTimerHero::plantingSpecies() const {
    // The pointer leads into this hero's own state and is valid only as long as this hero is.
    if (state.value != FloatingTimerPresentation::HeroState::Case::planting || !state.species) return nullptr;
    return &*state.species;
}

// 0 also stands for no species being planted and for a species missing from the list, so it does
// not prove a match.
int PlantingTimerHero::plantingIndex() const {
    const TreeSpecies* planting = plantingSpecies();
    if (!planting) return 0;
    const auto& list = speciesList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == planting->id) return static_cast<int>(i);
    return 0;
}

// A running drag's preview wins over the owner's minutes. Those are clamped while still 64 bits
// wide, so a huge value cannot be cut off by the cast to int.
int PlantingTimerHero::shownMinutes(const ViewState& view) const {
    if (auto preview = view.interactionMinutes.get()) return *preview;
    return static_cast<int>(std::clamp<std::int64_t>(minutes, Scale::shortestMinutes, Scale::maximumMinutes));
}

// Steps from the minutes on show, so during a drag an arrow key starts from the preview.
void PlantingTimerHero::adjust(const ViewState& view, bool up) const {
    if (onMinutesChange) onMinutesChange(Scale::stepped(shownMinutes(view), up));
}

View PlantingTimerHero::ticks() const {
    std::vector<View> marks;
    const auto& highlighted = Scale::highlightedMinutes();
    for (int m = Scale::minimumMinutes; m <= Scale::maximumMinutes; m += Scale::stepMinutes) {
        bool strong = std::find(highlighted.begin(), highlighted.end(), m) != highlighted.end();
        double theta = Scale::angle(m);
        Point at = onCircle(77, theta);
        // The extra 90° points each upright mark at the centre: at the top, 270 + 90 is a full
        // turn and the mark stays upright. The offset follows the rotation, so it moves the mark
        // along the dial's own axes.
        marks.push_back(Rectangle()
                            .fill(strong ? OrvanePalette::textSecondary().opacity(0.7) : OrvanePalette::textTertiary().opacity(0.45))
                            .frame(1, strong ? 6 : 3)
                            .rotationEffect(Angle::degrees(theta + 90))
                            .offset(at.x, at.y));
    }
    return ZStack(ViewList(marks)).frame(dialSize, dialSize).accessibilityHidden();
}

View PlantingTimerHero::dial(const ViewState& view, Point origin, bool showsKeyboardFocus) const {
    const int shown = shownMinutes(view);
    const double p = Scale::fraction(shown);
    const std::optional<Animation> arcMotion = reducesMotion ? std::nullopt : std::optional(Animation::easeOut(0.16));
    const std::optional<Animation> handleMotion = reducesMotion ? std::nullopt : std::optional(Animation::easeOut(0.1));
    auto hero = *this;

    // Pointer locations arrive in window points; the dial works in its own square.
    auto apply = [view, origin](Point location) {
        double a = Scale::pointerAngle({location.x - origin.x, location.y - origin.y}, {center, center});
        auto drag = view.durationDragState.get();
        // The first event of a drag finds no state and starts one from the pressed angle; later
        // events update the stored one. The state is written back each time, so the next update
        // continues from it.
        CircularDurationDragState next = drag ? *drag : CircularDurationDragState::pressed(a);
        int value = drag ? next.update(a) : next.minutes();
        view.durationDragState.set(next);
        view.interactionMinutes.set(value);
    };
    // A minimum distance of 0 lets a plain click set the duration as well.
    DragGesture drag{
        .minimumDistance = 0,
        .onChanged =
            [view, apply](const DragValue& value) {
                view.durationIsFocused.set(true);
                apply(value.location);
            },
        .onEnded =
            [hero, view, apply](const DragValue& value) {
                // The release point is applied before the result is read, so the last movement
                // counts. The minutes are committed before the preview is cleared; the other way
                // round, the dial could fall back to the old length in between.
                apply(value.location);
                auto state = view.durationDragState.get();
                int committed = state ? state->minutes() : hero.shownMinutes(view);
                if (hero.onMinutesChange) hero.onMinutesChange(committed);
                view.interactionMinutes.set(std::nullopt);
                view.durationDragState.set(std::nullopt);
            },
    };

    // Later layers lie on top of earlier ones, so the order here is also the drawing order.
    std::vector<View> layers{
        View(TreeMiniatureBackdrop{{dialSize, 150}, true}),
        arc(156, 1, OrvanePalette::gridLine(), 3).accessibilityHidden(),
        ticks(),
        arc(156, p, accentColor, 4).animation(arcMotion, p).accessibilityHidden(),
    };
    const bool ringFocused = showsKeyboardFocus && view.durationIsFocused.get();
    // Keyboard focus outranks hovering: with both, the ring is moss and 2 points wide.
    if (ringFocused || view.durationIsHovered.get())
        layers.push_back(arc(164, 1, ringFocused ? OrvanePalette::moss() : OrvanePalette::textPrimary().opacity(0.28), ringFocused ? 2 : 1)
                             .allowsHitTesting(false)
                             .accessibilityHidden());
    // The nearly clear fill gives pointer and gesture a surface to land on without being seen. The
    // purely decorative ring and handle refuse hits, so they do not block it.
    layers.push_back(Shape::custom([](const Rect& r) { return DurationArcHitShape{}.path(r); })
                         .fill(Color::black().opacity(0.001))
                         .frame(dialSize, dialSize)
                         .modifier(OrvanePointingHandCursorModifier{view.durationIsHovered.binding()})
                         .gesture(drag)
                         .accessibilityHidden());
    // The controls among the layers keep who they are while the ring above comes and goes.
    if (!view.showsTreePicker.get()) layers.push_back(treeButton(view).id(ViewID("treeButton")));
    // The radius of 78 is half the arc's diameter of 156, which keeps the handle centred on the
    // line.
    Point handle = onCircle(78, Scale::angle(shown));
    layers.push_back(ZStack({Circle().fill(accentColor), Circle().stroke(OrvanePalette::textPrimary().opacity(0.7), 1)})
                         .frame(11, 11)
                         .offset(handle.x, handle.y)
                         .animation(handleMotion, shown)
                         .allowsHitTesting(false)
                         .accessibilityHidden());
    if (view.showsTreePicker.get() && plantingSpecies()) layers.push_back(treePicker(view).transition(Transition::opacity()).id(ViewID("treePicker")));

    return ZStack(ViewList(layers))
        .frame(dialSize, dialSize)
        .focusable()
        .focused(view.durationIsFocused.binding())
        .focusEffectDisabled()
        .onMoveCommand([hero, view](MoveDirection direction) {
            // Up and right lengthen the focus; down and left shorten it.
            hero.adjust(view, direction == MoveDirection::up || direction == MoveDirection::right);
        })
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityLabel("Focus duration")
        .accessibilityValue(platform::text::counted(shown, "minute", "minutes"))
        .accessibilityAdjustableAction([hero, view](AccessibilityAdjustment adjustment) {
            hero.adjust(view, adjustment == AccessibilityAdjustment::increment);
        })
        // Its range is the focus lengths it holds, every whole minute the settings hold, so that
        // the length it says is one of them (a focus of 1 minute stands at the arc's start). A
        // value set from outside is taken in whole minutes, as typed minutes are; the arrows and
        // adjust actions step on the grid.
        .accessibilityRange({double(shown), double(Scale::shortestMinutes), double(Scale::maximumMinutes), double(Scale::stepMinutes)},
                            [hero](double value) {
                                if (hero.onMinutesChange) hero.onMinutesChange(Scale::wholeMinutes(value));
                            });
}

View PlantingTimerHero::body(Context& context) const {
    // The values are matched to ViewState's fields by position. Swapping two of the same type
    // would still compile, so a new field needs its state at the same place here.
    ViewState view{
        context.state<std::optional<int>>(std::nullopt),
        context.state<std::optional<CircularDurationDragState>>(std::nullopt),
        context.state(false),
        context.state(0),
        context.state(false),
        context.state(false),
        context.state(false),
        context.state(false),
        context.state(false),
        context.state(false),
    };
    const bool focusShown = showsKeyboardFocus(context.environment());
    auto hero = *this;
    auto preview = onMinutesPreview;

    // The reader supplies the dial's position, which the drag needs to convert window points into
    // the dial's own.
    View square = GeometryReader([hero, view, focusShown](const GeometryProxy& proxy) {
                      return hero.dial(view, {proxy.frame.x, proxy.frame.y}, focusShown);
                  }).frame(dialSize, dialSize);
    return VStack(HorizontalAlignment::center, 0, {square, treeLabelButton(view, focusShown).padding(Edges::top, 4)})
        .frame({.maxWidth = infinity})
        .frame({.height = height, .alignment = Alignment::top()})
        .onChange(view.interactionMinutes.get(), [preview](const std::optional<int>&, const std::optional<int>& now) {
            // Also passes on the empty value when a drag ends, which tells the owner that the
            // preview is over.
            if (preview) preview(now);
        })
        .onChange(state, [view] {
            // A new species or a new hero state ends a drag and closes the picker, at once.
            withAnimation(std::nullopt, [&] {
                view.showsTreePicker.set(false);
                view.interactionMinutes.set(std::nullopt);
                view.durationDragState.set(std::nullopt);
            });
        });
}

} // namespace orvane
