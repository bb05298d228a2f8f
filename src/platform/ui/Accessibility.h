#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvane::platform::ui {

enum class AccessibilityTrait : std::uint32_t {
    button = 1u << 0,
    header = 1u << 1,
    selected = 1u << 2,
    image = 1u << 3,
    staticText = 1u << 4,
    link = 1u << 5,
    toggle = 1u << 6,
    summary = 1u << 7,
    updatesFrequently = 1u << 8,
    adjustable = 1u << 9,
    textField = 1u << 10,
    popUpButton = 1u << 11,
    modal = 1u << 12,
    tab = 1u << 13,  // one of the pages a navigation shows (the dashboard's sidebar)
    // The item the keyboard is on inside a control that keeps its own highlight (an open menu's
    // row): assistive technology follows it as it follows the focus.
    current = 1u << 14,
};

enum class AccessibilityAdjustment { increment, decrement };

// What assistive technology (and the test driver) can do with an element beside reading it.
struct AccessibilityActions {
    std::function<void()> activate;  // the default action (a press)
    std::function<void(AccessibilityAdjustment)> adjust;
    // Sets an adjustable element to a value of its range at once, as a screen reader's value
    // field does (already held within the range).
    std::function<void(double)> setValue;
};

// Where an adjustable element stands, for assistive technology that reads values as numbers.
struct AccessibilityRange {
    double value = 0;
    double lower = 0;
    double upper = 0;
    double step = 1;
    bool operator==(const AccessibilityRange&) const = default;
};

// How an element treats its children: `contain` keeps them as separate elements inside it,
// `combine` merges their texts into this one, `ignore` hides them behind this element.
enum class AccessibilityChildren { contain, combine, ignore };

// What assistive technology (and the test driver) reads from a node.
struct Accessibility {
    std::optional<std::string> label{};
    std::optional<std::string> value{};
    std::optional<std::string> hint{};
    std::optional<std::string> identifier{};
    std::uint32_t traits = 0;
    bool hidden = false;
    std::optional<AccessibilityChildren> children{};
    std::optional<AccessibilityRange> range{};
    // The keys that choose it from anywhere, as the program shows them ("Ctrl+Shift+N").
    std::optional<std::string> keyShortcut{};

    bool has(AccessibilityTrait t) const { return (traits & static_cast<std::uint32_t>(t)) != 0; }
    bool operator==(const Accessibility&) const = default;
};

} // namespace orvane::platform::ui
