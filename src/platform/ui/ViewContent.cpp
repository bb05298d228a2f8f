#include "platform/ui/ViewContent.h"

#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/ApplicationEnvironment.h"
#include "platform/ui/CursorStack.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/HostWindow.h"
#include "platform/ui/WindowPresentationHost.h"
#include "platform/ui/detail/NativeViewPlacements.h"

#include "platform/display/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace orvane::platform::ui {

namespace {

Environment inAppearance(Environment environment, ColorScheme scheme) {
    environment.colorScheme = scheme;
    return environment;
}

int pixels(double points, double scale) { return std::max(1, static_cast<int>(std::ceil(points * scale))); }

// The area on whole device pixels, in points, within the image.
display::Rect onPixels(const display::Rect& area, double scale, int width, int height) {
    double x0 = std::max(0.0, std::floor(area.x * scale)), y0 = std::max(0.0, std::floor(area.y * scale));
    double x1 = std::min<double>(width, std::ceil(area.maxX() * scale)), y1 = std::min<double>(height, std::ceil(area.maxY() * scale));
    if (!(x1 > x0) || !(y1 > y0)) return {};
    return {x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale};
}

// Each row of the pixels of an area (on whole device pixels) of an image, top to bottom.
template <class Row> void eachRow(cairo_surface_t* image, const display::Rect& area, double scale, Row row) {
    cairo_surface_flush(image);
    int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int x0 = static_cast<int>(std::lround(area.x * scale)), y0 = static_cast<int>(std::lround(area.y * scale));
    int x1 = static_cast<int>(std::lround(area.maxX() * scale)), y1 = static_cast<int>(std::lround(area.maxY() * scale));
    for (int y = y0; y < y1; ++y)
        row(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + x0, static_cast<std::size_t>(x1 - x0));
}

// Room for `count` pixels in `buffer`, whose contents need not be kept.
std::uint32_t* scratch(std::unique_ptr<std::uint32_t[]>& buffer, std::size_t& capacity, std::size_t count) {
    if (count > capacity) {
        buffer.reset(new std::uint32_t[count]);   // left unset: it is written before it is read
        capacity = count;
    }
    return buffer.get();
}

// Copies the pixels of an area into `pixels`, row after row.
void copyPixels(cairo_surface_t* image, const display::Rect& area, double scale, std::uint32_t* pixels) {
    eachRow(image, area, scale, [&](const std::uint32_t* row, std::size_t n) {
        std::memcpy(pixels, row, n * sizeof *row);
        pixels += n;
    });
}

// The number of pixels of an area on whole device pixels.
std::size_t pixelCount(const display::Rect& area, double scale) {
    auto columns = std::lround(area.maxX() * scale) - std::lround(area.x * scale), rows = std::lround(area.maxY() * scale) - std::lround(area.y * scale);
    return static_cast<std::size_t>(std::max(0L, columns) * std::max(0L, rows));
}

// How an area's pixels compare with what they were: the same, changed, and whether any of them
// crossed half opacity (the top bit of its alpha, which is the pixel's top bit) either way.
struct Comparison {
    bool same = true;
    bool crossesHalfOpacity = false;
};

Comparison comparePixels(cairo_surface_t* image, const display::Rect& area, double scale, const std::uint32_t* before) {
    Comparison comparison;
    eachRow(image, area, scale, [&](const std::uint32_t* row, std::size_t n) {
        const std::uint32_t* was = before;
        before += n;
        if (std::memcmp(row, was, n * sizeof *row) == 0) return;
        comparison.same = false;
        if (comparison.crossesHalfOpacity) return;
        // The bits that changed anywhere in the row, two pixels a word.
        std::uint64_t flipped = 0;
        std::size_t i = 0;
        for (; i + 2 <= n; i += 2) {
            std::uint64_t pair, pairBefore;
            std::memcpy(&pair, row + i, sizeof pair);
            std::memcpy(&pairBefore, was + i, sizeof pairBefore);
            flipped |= pair ^ pairBefore;
        }
        if (i < n) flipped |= row[i] ^ was[i];
        comparison.crossesHalfOpacity = ((flipped | flipped >> 32) & 0x80000000u) != 0;
    });
    return comparison;
}

} // namespace

