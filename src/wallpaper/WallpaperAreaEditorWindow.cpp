/*
 * Owns one host-created window laid over a screen's frame, moves it on request and closes it at
 * the latest on destruction.
 */
#include "wallpaper/WallpaperAreaEditorWindow.h"

namespace orvane {

namespace display = platform::display;

WallpaperAreaEditorWindow::WallpaperAreaEditorWindow(display::DisplayHost& host, const display::Screen& screen) {
    display::WindowOptions options = display::WindowOptions::panel({}, screen.frame.size());
    options.frame = screen.frame;
    window_ = host.createWindow(options);
}

WallpaperAreaEditorWindow::~WallpaperAreaEditorWindow() { close(); }

void WallpaperAreaEditorWindow::setFrame(const display::Rect& frame) {
    window_->setFrame(frame);
    window_->displayIfNeeded();
}

void WallpaperAreaEditorWindow::close() {
    // The destructor comes through here too, so a second close finds the window closed and does
    // nothing.
    if (window_ && !window_->isClosed()) window_->close();
}

} // namespace orvane
