#pragma once

namespace orvane {

// What a window that closed (or hid) leaves in the process's caches goes, and glibc's freed heap
// pages go back to the system: laid-out texts and their fonts, decoded images, the forest
// textures of previews. What stays open lays out or decodes again at its next drawing, and the
// wallpaper keeps the textures its scene holds. Call it while nothing draws, once the window's
// views are let go.
void releaseClosedWindowMemory();

} // namespace orvane
