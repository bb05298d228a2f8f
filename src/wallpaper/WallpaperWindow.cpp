#include "wallpaper/WallpaperWindow.h"

#include "model/settings/OrvaneAppearanceTheme.h"

namespace orvane {

namespace display = platform::display;

WallpaperWindow::WallpaperWindow(display::DisplayHost& host, const display::Screen& screen) {
    display::WindowOptions options = display::WindowOptions::desktop(screen.frame);
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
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
