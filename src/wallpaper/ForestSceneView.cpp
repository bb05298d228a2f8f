#include "wallpaper/ForestSceneView.h"

#include "platform/scene/FrameTarget.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DisplayScale.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace orvane {

namespace ui = platform::ui;
namespace scene = platform::scene;

namespace {

// What the view keeps across builds: its renderer view and the buffer the frames go to.
class SceneViewModel final : public scene::FrameTarget {
public:
    explicit SceneViewModel(platform::RunLoop& loop) : renderer(loop) {
        renderer.onDrawableSizeChange = [this](scene::Size size) { resizeBuffer(size); };
    }
    ~SceneViewModel() override {
        renderer.setScene(nullptr);
        renderer.moveToWindow(nullptr, std::nullopt);
        if (buffer_) cairo_surface_destroy(buffer_);
    }

    // Creation and every update alike. `scale` is the backing scale of the window the view is
    // built for.
    void configure(const ForestSceneView& view, double scale) {
        // The scene may be drawn (and its layers baked) before the view appears in its window:
        // at the window's scale, not at the renderer's guess, which would bake four times the
        // pixels a 1× window shows.
        if (!renderer.isInWindow()) renderer.backingPropertiesChanged(scale);
        renderer.setSizingMode(view.sizingMode);
        renderer.setPaused(view.isPaused);
        renderer.setScene(view.scene);
    }
    void appear(double scale) { renderer.moveToWindow(this, scale); }
    void disappear() {
        renderer.setScene(nullptr);
        renderer.moveToWindow(nullptr, std::nullopt);
    }

    void draw(ui::DrawContext& context, ui::Size size) {
        if (renderer.isInWindow() && std::abs(context.scale() - renderer.backingScale()) > 1e-9)
            renderer.backingPropertiesChanged(context.scale());
        if (!buffer_ || size.width <= 0 || size.height <= 0) return;
        cairo_t* cr = context.cairo();
        cairo_save(cr);
        cairo_scale(cr, size.width / cairo_image_surface_get_width(buffer_),
                    size.height / cairo_image_surface_get_height(buffer_));
        cairo_set_source_surface(cr, buffer_, 0, 0);
        cairo_paint_with_alpha(cr, context.alpha());
        cairo_restore(cr);
    }

    // A press at a window point inside the canvas's frame (window points, y down).
    void press(ui::Point location, const ui::Rect& frame) {
        renderer.mouseDown({location.x - frame.x, frame.height - (location.y - frame.y)});
    }

    // FrameTarget
    cairo_surface_t* nextFrame() override { return buffer_; }
    bool holdsLastFrame() const override { return buffer_ && !fresh_; }
    void present(const scene::Rect& changed, std::function<void()> presented) override {
        // The canvas still shows the frame before unless the buffer is new.
        bool whole = fresh_;
        fresh_ = false;
        if (whole) redraw->setNeedsDisplay();
        else if (!changed.isEmpty()) redraw->setNeedsDisplay(canvasArea(changed));
        presented();
    }

    // The canvas's size in points, as the renderer was last given it.
    ui::Size bounds;

    ForestSceneRendererView renderer;
    std::shared_ptr<ui::CanvasRedrawRequest> redraw = std::make_shared<ui::CanvasRedrawRequest>();
    bool pressed = false;

private:
    // The points of the canvas that show the given buffer pixels (top left, rows down), with a
    // point more on every side: the buffer is scaled to the canvas, and a point between two
    // pixels takes from both.
    ui::Rect canvasArea(const scene::Rect& pixels) const {
        ui::Rect whole(0, 0, bounds.width, bounds.height);
        if (!buffer_ || bounds.width <= 0 || bounds.height <= 0) return whole;
        double sx = bounds.width / cairo_image_surface_get_width(buffer_);
        double sy = bounds.height / cairo_image_surface_get_height(buffer_);
        double x0 = std::floor(pixels.minX() * sx) - 1, y0 = std::floor(pixels.minY() * sy) - 1;
        double x1 = std::ceil(pixels.maxX() * sx) + 1, y1 = std::ceil(pixels.maxY() * sy) + 1;
        return ui::Rect(x0, y0, x1 - x0, y1 - y0).intersection(whole);
    }

    void resizeBuffer(scene::Size size) {
        fresh_ = true;
        if (buffer_) cairo_surface_destroy(buffer_);
        buffer_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
        if (cairo_surface_status(buffer_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(buffer_);
            buffer_ = nullptr;
        }
    }

    cairo_surface_t* buffer_ = nullptr;
    bool fresh_ = true;  // no frame drawn into the buffer yet
};

// Made on the view's first build and kept for as long as it keeps its identity.
struct ModelSlot {
    mutable std::shared_ptr<SceneViewModel> model;
};

} // namespace

ui::View ForestSceneView::body(ui::Context& context) const {
    ui::State<ModelSlot> slot = context.state(ModelSlot{});
    // Frames are paced by a run loop; without one (no main loop yet) there is nothing to show.
    platform::RunLoop* loop = context.runLoop();
    if (!loop) return ui::View();
    if (!slot->model) slot->model = std::make_shared<SceneViewModel>(*loop);
    std::shared_ptr<SceneViewModel> model = slot->model;
    double scale = context.environment().get<ui::DisplayScaleKey>();
    model->configure(*this, scale);

    return ui::GeometryReader([model](const ui::GeometryProxy& proxy) {
               model->renderer.setBounds({proxy.size.width, proxy.size.height});
               model->bounds = proxy.size;
               ui::Rect frame = proxy.frame;
               ui::DragGesture click{
                   .minimumDistance = 0,
                   .onChanged =
                       [model, frame](const ui::DragValue& value) {
                           if (model->pressed) return;
                           model->pressed = true;
                           model->press(value.startLocation, frame);
                       },
                   .onEnded = [model](const ui::DragValue&) { model->pressed = false; },
               };
               // The canvas shows the model's buffer, which changes only by the frames it
               // presents, each asking for its own redraw: an update of the views around it
               // repaints none of it.
               return ui::Canvas([model](ui::DrawContext& draw, ui::Size size) { model->draw(draw, size); },
                                 model->redraw, reinterpret_cast<std::uintptr_t>(model.get()))
                   .gesture(click);
           })
        .onAppear([model, scale] { model->appear(scale); })
        .onDisappear([model] { model->disappear(); });
}

} // namespace orvane
