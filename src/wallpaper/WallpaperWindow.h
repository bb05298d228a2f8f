#pragma once

// One desktop window of the wallpaper: made for one screen, covering its frame, at the bottom of
// the stack below any other program's desktop window (the desktop icons), on every desktop,
// click-through, never focused, without decorations. Its content view is a `WallpaperView`;
// the window controller detaches it before closing the window, so the scene is emptied first.

#include "platform/display/DisplayHost.h"
#include "platform/display/Screen.h"
#include "platform/display/Window.h"
#include "wallpaper/WallpaperView.h"

#include <memory>

namespace orvane {

class WallpaperWindow {
public:
    // A window covering `screen`, not yet shown.
    WallpaperWindow(platform::display::DisplayHost& display, const platform::display::Screen& screen);
    ~WallpaperWindow();
    WallpaperWindow(const WallpaperWindow&) = delete;
    WallpaperWindow& operator=(const WallpaperWindow&) = delete;

    platform::display::Window& window() { return *window_; }
    WallpaperView* contentView() const { return contentView_.get(); }
    // Replaces the content view; none detaches it (its scene is emptied).
    void setContentView(std::unique_ptr<WallpaperView> view);

    void setFrame(const platform::display::Rect& frame) { window_->setFrame(frame); }
    // Shows the window, kept at the bottom of the stack.
    void orderFront() { window_->show(); }
    void close();

private:
    std::shared_ptr<platform::display::Window> window_;
    std::unique_ptr<WallpaperView> contentView_;
};

} // namespace orvane
