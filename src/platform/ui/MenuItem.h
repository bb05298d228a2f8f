#pragma once

#include "platform/ui/ButtonRole.h"
#include "platform/ui/Color.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane::platform::ui {

// One row of a pop-up menu.
struct MenuItem {
    enum class Kind { action, separator, heading };
    Kind kind = Kind::action;
    std::string title;
    std::function<void()> action{};
    std::optional<std::string> subtitle{};  // a second, smaller line
    std::optional<Color> dot{};             // a small colour dot before the title
    std::optional<std::string> symbol{};    // a system symbol before the title
    std::optional<std::string> shortcut{};  // the keys that choose it, at the row's right ("Ctrl+Q")
    bool checked = false;                   // a check mark in the margin
    bool enabled = true;
    ButtonRole role = ButtonRole::none;     // destructive items are drawn in red

    static MenuItem button(std::string title, std::function<void()> action);
    static MenuItem separator();
    // A section heading: small, grey, never chosen.
    static MenuItem heading(std::string title);
    MenuItem checkmark(bool on = true) const;
    MenuItem withSubtitle(std::string subtitle) const;
    MenuItem withDot(Color color) const;
    MenuItem withSymbol(std::string symbol) const;
    // Empty: no shortcut.
    MenuItem withShortcut(std::string keys) const;
    MenuItem disabled(bool disabled = true) const;
    MenuItem destructive() const;
    // Chosen by click or key: an action item that is enabled and has an action.
    bool isChoosable() const { return kind == Kind::action && enabled && action != nullptr; }
};

} // namespace orvane::platform::ui
