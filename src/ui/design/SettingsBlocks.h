#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

// The pieces every settings page is built from. All only lay out what they are given.

// A titled group: the title in small capitals (Figtree SemiBold 12, tracking 1.4, a header for
// assistive technology) with an optional explanation under it, which wraps and shows whenever
// it is given, even empty; an optional accessory on the right; the content below. Full width.
struct SettingsSection {
    std::string title;
    std::optional<std::string> detail{};
    platform::ui::View accessory{};
    platform::ui::ViewList content{};

    platform::ui::View body() const;

    // Every row's insets (14 top and bottom, 16 at the sides), full width, with a hairline along
    // its top edge. A card hides the hairline of its first row.
    static platform::ui::View rowChrome(const platform::ui::View& row);
};

// Rows stacked without gaps on a rounded `surface` card with a `border` outline.
struct SettingsCard {
    platform::ui::ViewList content{};

    platform::ui::View body() const;
};

// A title with an optional detail (shown only when not empty; it wraps, never truncates) on the
// left, taking the room that is left; the control on the right at its ideal size, in Figtree
// Medium 13; then the row chrome.
struct SettingsRow {
    std::string title;
    std::optional<std::string> detail{};
    platform::ui::View control{};

    platform::ui::View body() const;
};

// The face of a pop-up menu button: an optional leading view, the title on one line (truncated
// when it must), a chevron; 34 points high on `fieldFill` with a `controlBorder` outline, and
// clickable all over.
struct SettingsMenuLabel {
    std::string title;
    std::optional<platform::ui::View> leading{};

    platform::ui::View body() const;
};

// A settings row's on/off control: a switch in the accent colour, its title kept for assistive
// technology but not shown (the row shows it).
platform::ui::View settingsSwitch(const std::string& title, platform::ui::Binding<bool> isOn);

} // namespace orvane
