/*
 * Ties a window to the forest of its display: the driver's renderer passes its scene on to the
 * content, the content is set on the window, and from then on the window's signals steer the
 * renderer. Hiding the window takes the drawing target away, showing it gives the target back, and
 * a new frame updates scale and bounds.
 */
#include "wallpaper/WallpaperView.h"

#include "platform/display/DisplayHost.h"

namespace orvane {

using platform::scene::Size;

WallpaperView::WallpaperView(FocusAppController& controller, std::string displayIdentifier,
                             platform::display::Window& window, platform::display::DisplayHost& display,
                             platform::RunLoop& loop)
    : window_(window),
      content_(std::make_shared<platform::scene::SceneContent>()),
      driver_(std::make_unique<WallpaperSceneDriver>(controller, std::move(displayIdentifier), &display, loop)) {
    // The content draws whatever scene the renderer shows, also before its first frame.
    driver_->rendererView().onSceneChange = [content = content_](const platform::scene::ScenePtr& scene) { content->setScene(scene); };
    window_.setContent(content_);

    platform::display::Size size = window_.contentSize();
    driver_->appear(Size{size.width, size.height}, windowScale(), window_.isVisible() ? content_.get() : nullptr);

    subscriptions_.push_back(window_.visibilityChanged.connect([this](bool visible) { windowVisibilityChanged(visible); }));
    subscriptions_.push_back(window_.frameChanged.connect([this](const platform::display::Rect& frame) {
        driver_->rendererView().backingPropertiesChanged(windowScale());
        driver_->rendererView().setBounds(Size{frame.width, frame.height});
    }));
}

WallpaperView::~WallpaperView() {
    // The signals are cut off first because their handlers use the driver. A content that
    // something else has put into the window since then stays there.
    subscriptions_.clear();
    driver_.reset();
    if (window_.content() == content_) window_.setContent(nullptr);
}

void WallpaperView::windowVisibilityChanged(bool visible) {
    // Frames go to the window only while it is on screen.
    driver_->rendererView().moveToWindow(visible ? content_.get() : nullptr, windowScale());
}

std::optional<double> WallpaperView::windowScale() const {
    if (auto screen = window_.screen()) return screen->backingScale;
    return std::nullopt;
}

} // namespace orvane
