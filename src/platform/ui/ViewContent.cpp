#include "platform/ui/ViewContent.h"

#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/WindowPresentationHost.h"
#include "platform/ui/detail/NativeViewPlacements.h"

#include "platform/display/Window.h"

namespace orvane::platform::ui {

namespace {
Environment inAppearance(Environment environment, ColorScheme scheme) {
    environment.colorScheme = scheme;
    return environment;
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
    graph_->onNeedsUpdate = [this] { setNeedsDisplay(); };
}

ViewContent::~ViewContent() {
    if (presenter_) graph_->setPresentationHost(nullptr);
    graph_->onNeedsUpdate = nullptr;
}

void ViewContent::presentInWindows(display::DisplayHost& display, display::Window& window) {
    auto presenter = std::make_unique<WindowPresentationHost>(display, window);
    graph_->setPresentationHost(presenter.get());
    presenter_ = std::move(presenter);
}

void ViewContent::draw(cairo_t* cr, const display::Rect& dirty, double scale) {
    if (host()) graph_->setSize(host()->contentSize());
    graph_->update();
    nativeViews_->sync(graph_->root(), graph_->origin(), dynamic_cast<display::Window*>(host()));
    graph_->render(cr, scale, dirty);
}

void ViewContent::hostChanged() {
    if (!host()) nativeViews_->releaseAll();
}

std::optional<display::Size> ViewContent::preferredSize() const { return graph_->sizeThatFits(ProposedSize()); }

void ViewContent::sizeChanged(Size size) { graph_->setSize(size); }

void ViewContent::pointerEvent(const display::PointerEvent& event) { graph_->pointerEvent(event); }

void ViewContent::scrollEvent(const display::ScrollEvent& event) { graph_->scrollEvent(event); }

bool ViewContent::keyEvent(const display::KeyEvent& event) { return graph_->keyEvent(event); }

void ViewContent::focusChanged(bool focused) { graph_->setWindowFocused(focused); }

} // namespace orvane::platform::ui
