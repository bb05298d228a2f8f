#pragma once

// The pop-up choices of the start controls (routine, project, world element). The caller draws
// the row the user sees; pressing it opens a menu of entries under the row's lower-left corner,
// with check marks, colour dots and subtitles, and a choice runs its entry's action.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/TimerLaunchMenuEntry.h"

#include <string>
#include <vector>

namespace orvane {

// `label` is only drawn: clicks, keyboard focus and assistive technology belong to the pop-up
// button over it, which reads "<title>: <value>" ("Project: Thesis") with `value` as its value
// (what a screen reader here reads after the title) and shows `value` as its tooltip. The menu opens on a click, on Down, Up or Return while the button holds the focus
// (whatever modifiers are held) and through the show-menu action; its focus ring follows the
// window's keyboard-focus visibility. The menu is built from the entries of the latest update
// each time it opens, and a choice runs the entry at that position in the latest entries.
struct TimerLaunchMenu {
    std::string title;
    std::string value;
    std::vector<TimerLaunchMenuEntry> entries;
    platform::ui::View label;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