ViewContent::ViewContent(View root, Environment environment)
    : ViewContent(std::make_shared<ViewGraph>(std::move(root),
                                              inAppearance(ApplicationEnvironment::shared().applied(environment, environment),
                                                           ApplicationAppearance::shared().colorScheme()))) {
    own_ = std::move(environment);
    appearance_ = ApplicationAppearance::shared().changed.connect([this](ColorScheme scheme) {
        graph_->setEnvironment(inAppearance(graph_->environment(), scheme));
        appearanceChanged();
    });
    program_ = ApplicationEnvironment::shared().changed.connect(
        [this] { graph_->setEnvironment(ApplicationEnvironment::shared().applied(graph_->environment(), own_)); });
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
    // area again over the kept image, without building the tree.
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
    for (const auto& area : redraw(host()->contentScale())) setNeedsDisplay(area);
}

std::vector<display::Rect> ViewContent::redraw(double scale) {
    // Views that choose their images' resolution read the scale the window draws at.
    if (!own_.has<DisplayScaleKey>() && graph_->environment().get<DisplayScaleKey>() != scale) {
        Environment environment = graph_->environment();
        environment.set<DisplayScaleKey>(scale);
        graph_->setEnvironment(std::move(environment));
    }
    Size size = host()->contentSize();
    graph_->setSize(size);
    int width = pixels(size.width, scale), height = pixels(size.height, scale);
    bool sameImage = image_ && imageScale_ == scale && cairo_image_surface_get_width(image_) == width && cairo_image_surface_get_height(image_) == height;
    auto canvases = std::move(canvasAreas_);
    canvasAreas_.clear();
    if (sameImage && !stale_ && !graph_->needsUpdate()) {
        // Only canvases asked, and their areas are drawn here: the next update need not draw
        // them again (nor give up on damage that many small requests would add up to).
        graph_->takeDamage();
        return redrawAreas(canvases, scale);
    }
    // Changes made while it updates ask for another turn.
    stale_ = false;
    graph_->update();
    nativeViews_->sync(graph_->root(), graph_->origin(), dynamic_cast<display::Window*>(host()));
    auto damage = graph_->takeDamage();
    if (sameImage && damage) {
        // A canvas's request is in the graph's damage too, unless a pass took it since: each
        // area is drawn once.
        for (const auto& area : canvases)
            if (std::none_of(damage->begin(), damage->end(), [&](const display::Rect& r) { return r.intersection(area) == area; }))
                damage->push_back(area);
        return redrawAreas(*damage, scale);
    }
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(fresh);
    cairo_scale(cr, scale, scale);
    graph_->render(cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(fresh);
    if (image_) cairo_surface_destroy(image_);
    image_ = fresh;
    imageScale_ = scale;
    outlineChanged_ = true;
    return {{0, 0, size.width, size.height}};
}

std::vector<display::Rect> ViewContent::redrawAreas(const std::vector<display::Rect>& areas, double scale) {
    if (areas.empty()) return {};
    int width = cairo_image_surface_get_width(image_), height = cairo_image_surface_get_height(image_);
    // Only what changed is drawn again, in the image the window keeps painting from.
    std::vector<display::Rect> changed;
    cairo_t* cr = cairo_create(image_);
    cairo_scale(cr, scale, scale);
    for (const auto& area : areas) {
        display::Rect drawn = onPixels(area, scale, width, height);
        if (drawn.isEmpty()) continue;
        // A node that cannot tell whether its drawing changed (a canvas drawn by code, a control)
        // is drawn again at every update; the window is told only where the pixels moved.
        std::uint32_t* before = scratch(before_, beforeCapacity_, pixelCount(drawn, scale));
        copyPixels(image_, drawn, scale, before);
        cairo_save(cr);
        cairo_rectangle(cr, drawn.x, drawn.y, drawn.width, drawn.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        graph_->render(cr, scale, drawn);
        cairo_surface_flush(image_);
        Comparison comparison = comparePixels(image_, drawn, scale, before);
        if (!comparison.same) changed.push_back(drawn);
        outlineChanged_ = outlineChanged_ || comparison.crossesHalfOpacity;
    }
    // The copy of small areas is kept for the next pass; that of a large one gives its memory back.
    if (beforeCapacity_ > keptComparePixels) {
        before_.reset();
        beforeCapacity_ = 0;
    }
    cairo_destroy(cr);
    cairo_surface_flush(image_);
    return changed;
}

void ViewContent::presentInWindows(display::DisplayHost& display, display::Window& window) {
    auto presenter = std::make_unique<WindowPresentationHost>(display, window);
    graph_->setPresentationHost(presenter.get());
    presenter_ = std::move(presenter);
    windowVisibility_ = window.visibilityChanged.connect([this](bool visible) {
        if (!visible) graph_->windowHidden();
    });
}

void ViewContent::draw(cairo_t* cr, const display::Rect& dirty, double scale) {
    if (!host()) return;
    // What changed outside this pass is drawn in the next one.
    for (const auto& area : redraw(scale))
        if (!(area.intersection(dirty) == area)) {
            setNeedsDisplay(area);
            outlineChangeDeferred_ = outlineChangeDeferred_ || outlineChanged_;
        }
    cairo_save(cr);
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_set_source_surface(cr, image_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

bool ViewContent::takeOutlineChange() {
    return std::exchange(outlineChanged_, std::exchange(outlineChangeDeferred_, false));
}

void ViewContent::hostChanged() {
    if (!host()) nativeViews_->releaseAll();
    // Closed, the window takes the windows of its presentations with it.
    if (!host() && presenter_) graph_->windowHidden();
    // The clipboard is looked up on each use: the window may outlive its display host.
    if (host()) graph_->setClipboard([this] { return host() ? host()->clipboard() : nullptr; });
    else graph_->setClipboard(nullptr);
    // The shape on top of the program's cursor stack shows over every window of views: the one
    // under the pointer is the one whose views pushed it.
    pointerShape_.cancel();
    hidden_.cancel();
    // Views that ask for a chooser to belong to their window read which one it is.
    auto* window = dynamic_cast<display::Window*>(host());
    if (!own_.has<HostWindowKey>()) {
        std::uint64_t shown = window ? window->nativeID() : 0;
        if (graph_->environment().get<HostWindowKey>() != shown) {
            Environment environment = graph_->environment();
            environment.set<HostWindowKey>(shown);
            graph_->setEnvironment(std::move(environment));
        }
    }
    if (!host()) return;
    host()->setPointerShape(CursorStack::shared().current());
    pointerShape_ = CursorStack::shared().changed.connect([this](PointerShape shape) {
        if (host()) host()->setPointerShape(shape);
    });
    // Hidden under the pointer, the window hears of the pointer leaving only later, if at all (a
    // grab ending as it hides says nothing): the hand its control showed would stay on the next
    // window under the pointer until then.
    if (window)
        hidden_ = window->visibilityChanged.connect([this](bool visible) {
            if (!visible) graph_->pointerGone();
        });
}

std::optional<display::Size> ViewContent::preferredSize() const { return graph_->sizeThatFits(ProposedSize()); }

void ViewContent::sizeChanged(Size size) { graph_->setSize(size); }

void ViewContent::pointerEvent(const display::PointerEvent& event) { graph_->pointerEvent(event); }

void ViewContent::scrollEvent(const display::ScrollEvent& event) { graph_->scrollEvent(event); }

bool ViewContent::keyEvent(const display::KeyEvent& event) { return graph_->keyEvent(event); }

void ViewContent::closeRequested() {
    std::function<void(ViewGraph&)> commit = [&](ViewGraph& graph) {
        graph.commitEditing();
        for (const auto& presentation : graph.presentations()) commit(presentation->graph());
    };
    commit(*graph_);
}

void ViewContent::focusChanged(bool focused) {
    graph_->setWindowFocused(focused);
    // A window never holds the keyboard with nothing focused in it.
    if (focused) graph_->takeInitialFocus();
}

} // namespace orvane::platform::ui
