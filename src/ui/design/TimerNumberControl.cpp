#include "ui/design/TimerNumberControl.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "ui/design/OrvanePalette.h"

#include <algorithm>
#include <limits>

namespace orvane {

using namespace platform::ui;

namespace {

// The platform's number controls count in `int`; the settings keep 64-bit numbers.
int narrowed(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

View TimerNumberControl::body() const {
    Binding<std::int64_t> bound = value;
    Range limits = range;
    Binding<int> number([bound] { return narrowed(bound.get()); }, [bound](int v) { bound.set(v); });
    Font digits = Font::named("Figtree-SemiBold", 14).monospacedDigit();

    // The title labels the field (and shows in it while it is empty, as a field's title does).
    // The field and its arrows are one control, as a spin button is: one Tab stop, whose Up and
    // Down step the number.
    int lowest = narrowed(limits.lower), highest = std::max(lowest, narrowed(limits.upper));
    View field = IntegerField(title, number)
                     .onKeyPreview([number, lowest, highest](const KeyEvent& e) {
                         auto mods = e.modifiers.withoutLocks();
                         int step = e.keysym == platform::display::keys::up ? 1 : e.keysym == platform::display::keys::down ? -1 : 0;
                         if (!step || mods.has(Modifier::control) || mods.has(Modifier::alt) || mods.has(Modifier::super) || mods.has(Modifier::shift))
                             return false;
                         // At a bound the arrows write nothing, as the stepper's do.
                         int next = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{number.get()} + step, lowest, highest));
                         if (next != number.get()) number.set(next);
                         return true;
                     })
                     .textFieldStyle(TextFieldStyle::plain)
                     .multilineTextAlignment(TextAlignment::trailing)
                     .font(digits)
                     .frame({.width = 34});
    View box = HStack(VerticalAlignment::center, 4, {
                                                        field,
                                                        Text(suffix).font(Font::named("Figtree-Regular", 12).monospacedDigit()).foreground(OrvanePalette::textSecondary()),
                                                    })
                   .padding(Edges::horizontal, 10)
                   .frame({.height = 34})
                   .background(RoundedRectangle(9).fill(OrvanePalette::fieldFill()))
                   .overlay(RoundedRectangle(9).stroke(OrvanePalette::controlBorder(), 1));
    View stepper = Stepper(title, number, narrowed(limits.lower), narrowed(limits.upper)).labelsHidden().fixedSize().focusable(false);

    return HStack(VerticalAlignment::center, 6, {box, stepper})
        .font(Font::named("Figtree-Regular", 13).monospacedDigit())
        .onChange(bound.get(), [bound, limits] { bound.set(std::clamp(bound.get(), limits.lower, std::max(limits.lower, limits.upper))); });
}

} // namespace orvane
