#include "wallpaper/WallpaperView.h"

#include "platform/display/DisplayHost.h"
#include "session/FocusAppController.h"

namespace orvane {

using platform::scene::Size;

WallpaperView::WallpaperView(FocusAppController& controller, std::string displayIdentifier,
                             platform::display::Window& window, platform::display::DisplayHost& display,
                             platform::RunLoop& loop)
    : controller_(controller),
      displayIdentifier_(std::move(displayIdentifier)),
      window_(window),
      loop_(loop),
      holder_(loop),
      content_(std::make_shared<platform::scene::SceneContent>()),
      renderer_(loop, &display),
      shown_(makeSceneView()) {
    // The content draws whatever scene the renderer shows, also before its first frame.
    renderer_.onSceneChange = [content = content_](const platform::scene::ScenePtr& scene) { content->setScene(scene); };
    window_.setContent(content_);

    // The scene view, as a view tree would make it: sized and scaled to the window first, then
    // handed the scene, then its reactions on appearing.
    platform::display::Size size = window_.contentSize();
    renderer_.backingPropertiesChanged(windowScale());
    renderer_.setSizingMode(ForestSceneRendererView::SizingMode::matchesView);
    renderer_.setBounds(Size{size.width, size.height});
    renderer_.setPaused(!shown_.isActive);
    renderer_.setScene(holder_.scene);
    windowVisibilityChanged(window_.isVisible());
    shown_.didAppear(*holder_.scene);

    subscriptions_.push_back(controller_.objectWillChange.connect([this] { scheduleEvaluation(); }));
    subscriptions_.push_back(window_.visibilityChanged.connect([this](bool visible) { windowVisibilityChanged(visible); }));
    subscriptions_.push_back(window_.frameChanged.connect([this](const platform::display::Rect& frame) {
        renderer_.backingPropertiesChanged(windowScale());
        renderer_.setBounds(Size{frame.width, frame.height});
    }));
}

WallpaperView::~WallpaperView() {
    subscriptions_.clear();
    shown_.didDisappear(*holder_.scene);
    renderer_.setScene(nullptr);
    renderer_.moveToWindow(nullptr, std::nullopt);
    if (window_.content() == content_) window_.setContent(nullptr);
}

WallpaperRenderState WallpaperView::renderState() const {
    WallpaperRenderState state = controller_.wallpaperRenderState();
    state.canvasLayout = state.forcesStandardCanvasLayout
                             ? WallpaperCanvasLayout::standard()
                             : controller_.wallpaperSettings().get().canvasLayout(displayIdentifier_);
    return state;
}

SpriteKitWallpaperView WallpaperView::makeSceneView() const {
    SpriteKitWallpaperView view;
    view.renderState = renderState();
    view.releasesSceneOnDisappear = true;
    view.isActive = true;
    return view;
}

void WallpaperView::scheduleEvaluation() {
    if (evaluationScheduled_) return;
    evaluationScheduled_ = true;
    loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        evaluationScheduled_ = false;
        evaluate();
    });
}

void WallpaperView::evaluate() {
    SpriteKitWallpaperView next = makeSceneView();
    // Most of the controller's changes leave the wallpaper as it is. The shown view lives as long
    // as the wallpaper: kept, or assigned in place, it keeps its memory where it was instead of
    // being made again amid what another window allocates for a while (the dashboard).
    if (next.renderState == shown_.renderState && next.isActive == shown_.isActive &&
        next.selectedWorldObjectID == shown_.selectedWorldObjectID)
        return;
    SpriteKitWallpaperView previous = shown_;
    shown_ = next;
    shown_.didChange(*holder_.scene, previous);
}

void WallpaperView::windowVisibilityChanged(bool visible) {
    // Frames go to the window only while it is on screen.
    renderer_.moveToWindow(visible ? content_.get() : nullptr, windowScale());
}

std::optional<double> WallpaperView::windowScale() const {
    if (auto screen = window_.screen()) return screen->backingScale;
    return std::nullopt;
}

} // namespace orvane
