#include "platform/display/Window.h"

#include "platform/display/FrameStages.h"
#include "platform/display/NativeSurface.h"
#include "platform/runloop/RunLoop.h"

#include <cairo.h>

#include <cmath>
#include <iterator>
#include <utility>

namespace orvane::platform::display {

namespace {
// Beyond this many separate rectangles one bounding box is cheaper to draw than the pieces.
constexpr std::size_t maxDamageRects = 8;
// After a change of appearance, when the whole window is shown again (seconds after the change):
// soon after a window manager has redrawn its frame, and again for one that a busy machine holds up.
constexpr double showAgainDelays[] = {0.5, 2.0};
} // namespace

WindowContent::~WindowContent() = default;

Window::Window(RunLoop& loop, WindowOptions options) : loop_(loop), options_(std::move(options)) {}

Window::~Window() { attach(content_, nullptr); }

void Window::attach(const std::shared_ptr<WindowContent>& content, ContentHost* host) {
    if (!content || content->host_ == host) return;
    content->host_ = host;
    content->hostChanged();
}

void Window::setContent(std::shared_ptr<WindowContent> content) {
    attach(content_, nullptr);
    content_ = std::move(content);
    if (content_ && !closed_) {
        attach(content_, this);
        content_->sizeChanged(frame().size());
    }
    contentNeedsDisplay();
}

void Window::close() {
    if (closed_) return;
    // Read before its questions close with it.
    closedHoldingKeyboard_ = holdsKeyboard();
    closed_ = true;
    willClose.emit();
    attach(content_, nullptr);
    damage_.clear();
    showAgain_.cancel();
    destroyNative();
}

void Window::setPointerShape(PointerShape shape) {
    if (shape == pointerShape_ || closed_) return;
    pointerShape_ = shape;
    pointerShapeChanged();
}

std::shared_ptr<NativeSurface> Window::createNativeSurface() { return std::make_shared<NativeSurface>(); }

bool Window::performClose() {
    if (closed_) return false;
    if (auto shown = content()) shown->closeRequested();
    if (shouldClose && !shouldClose()) return false;
    close();
    return true;
}

void Window::setContentSize(Size size) {
    Rect f = frame();
    setFrame({f.x, f.maxY() - size.height, size.width, size.height});
}

std::optional<Screen> Window::screen() const {
    auto all = hostScreens();
    if (auto s = screenOverlapping(all, frame())) return s;
    return std::nullopt;
}

void Window::center() {
    auto s = screen();
    if (!s) s = primaryScreen(hostScreens());
    if (!s) return;
    Rect f = frame();
    const Rect& v = s->visibleFrame;
    setFrame({v.midX() - f.width / 2, v.midY() - f.height / 2, f.width, f.height});
}

void Window::contentNeedsDisplay(const Rect& area) {
    if (closed_) return;
    Size size = frame().size();
    Rect clipped = area.intersection({0, 0, size.width, size.height});
    if (clipped.isEmpty()) return;
    for (const auto& r : damage_)
        if (r.intersection(clipped) == clipped) return;  // already covered
    damage_.push_back(clipped);
    if (damage_.size() > maxDamageRects) {
        Rect all = damage_.front();
        for (const auto& r : damage_) all = all.united(r);
        damage_ = {all};
    }
    if (drawsNow()) scheduleDisplay();
}

void Window::contentNeedsDisplay() {
    Size size = frame().size();
    damage_.clear();
    contentNeedsDisplay({0, 0, size.width, size.height});
}

void Window::contentNeedsUpdate() {
    if (closed_) return;
    contentNeedsUpdate_ = true;
    if (drawsNow()) scheduleDisplay();
}

void Window::contentPreferredSizeChanged() { preferredSizeChanged.emit(); }

void Window::contentAppearanceChanged() {
    if (closed_) return;
    showAgainAfter(0);
}

void Window::showAgainAfter(std::size_t step) {
    if (step >= std::size(showAgainDelays)) return;
    double wait = showAgainDelays[step] - (step > 0 ? showAgainDelays[step - 1] : 0);
    std::weak_ptr<Window> weak = weak_from_this();
    showAgain_ = loop_.oneShot(wait, [weak, step] {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        // The views painted again as they stand, not brought up to date: a window that has
        // changed meanwhile draws that anyway.
        self->contentNeedsDisplay();
        self->showAgainAfter(step + 1);
    });
}

void Window::scheduleDisplay() {
    if (displayScheduled_) return;
    displayScheduled_ = true;
    std::weak_ptr<Window> weak = weak_from_this();
    loop_.post([weak] {
        if (auto self = weak.lock()) {
            self->displayScheduled_ = false;
            self->displayIfNeeded();
        }
    });
}

void Window::updateContentIfNeeded() {
    if (closed_ || !contentNeedsUpdate_) return;
    contentNeedsUpdate_ = false;
    FrameStageTimer timed(FrameStages::update);
    if (content_) content_->prepareForDisplay();
}

void Window::displayIfNeeded() {
    // Hidden, nothing is drawn or brought up to date: showing the window damages it all, and that
    // draw pass catches up.
    if (closed_ || !drawsNow()) return;
    {
        // What the update asks to have drawn, this pass draws: no further turn is asked for it
        // (a pass of its own costs the loop a wake-up with nothing left to draw).
        bool scheduled = std::exchange(displayScheduled_, true);
        updateContentIfNeeded();
        displayScheduled_ = scheduled;
    }
    // An update that asked for another (an animation's next step) still gets its turn.
    if (contentNeedsUpdate_ && drawsNow()) scheduleDisplay();
    if (closed_ || damage_.empty() || !isReadyToRender()) return;
    auto damage = std::move(damage_);
    damage_.clear();
    ++drawCount_;
    lastDamage_ = damage;
    render(damage);
}

void Window::paint(cairo_t* cr, const std::vector<Rect>& damage, double scale) {
    if (damage.empty()) return;
    FrameStageTimer timed(FrameStages::paint);
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    // Whole device pixels: a clip through a pixel (a frame of a fractional size, as a growing
    // popup takes) would blend the content's own soft edge with what the pixel held before.
    auto onPixels = [scale](const Rect& r) {
        double x0 = std::floor(r.x * scale), y0 = std::floor(r.y * scale);
        return Rect{x0 / scale, y0 / scale, (std::ceil(r.maxX() * scale) - x0) / scale, (std::ceil(r.maxY() * scale) - y0) / scale};
    };
    Rect bounds = onPixels(damage.front());
    for (const auto& area : damage) {
        Rect r = onPixels(area);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        bounds = bounds.united(r);
    }
    cairo_clip(cr);
    const Color& bg = options_.background;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Blended over a cleared area, an image comes out as itself: content that covers the whole
    // area with one copies it instead.
    bool copies = content_ && bg.alpha <= 0 && content_->drawsEveryPixel();
    if (!copies) {
        // Cairo's source colours are straight alpha; premultiplying is its job.
        cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.alpha);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    if (content_) {
        cairo_save(cr);
        content_->draw(cr, bounds, scale);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

bool Window::takeOutlineChange() {
    if (!content_ || options_.background.alpha > 0 || !content_->drawsEveryPixel()) return true;
    return content_->takeOutlineChange();
}

void Window::beginModal(const std::shared_ptr<Window>& dialog) {
    if (!dialog || dialog.get() == this) return;
    endModal(*dialog);
    modalDialogs_.push_back(dialog);
}

void Window::endModal(const Window& dialog) {
    std::erase_if(modalDialogs_, [&](const std::weak_ptr<Window>& w) {
        auto open = w.lock();
        return !open || open.get() == &dialog || open->isClosed();
    });
    if (modalDialogs_.empty()) pointerLeftForDialog_ = false;
}

std::shared_ptr<Window> Window::modalDialog() const {
    for (auto it = modalDialogs_.rbegin(); it != modalDialogs_.rend(); ++it)
        if (auto open = it->lock(); open && !open->isClosed()) return open;
    return nullptr;
}

bool Window::holdsKeyboard() const {
    if (isKey()) return true;
    auto dialog = modalDialog();
    return dialog && dialog->isKey();
}

bool Window::heldByDialog(const PointerEvent* event) {
    auto dialog = modalDialog();
    if (!dialog) return false;
    if (event && !pointerLeftForDialog_ && content_) {
        // What the pointer was over stops showing it: the window no longer answers it.
        pointerLeftForDialog_ = true;
        PointerEvent leave = *event;
        leave.kind = PointerEvent::Kind::leave;
        leave.button = PointerButton::none;
        content_->pointerEvent(leave);
    }
    if (event && event->kind == PointerEvent::Kind::press) dialog->showAndActivate();
    return true;
}

void Window::deliverPointer(const PointerEvent& event) {
    if (heldByDialog(&event)) return;
    if (content_) content_->pointerEvent(event);
}

void Window::deliverScroll(const ScrollEvent& event) {
    if (heldByDialog(nullptr)) return;
    if (content_) content_->scrollEvent(event);
}

std::function<bool(Window&, const KeyEvent&)>& Window::unhandledKeyHandler() {
    static std::function<bool(Window&, const KeyEvent&)> handler;
    return handler;
}

std::function<bool(Window&, const KeyEvent&)>& Window::keyListener() {
    static std::function<bool(Window&, const KeyEvent&)> listener;
    return listener;
}

bool Window::deliverKey(const KeyEvent& event) {
    if (auto listener = keyListener()) {
        // The listener may wait for assistive technology, answering its calls meanwhile: the
        // window stays alive through that, though its calls may close it.
        auto self = weak_from_this().lock();
        if (listener(*this, event)) return true;
        if (closed_) return false;
    }
    // Not even the program's shortcuts: a dialog's question comes before anything else.
    if (heldByDialog(nullptr)) return event.kind == KeyEvent::Kind::press;
    if (content_ && content_->keyEvent(event)) return true;
    auto& fallback = unhandledKeyHandler();
    return fallback && event.kind == KeyEvent::Kind::press && fallback(*this, event);
}

void Window::deliverFocus(bool focused) {
    if (content_) content_->focusChanged(focused);
    keyChanged.emit(focused);
    // Its question waits for an answer: the keyboard given to the window (a click on it, which a
    // manager that keeps no question above its window answers by raising the window over it)
    // goes on to the question, which comes forward.
    if (auto dialog = focused ? modalDialog() : nullptr; dialog && dialog->isVisible()) dialog->showAndActivate();
}

void Window::sizeDidChange(Size size) {
    if (content_) content_->sizeChanged(size);
    contentNeedsDisplay();
}

void Window::didPresent() {
    if (content_) content_->didPresent();
}

void Window::dismissPopup(DismissReason reason, std::optional<OutsidePress> press) {
    hide();
    closingPress_ = std::move(press);
    dismissed.emit(reason);
}

} // namespace orvane::platform::display
