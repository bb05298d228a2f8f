#include "wallpaper/WallpaperWindow.h"

namespace orvane {

namespace display = platform::display;

WallpaperWindow::WallpaperWindow(display::DisplayHost& host, const display::Screen& screen) {
    display::WindowOptions options = display::WindowOptions::desktop(screen.frame);
    // The stored appearance theme decides the window's appearance once the design system's theme
    // is at hand; until then the wallpaper follows the system's.
    options.appearance = display::Appearance::system;
    window_ = host.createWindow(options);
}

WallpaperWindow::~WallpaperWindow() { close(); }

void WallpaperWindow::setContentView(std::unique_ptr<WallpaperView> view) {
    // The old view leaves first, so that two views never draw into the window.
    contentView_.reset();
    contentView_ = std::move(view);
}

void WallpaperWindow::close() {
    contentView_.reset();
    if (window_ && !window_->isClosed()) window_->close();
}

} // namespace orvane
