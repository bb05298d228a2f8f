#include "app/AppDelegate.h"

namespace orvane {

std::function<void()> AppDelegate::onTogglePibbet() {
    return [] {};
}

std::function<void()> AppDelegate::onDefineWallpaperArea() {
    return [] {};
}

} // namespace orvane
