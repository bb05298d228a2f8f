#pragma once

#include <functional>
#include <string>

namespace orvane::platform::ui {

// What a button means beside its title: a destructive one is drawn in red, a cancel one answers
// Escape in alerts and dialogs.
enum class ButtonRole { none, cancel, destructive };

// A button of an alert or a confirmation dialog.
struct AlertButton {
    std::string title;
    ButtonRole role = ButtonRole::none;
    std::function<void()> action{};

    static AlertButton cancel(std::string title = "Cancel", std::function<void()> action = {}) {
        return {std::move(title), ButtonRole::cancel, std::move(action)};
    }
    static AlertButton destructive(std::string title, std::function<void()> action) {
        return {std::move(title), ButtonRole::destructive, std::move(action)};
    }
};

} // namespace orvane::platform::ui
