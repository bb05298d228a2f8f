#include "platform/ui/ViewContent.h"

#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/WindowPresentationHost.h"
#include "platform/ui/detail/NativeViewPlacements.h"

#include "platform/display/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::platform::ui {

namespace {

Environment inAppearance(Environment environment, ColorScheme scheme) {
    environment.colorScheme = scheme;
    return environment;
}

int pixels(double points, double scale) { return std::max(1, static_cast<int>(std::ceil(points * scale))); }

// Where two images of one size differ, as bands of changed rows (each as wide as its changes),
// in points.
std::vector<display::Rect> differences(cairo_surface_t* before, cairo_surface_t* after, double scale) {
    int width = cairo_image_surface_get_width(after), height = cairo_image_surface_get_height(after);
    int stride = cairo_image_surface_get_stride(after);
    const unsigned char* a = cairo_image_surface_get_data(before);
    const unsigned char* b = cairo_image_surface_get_data(after);
    std::vector<display::Rect> areas;
    int top = -1, left = width, right = -1;
    auto close = [&](int bottom) {
        if (top < 0) return;
        double x0 = std::floor(left / scale), y0 = std::floor(top / scale);
        areas.push_back({x0, y0, std::ceil((right + 1) / scale) - x0, std::ceil(bottom / scale) - y0});
        top = -1, left = width, right = -1;
    };
    for (int y = 0; y < height; ++y) {
        auto* ra = reinterpret_cast<const std::uint32_t*>(a + static_cast<std::size_t>(y) * stride);
        auto* rb = reinterpret_cast<const std::uint32_t*>(b + static_cast<std::size_t>(y) * stride);
        if (std::memcmp(ra, rb, static_cast<std::size_t>(width) * 4) == 0) {
            close(y);
            continue;
        }
        int first = 0, last = width - 1;
        while (ra[first] == rb[first]) ++first;
        while (ra[last] == rb[last]) --last;
        if (top < 0) top = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    close(height);
    return areas;
}

} // namespace

ViewContent::ViewContent(View root, Environment environment)
    : ViewContent(std::make_shared<ViewGraph>(std::move(root), inAppearance(std::move(environment), ApplicationAppearance::shared().colorScheme()))) {
    appearance_ = ApplicationAppearance::shared().changed.connect([this](ColorScheme scheme) {
        graph_->setEnvironment(inAppearance(graph_->environment(), scheme));
    });
}

ViewContent::ViewContent(std::shared_ptr<ViewGraph> graph)
    : graph_(std::move(graph)), nativeViews_(std::make_unique<detail::NativeViewPlacements>(&graph_->state())) {
    // Views name the program's own faces; without them a window falls back to the desktop's.
    FontLibrary::shared().registerBundledFonts();
    graph_->onNeedsUpdate = [this] {
        stale_ = true;
        setNeedsUpdate();
    };
    // A canvas drew something new on its own (frames rendered elsewhere): the next pass draws its
    // area again, without building the tree, and the window shows only the pixels that differ.
    graph_->onNeedsDisplay = [this](const display::Rect& area) {
        canvasAreas_.push_back(area);
        setNeedsUpdate();
    };
}

ViewContent::~ViewContent() {
    if (presenter_) graph_->setPresentationHost(nullptr);
    graph_->onNeedsUpdate = nullptr;
    graph_->onNeedsDisplay = nullptr;
    graph_->setClipboard(nullptr);
    if (image_) cairo_surface_destroy(image_);
}

void ViewContent::prepareForDisplay() {
    if (!host()) return;
    for (const auto& area : redraw(imageScale_)) setNeedsDisplay(area);
}

std::vector<display::Rect> ViewContent::redraw(double scale) {
    Size size = host()->contentSize();
    graph_->setSize(size);
    int width = pixels(size.width, scale), height = pixels(size.height, scale);
    bool sameImage = image_ && imageScale_ == scale && cairo_image_surface_get_width(image_) == width && cairo_image_surface_get_height(image_) == height;
    if (sameImage && !stale_ && !graph_->needsUpdate()) return redrawCanvases(scale);
    canvasAreas_.clear();
    // Changes made while it updates ask for another turn.
    stale_ = false;
    graph_->update();
    nativeViews_->sync(graph_->root(), graph_->origin(), dynamic_cast<display::Window*>(host()));
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(fresh);
    cairo_scale(cr, scale, scale);
    graph_->render(cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(fresh);
    std::vector<display::Rect> changed = sameImage ? differences(image_, fresh, scale) : std::vector<display::Rect>{{0, 0, size.width, size.height}};
    if (image_) cairo_surface_destroy(image_);
    image_ = fresh;
    imageScale_ = scale;
    return changed;
}

std::vector<display::Rect> ViewContent::redrawCanvases(double scale) {
    if (canvasAreas_.empty()) return {};
    auto areas = std::move(canvasAreas_);
    canvasAreas_.clear();
    int width = cairo_image_surface_get_width(image_), height = cairo_image_surface_get_height(image_);
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(fresh);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale, scale);
    for (const auto& area : areas) {
        // Whole device pixels, so that nothing is blended twice at the area's edges.
        display::Rect snapped{std::floor(area.x * scale) / scale, std::floor(area.y * scale) / scale,
                              (std::ceil(area.maxX() * scale) - std::floor(area.x * scale)) / scale,
                              (std::ceil(area.maxY() * scale) - std::floor(area.y * scale)) / scale};
        cairo_save(cr);
        cairo_rectangle(cr, snapped.x, snapped.y, snapped.width, snapped.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        graph_->render(cr, scale, snapped);
    }
    cairo_destroy(cr);
    cairo_surface_flush(fresh);
    std::vector<display::Rect> changed = differences(image_, fresh, scale);
    cairo_surface_destroy(image_);
    image_ = fresh;
    return changed;
}

void ViewContent::presentInWindows(display::DisplayHost& display, display::Window& window) {
    auto presenter = std::make_unique<WindowPresentationHost>(display, window);
    graph_->setPresentationHost(presenter.get());
    presenter_ = std::move(presenter);
}

void ViewContent::draw(cairo_t* cr, const display::Rect& dirty, double scale) {
    if (!host()) return;
    // What changed outside this pass is drawn in the next one.
    for (const auto& area : redraw(scale))
        if (!(area.intersection(dirty) == area)) setNeedsDisplay(area);
    cairo_save(cr);
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

void ViewContent::hostChanged() {
    if (!host()) nativeViews_->releaseAll();
    // The clipboard is looked up on each use: the window may outlive its display host.
    if (host()) graph_->setClipboard([this] { return host() ? host()->clipboard() : nullptr; });
    else graph_->setClipboard(nullptr);
}

std::optional<display::Size> ViewContent::preferredSize() const { return graph_->sizeThatFits(ProposedSize()); }

void ViewContent::sizeChanged(Size size) { graph_->setSize(size); }

void ViewContent::pointerEvent(const display::PointerEvent& event) { graph_->pointerEvent(event); }

void ViewContent::scrollEvent(const display::ScrollEvent& event) { graph_->scrollEvent(event); }

bool ViewContent::keyEvent(const display::KeyEvent& event) { return graph_->keyEvent(event); }

void ViewContent::focusChanged(bool focused) { graph_->setWindowFocused(focused); }

} // namespace orvane::platform::ui
