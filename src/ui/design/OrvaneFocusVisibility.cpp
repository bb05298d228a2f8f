/*
 * Turns window events into a flag for keyboard focus and hands it to the views below. An event
 * goes to the report overload for its type: a definite answer overwrites the modifier's state, an
 * empty one leaves it alone. The next run of the body publishes the new value and matches the
 * platform's focus rings to it.
 */
#include "ui/design/OrvaneFocusVisibility.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvane {

using namespace platform::ui;
namespace display = platform::display;

namespace {

// Shift-Tab arrives as ISO_Left_Tab.
constexpr std::uint32_t isoLeftTab = 0xfe20;
constexpr std::array<std::uint32_t, 9> navigationKeys{
    display::keys::tab, isoLeftTab, display::keys::left, display::keys::right, display::keys::down,
    display::keys::up, display::keys::space, display::keys::returnKey, display::keys::keypadEnter,
};

std::optional<bool> report(const display::KeyEvent& key) {
    if (key.kind != display::KeyEvent::Kind::press) return std::nullopt;
    auto held = key.modifiers;
    // Shift is not tested, so Shift-Tab still counts as navigation, while Control-Tab leaves the
    // flag as it was.
    if (held.has(display::Modifier::control) || held.has(display::Modifier::alt) || held.has(display::Modifier::super)) return std::nullopt;
    if (std::find(navigationKeys.begin(), navigationKeys.end(), key.keysym) == navigationKeys.end()) return std::nullopt;
    return true;
}

std::optional<bool> report(const display::PointerEvent& pointer) {
    if (pointer.kind == display::PointerEvent::Kind::press && pointer.button != display::PointerButton::none) return false;
    return std::nullopt;
}

} // namespace

bool showsKeyboardFocus(const Environment& environment) { return environment.get<OrvaneKeyboardFocusKey>(); }

std::optional<bool> keyboardFocusReport(const WindowEvent& event) {
    // The lambda is instantiated for every alternative of WindowEvent, so an added event type
    // needs a matching report overload.
    return std::visit([](const auto& e) { return report(e); }, event);
}

View OrvaneFocusVisibilityModifier::body(Context& context, const View& content) const {
    auto shows = context.state<bool>(false);
    return content.environment<OrvaneKeyboardFocusKey>(*shows)
        .focusEffectDisabled(!*shows)
        .onWindowEvent([shows](const WindowEvent& event) {
            if (auto visible = keyboardFocusReport(event)) shows.set(*visible);
        });
}

} // namespace orvane
