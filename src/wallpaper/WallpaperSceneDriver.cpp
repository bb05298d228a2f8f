/*
 * Runs one display's forest scene without a view tree. A controller change posts an evaluation to
 * the run loop, which builds a new view value, compares it with the shown one and lets the view's
 * reactions pass the differences to the scene. Calling appear connects the renderer to its frame
 * target and hands the scene the shown state.
 */
#include "wallpaper/WallpaperSceneDriver.h"

#include "session/FocusAppController.h"

namespace orvane {

WallpaperSceneDriver::WallpaperSceneDriver(FocusAppController& controller, std::string displayIdentifier,
                                           const platform::display::DisplayHost* display, platform::RunLoop& loop)
    : controller_(controller),
      displayIdentifier_(std::move(displayIdentifier)),
      loop_(loop),
      holder_(loop),
      renderer_(loop, display),
      shown_(makeSceneView()) {
    changes_ = controller_.objectWillChange.connect([this] { scheduleEvaluation(); });
}

WallpaperSceneDriver::~WallpaperSceneDriver() {
    // The subscription ends first, so no change can post another evaluation during teardown. The
    // scene's content is then released while the holder still owns it, and the renderer lets go of
    // scene and target last.
    changes_.cancel();
    shown_.didDisappear(*holder_.scene);
    renderer_.setScene(nullptr);
    renderer_.moveToWindow(nullptr, std::nullopt);
}

void WallpaperSceneDriver::appear(platform::scene::Size bounds, std::optional<double> scale, platform::scene::FrameTarget* target) {
    renderer_.backingPropertiesChanged(scale);
    renderer_.setSizingMode(ForestSceneRendererView::SizingMode::matchesView);
    renderer_.setBounds(bounds);
    renderer_.setPaused(!shown_.isActive);
    renderer_.setScene(holder_.scene);
    renderer_.moveToWindow(target, scale);
    shown_.didAppear(*holder_.scene);
}

WallpaperRenderState WallpaperSceneDriver::renderState() const {
    WallpaperRenderState state = controller_.wallpaperRenderState();
    // The controller's state is common to the displays; the layout is looked up by this display's
    // identifier unless the state forces the standard one.
    state.canvasLayout = state.forcesStandardCanvasLayout
                             ? WallpaperCanvasLayout::standard()
                             : controller_.wallpaperSettings().get().canvasLayout(displayIdentifier_);
    return state;
}

SpriteKitWallpaperView WallpaperSceneDriver::makeSceneView() const {
    SpriteKitWallpaperView view;
    view.renderState = renderState();
    view.releasesSceneOnDisappear = true;
    view.isActive = true;
    return view;
}

void WallpaperSceneDriver::scheduleEvaluation() {
    // A burst of changes costs one evaluation: ten notifications before the loop runs the block
    // post it once.
    if (evaluationScheduled_) return;
    evaluationScheduled_ = true;
    loop_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // Cleared before evaluating, so a change raised during the evaluation posts a new one.
        evaluationScheduled_ = false;
        evaluate();
    });
}

void WallpaperSceneDriver::evaluate() {
    SpriteKitWallpaperView next = makeSceneView();
    // Most of the controller's changes leave the wallpaper as it is. The shown view lives as long
    // as the wallpaper: kept, or assigned in place, it keeps its memory where it was instead of
    // being made again amid what another window allocates for a while (the dashboard).
    if (next.renderState == shown_.renderState && next.isActive == shown_.isActive &&
        next.selectedWorldObjectID == shown_.selectedWorldObjectID)
        return;
    // Copied before the assignment because didChange and the callback both need the old values;
    // the callback runs once the scene is up to date.
    SpriteKitWallpaperView previous = shown_;
    shown_ = next;
    shown_.didChange(*holder_.scene, previous);
    if (onRenderStateChange) onRenderStateChange(previous.renderState, shown_.renderState);
}

} // namespace orvane
