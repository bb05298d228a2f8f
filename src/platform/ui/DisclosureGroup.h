#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// A title that shows or hides the content under it. The title row is a button: a chevron
// (pointing trailing while closed, down while open) in the tint, then the title; a click, Space
// while it holds the focus, or assistive technology's press toggles `isExpanded`. The content
// follows below the row, leading, only while expanded. Reads to assistive technology as a button
// valued "expanded" or "collapsed".
View DisclosureGroup(std::string title, Binding<bool> isExpanded, View content);

} // namespace orvane::platform::ui
