#pragma once

#include "platform/ui/View.h"
#include "ui/design/OrvaneAppearanceTheme.h"

namespace orvane {

// A small picture of a window in a theme's colours: a sidebar, a title bar and a content block for
// cream and dark, the two backgrounds side by side for the desktop's choice. Fixed colours, the
// same in every appearance; hidden from assistive technology.
struct ThemeSwatch {
    OrvaneAppearanceTheme theme = OrvaneAppearanceTheme::dark;

    platform::ui::View body() const;
};

} // namespace orvane
