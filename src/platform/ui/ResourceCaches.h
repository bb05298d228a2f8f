#pragma once

// What the view layer keeps between drawings so that the next one is quick: laid-out texts with
// the fonts they loaded and the glyphs those drew, decoded images and the pixels of symbols. A
// window that showed many of them (the dashboard's pages) fills these far beyond what the windows
// left open need; purging them when it closes gives that memory back, and whatever is drawn next
// lays out, decodes or draws again. Main thread only, never while drawing.

namespace orvane::platform::ui {

void purgeResourceCaches();

// Has GLib take the slices it hands out from malloc, which GLib does itself from 2.76 on. Before
// that, it keeps freed slices (Pango's layouts with their lines, items and glyph strings) in caches
// of its own and returns a page only once every slice on it is free, so purging the laid-out texts
// gave little of their memory back. GLib hands out slices from its own initializer on, so the
// setting is taken only before that: the executable holding main() runs this from its
// .preinit_array, which the dynamic loader calls before any library's initializer.
void takeGLibSlicesFromMalloc(int argc, char** argv, char** environment);

} // namespace orvane::platform::ui
