/*
 * Supplies the default colours of controls as pairs, the first suited to a dark panel and the
 * second to a light one. The functions keep no state and build their colour at each call, so they
 * can be used in any order. Only the tint depends on the environment passed in.
 */
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Paint.h"

namespace orvane::platform::ui::detail {

// The colours of the standard controls, presentations and focus rings, for both appearances.
// Programs restyle controls through tints and styles; these are the neutral defaults.
struct ControlPalette {
    static Color accent() { return Color::dynamic(Color::hex("#3A8DFF"), Color::hex("#2F74E0")); }
    static Color onAccent() { return Color::white(); }
    static Color panel() { return Color::dynamic(Color::hex("#2B2B2B"), Color::hex("#F7F7F7")); }
    static Color panelBorder() { return Color::dynamic(Color::white(1, 0.14), Color::black().opacity(0.12)); }
    static Color controlFill() { return Color::dynamic(Color::white(1, 0.14), Color::white()); }
    // Pressing moves away from the resting fill in opposite directions: the white overlay rises
    // from 0.14 to 0.24, while plain white darkens to a light grey.
    static Color controlFillPressed() { return Color::dynamic(Color::white(1, 0.24), Color::hex("#E2E2E2")); }
    static Color controlBorder() { return Color::dynamic(Color::white(1, 0.1), Color::black().opacity(0.16)); }
    static Color fieldFill() { return Color::dynamic(Color::white(1, 0.06), Color::white()); }
    static Color separator() { return Color::dynamic(Color::white(1, 0.12), Color::black().opacity(0.1)); }
    static Color track() { return Color::dynamic(Color::white(1, 0.2), Color::black().opacity(0.12)); }
    static Color knob() { return Color::dynamic(Color::hex("#D9D9D9"), Color::white()); }
    static Color label() { return Color::primary(); }
    static Color secondaryLabel() { return Color::secondary(); }
    static Color tertiaryLabel() { return Color::dynamic(Color::white(1, 0.3), Color::black().opacity(0.28)); }
    static Color destructive() { return Color::dynamic(Color::hex("#FF5A4F"), Color::hex("#D92C20")); }
    // Repeats the two accent values at lower opacity instead of calling the accent, so a change to
    // the accent has to be made here as well.
    static Color selection() { return Color::dynamic(Color::hex("#3A8DFF").opacity(0.45), Color::hex("#2F74E0").opacity(0.28)); }
    static Color scrim() { return Color::black().opacity(0.28); }
    static Color shadow() { return Color::black().opacity(0.28); }

    // The environment's tint, else the accent.
    static Paint tint(const Environment& environment) { return environment.tint.value_or(Paint(accent())); }
};

} // namespace orvane::platform::ui::detail
