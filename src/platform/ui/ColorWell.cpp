/*
 * Shows a colour as a swatch button whose popover edits it by hue, saturation and brightness.
 * `Well` owns the open state and hands its binding to `ColorChooser`. There, drags and
 * accessibility actions go through one function that limits the values, remembers them as HSB and
 * writes the RGB result to the binding. The conversions at the end link the two forms; the way
 * back from RGB cannot recover the hue of a grey, which is why the HSB is remembered.
 */
#include "platform/ui/ColorWell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/detail/ControlPalette.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace orvane::platform::ui {

using detail::ControlPalette;

namespace {

// NaN fails the comparison and becomes 0.
double unitValue(double v) { return v > 0 ? std::min(v, 1.0) : 0; }

constexpr double squareWidth = 200;
constexpr double squareHeight = 140;
constexpr double stripHeight = 14;

// The chooser in the popover. It keeps hue, saturation and brightness of its own while open, so
// dragging to grey or black does not lose the hue the user chose.
struct ColorChooser {
    Binding<RGBA> selection;

    View body(Context& context) const {
        // Empty until the first pick, so the chooser starts from the bound colour. From then on
        // the remembered HSB is used in place of the binding's value.
        auto chosen = context.state<std::optional<HSB>>(std::nullopt);
        HSB current = chosen->value_or(HSB::fromRGB(selection.get()));
        Binding<RGBA> out = selection;
        // The single way to change the colour. Callers may pass values out of range: a drag past
        // an edge sticks to that edge. What it writes has alpha 1, as `rgb` carries no opacity
        // over.
        auto pick = [chosen, out](HSB hsb) {
            hsb.hue = unitValue(hsb.hue);
            hsb.saturation = unitValue(hsb.saturation);
            hsb.brightness = unitValue(hsb.brightness);
            chosen.set(hsb);
            out.set(hsb.rgb());
        };

        Color pure(HSB{current.hue, 1, 1}.rgb());
        View square = GeometryReader([current, pure, pick](const GeometryProxy& proxy) {
            Rect frame = proxy.frame;
            // The location is read in the same root coordinates as the frame, so the frame's
            // origin is subtracted. At 150 in a frame that starts at 50 and is 200 wide, the
            // saturation is 0.5. Brightness runs the other way, with 1 at the top.
            auto follow = [frame, current, pick](const DragValue& v) {
                HSB next = current;
                next.saturation = frame.width > 0 ? (v.location.x - frame.x) / frame.width : 0;
                next.brightness = frame.height > 0 ? 1 - (v.location.y - frame.y) / frame.height : 0;
                pick(next);
            };
            // Centre of the ring; the offset below takes off half its 12 points. Saturation 0.25
            // and brightness 0.75 in 200 by 140 put it at (50, 35).
            double x = current.saturation * proxy.size.width, y = (1 - current.brightness) * proxy.size.height;
            // White to the pure hue across, then clear to black downwards, gives the HSB colour at
            // every spot: the upper layer scales the lower one by the brightness. The ring ignores
            // hits so that it does not block the drag.
            return ZStack(Alignment::topLeading(), {
                                                       Rectangle().fill(LinearGradient{Gradient::evenly({Color::white(), pure}), UnitPoint::leading(), UnitPoint::trailing()}),
                                                       Rectangle().fill(LinearGradient{Gradient::evenly({Color::black().opacity(0), Color::black()}), UnitPoint::top(), UnitPoint::bottom()}),
                                                       Circle().stroke(Color::white(), 2).frame(12, 12).offset(x - 6, y - 6).allowsHitTesting(false),
                                                   })
                .contentShape(Rectangle())
                .gesture(DragGesture{.minimumDistance = 0, .onChanged = follow, .onEnded = follow});
        });
        square = square.frame(squareWidth, squareHeight)
                     .clipShape(RoundedRectangle(4))
                     .accessibilityElement()
                     .accessibilityLabel("Saturation and brightness")
                     .accessibilityAdjustableAction([current, pick](AccessibilityAdjustment a) {
                         HSB next = current;
                         // The same step as the 5 percent of the range below; `pick` stops it at
                         // both ends.
                         next.brightness += a == AccessibilityAdjustment::increment ? 0.05 : -0.05;
                         pick(next);
                     })
                     // In the words and numbers a screen reader says: a percentage, and the hue
                     // below in degrees round the colour wheel (a share of 0…1 is heard "0.35").
                     .accessibilityValue(std::to_string(std::lround(current.brightness * 100)) + " percent")
                     .accessibilityRange({current.brightness * 100, 0, 100, 5}, [current, pick](double percent) {
                         HSB next = current;
                         next.brightness = percent / 100;
                         pick(next);
                     });

        std::vector<Color> hues;
        // Seven stops 60 degrees apart, with red at both ends. Between two neighbours `rgb`
        // changes a single channel linearly, so an even gradient matches the hue at each position.
        for (int i = 0; i <= 6; ++i) hues.push_back(Color(HSB{i / 6.0, 1, 1}.rgb()));
        View strip = GeometryReader([current, pick, hues](const GeometryProxy& proxy) {
            Rect frame = proxy.frame;
            auto follow = [frame, current, pick](const DragValue& v) {
                HSB next = current;
                // The far end gives hue 1, which draws the same red as 0 but keeps the marker at
                // that end.
                next.hue = frame.width > 0 ? (v.location.x - frame.x) / frame.width : 0;
                pick(next);
            };
            // Centre of the marker, which is 8 wide and stands out 2 points above and below the
            // strip.
            double x = current.hue * proxy.size.width;
            return ZStack(Alignment::topLeading(), {
                                                       Capsule().fill(LinearGradient{Gradient::evenly(hues), UnitPoint::leading(), UnitPoint::trailing()}),
                                                       Capsule().stroke(Color::white(), 2).frame(8, proxy.size.height + 4).offset(x - 4, -2).allowsHitTesting(false),
                                                   })
                .contentShape(Rectangle())
                .gesture(DragGesture{.minimumDistance = 0, .onChanged = follow, .onEnded = follow});
        });
        strip = strip.frame(squareWidth, stripHeight)
                    .accessibilityElement()
                    .accessibilityLabel("Hue")
                    .accessibilityAdjustableAction([current, pick](AccessibilityAdjustment a) {
                        HSB next = current;
                        // Steps of 10 degrees that wrap round. Going down adds 35/36 instead of
                        // subtracting 1/36, because `fmod` keeps the sign of a negative value:
                        // from 0 it lands on 350 degrees.
                        next.hue = std::fmod(next.hue + (a == AccessibilityAdjustment::increment ? 1 : 35) / 36.0, 1.0);
                        pick(next);
                    })
                    .accessibilityValue(std::to_string(std::lround(current.hue * 360)) + " degrees")
                    .accessibilityRange({current.hue * 360, 0, 360, 10}, [current, pick](double degrees) {
                        HSB next = current;
                        next.hue = degrees / 360;
                        pick(next);
                    });
        return VStack(HorizontalAlignment::center, 12, {square, strip}).padding(12);
    }
};

struct Well {
    std::string title;
    Binding<RGBA> selection;

