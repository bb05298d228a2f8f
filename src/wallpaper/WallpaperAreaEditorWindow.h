#pragma once

// A panel for defining a display's wallpaper area. Defining an area is announced but not
// offered yet: nothing makes one of these, so the controller's table of them stays empty and its
// two upkeep operations find nothing to do.

#include "platform/display/DisplayHost.h"
#include "platform/display/Screen.h"
#include "platform/display/Window.h"

#include <memory>

namespace orvane {

class WallpaperAreaEditorWindow {
public:
    // A panel over `screen` that may take the keyboard, not yet shown.
    WallpaperAreaEditorWindow(platform::display::DisplayHost& display, const platform::display::Screen& screen);
    ~WallpaperAreaEditorWindow();
    WallpaperAreaEditorWindow(const WallpaperAreaEditorWindow&) = delete;
    WallpaperAreaEditorWindow& operator=(const WallpaperAreaEditorWindow&) = delete;

    // Moves the panel over the frame and draws it again at once.
    void setFrame(const platform::display::Rect& frame);
    void close();

private:
    std::shared_ptr<platform::display::Window> window_;
};

} // namespace orvane
