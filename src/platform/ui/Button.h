#pragma once

#include "platform/ui/ButtonRole.h"
#include "platform/ui/ControlStyle.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane::platform::ui {

// What a button style draws from.
struct ButtonConfiguration {
    View label;
    bool isPressed = false;   // held down with the pointer inside
    bool isHovered = false;
    bool isEnabled = true;
    bool isFocused = false;   // holds the keyboard focus (draw a ring when `showsFocusRing`)
    bool showsFocusRing = false;
    ButtonRole role = ButtonRole::none;
    ControlSize controlSize = ControlSize::regular;
    std::optional<Paint> tint;  // the environment's `.tint(…)`: a prominent button fills with it
};

// Turns a button's label into what it shows. Keep the structure the same across states (change
// colours and opacities, not the nesting), so views inside the label keep their state.
class ButtonStyle {
public:
    explicit ButtonStyle(std::function<View(const ButtonConfiguration&)> makeBody) : makeBody_(std::move(makeBody)) {}
    View makeBody(const ButtonConfiguration& configuration) const;

    // A rounded, bordered push button (the default).
    static ButtonStyle automatic() { return bordered(); }
    static ButtonStyle bordered();
    // Filled with the tint, the label in white: the main action.
    static ButtonStyle borderedProminent();
    // The label in the tint, no frame.
    static ButtonStyle borderless();
    // The label as it is, dimmed while pressed.
    static ButtonStyle plain();
    // Tinted text, underlined while hovered.
    static ButtonStyle link();

private:
    std::function<View(const ButtonConfiguration&)> makeBody_;
};

// The focus ring of the standard styles around `body` (a rounded shape of `cornerRadius`), shown
// while the button holds the focus and rings are wanted: for program styles that keep the
// platform's focus effect. Present but clear otherwise, so the structure never changes.
View focusRing(const View& body, const ButtonConfiguration& configuration, double cornerRadius);

// A control that runs `action` when clicked (released over it), when Space is pressed while it
// holds the focus, through its keyboard shortcut, or through assistive technology. Disabled
// buttons do none of these. Styled by the environment's button style.
View Button(View label, std::function<void()> action, ButtonRole role = ButtonRole::none);
View Button(std::string title, std::function<void()> action, ButtonRole role = ButtonRole::none);
// A title with a symbol before it.
View Button(std::string title, std::string symbol, std::function<void()> action, ButtonRole role = ButtonRole::none);

// A title with a symbol before it (the face of buttons and menu items).
View Label(std::string title, std::string symbol);

} // namespace orvane::platform::ui