    View body(Context& context) const {
        auto open = context.state<bool>(false);
        Binding<RGBA> bound = selection;
        View face = ZStack({
                           RoundedRectangle(6).fill(ControlPalette::controlFill()),
                           RoundedRectangle(6).stroke(ControlPalette::controlBorder(), 1),
                           RoundedRectangle(3).fill(Color(selection.get())).padding(4),
                       })
                        .frame({.minWidth = 16, .idealWidth = 44, .maxWidth = infinity, .minHeight = 16, .idealHeight = 24, .maxHeight = infinity});
        View well = Button(face, [open] { open.set(!open.get()); })
                        .buttonStyle(ButtonStyle::plain())
                        .accessibilityLabel(title)
                        .popover(open.binding(), [bound] { return View(ColorChooser{bound}); });
        // The title is still the button's accessibility label when it is not shown.
        if (context.environment().labelsHidden) return well;
        return HStack(VerticalAlignment::center, 8, {Text(title), well});
    }
};

} // namespace

// Alpha is ignored. For a grey `delta` is 0 and the hue keeps its default; for black the
// saturation is 0 too, which avoids dividing by zero.
HSB HSB::fromRGB(const RGBA& color) {
    double r = unitValue(color.r), g = unitValue(color.g), b = unitValue(color.b);
    double high = std::max({r, g, b}), low = std::min({r, g, b});
    double delta = high - low;
    HSB hsb;
    hsb.brightness = high;
    hsb.saturation = high > 0 ? delta / high : 0;
    if (delta > 0) {
        double h = 0;
        // The highest channel picks the third of the wheel. (1, 0.5, 0) gives 0.5, or 30 degrees
        // after the division by 6; (1, 0, 0.5) gives -0.5, which the last step turns into 330
        // degrees.
        if (high == r) h = std::fmod((g - b) / delta, 6.0);
        else if (high == g) h = (b - r) / delta + 2;
        else h = (r - g) / delta + 4;
        h /= 6;
        hsb.hue = h < 0 ? h + 1 : h;
    }
    return hsb;
}

RGBA HSB::rgb() const {
    double h = unitValue(hue) * 6, s = unitValue(saturation), v = unitValue(brightness);
    // Hue 1 is the same red as 0 and is folded back, or it would fall in a seventh sector.
    if (h >= 6) h = 0;
    int sector = static_cast<int>(std::floor(h));
    double f = h - sector;
    // `p` is the lowest channel, `q` falls and `t` rises across the sector. Hue 0.25 at full
    // saturation and brightness is sector 1 with `f` 0.5, so `q` is 0.5 and the result (0.5, 1,
    // 0).
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
    }
}

View ColorWell(std::string title, Binding<RGBA> selection) { return View(Well{std::move(title), std::move(selection)}); }

} // namespace orvane::platform::ui
