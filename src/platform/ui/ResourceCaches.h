#pragma once

// What the view layer keeps between drawings so that the next one is quick: laid-out texts with
// the fonts they loaded, and decoded images. A window that showed many of them (the dashboard's
// pages) fills these far beyond what the windows left open need; purging them when it closes
// gives that memory back, and whatever is drawn next lays out or decodes again. Main thread only,
// never while drawing.

namespace orvane::platform::ui {

void purgeResourceCaches();

} // namespace orvane::platform::ui
