/*
 * Plays display server and window manager in memory: windows draw into cairo images, and focus,
 * popups, hot keys and tray items are plain lists and flags. That state sits in Impl, which
 * windows, hot keys and status items point back to and take themselves out of when they go.
 * Pointer and key input first settles which popups stay open and who has the focus, then reaches a
 * window through its receive functions. Hot keys, status items and pointer subscriptions use Impl
 * when they end, so they must end before the host does.
 */
#include "platform/display/HeadlessHost.h"

#include "platform/display/PopupPlacement.h"
#include "platform/display/ScreenSpace.h"
#include "platform/runloop/RunLoop.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <set>

namespace orvane::platform::display {

namespace {

constexpr double statusIconSize = 24;

// Rounds up, so a partly covered pixel still gets room: 100.2 becomes 101. NaN, infinity and
// anything below 1 give 1, and the cap is applied before the cast so that a huge value cannot
// overflow int.
int pixels(double points) {
    if (!std::isfinite(points) || points < 1) return 1;
    return static_cast<int>(std::min(std::ceil(points), 16384.0));
}

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(HeadlessHost::Impl& host, RunLoop& loop, const WindowOptions& options, Rect frame)
        : Window(loop, options), host_(&host), frame_(frame), id_(nextID++) {}
    ~HeadlessWindow() override { release(); }

    std::uint64_t nativeID() const override { return id_; }
    void show() override;
    void showAndActivate() override;
    void hide() override;
    bool isVisible() const override { return visible_; }
    Rect frame() const override { return frame_; }
    // A position that is not finite drops the whole call, while a bad or too small width or height
    // becomes 1: a size of 0.5 × 40 is stored as 1 × 40. A frame equal to the current one sends no
    // signal.
    void setFrame(const Rect& frame) override {
        if (isClosed() || !std::isfinite(frame.x) || !std::isfinite(frame.y)) return;
        Rect f = frame;
        f.width = std::max(1.0, std::isfinite(f.width) ? f.width : 1.0);
        f.height = std::max(1.0, std::isfinite(f.height) ? f.height : 1.0);
        if (f == frame_) return;
        bool resized = f.size() != frame_.size();
        frame_ = f;
        // The new frame is already stored here, so handlers that read frame() see it. A pure move
        // skips the size notice and emits frameChanged alone.
        if (resized) sizeDidChange(f.size());
        frameChanged.emit(frame_);
    }
    void setTitle(const std::string& title) override { options_.title = title; }
    // The limits are stored but not applied: setFrame() does not consult them.
    void setMinSize(std::optional<Size> size) override { options_.minSize = size; }
    void setMaxSize(std::optional<Size> size) override { options_.maxSize = size; }
    void setLevel(WindowLevel level) override { options_.level = level; }
    void setIgnoresInput(bool ignores) override { options_.ignoresInput = ignores; }
    void setAppearance(Appearance appearance) override { options_.appearance = appearance; }
    bool isKey() const override;
    bool isOccluded() const override { return !visible_ || covered_; }
    // A hidden window counts as occluded whether covered or not, so the answer is compared before
    // and after. Covering a hidden window changes the flag silently, and show() and hide() then
    // leave out their occlusion signal as long as it stays covered.
    void setCovered(bool covered) {
        if (covered == covered_) return;
        bool was = isOccluded();
        covered_ = covered;
        if (was != isOccluded()) occlusionChanged.emit(isOccluded());
    }
    Clipboard* clipboard() const override;
    void beginMoveDrag(PointerButton, Point screenLocation) override;
    bool writePNG(const std::filesystem::path& path) const override {
        if (!surface_) return false;
        return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

    void receivePointer(const PointerEvent& e) { deliverPointer(e); }
    void receiveScroll(const ScrollEvent& e) { deliverScroll(e); }
    bool receiveKey(const KeyEvent& e) { return deliverKey(e); }
    void receiveFocus(bool focused) { deliverFocus(focused); }
    void dismiss(DismissReason reason, std::optional<OutsidePress> press = std::nullopt) { dismissPopup(reason, std::move(press)); }

protected:
    void render(const std::vector<Rect>& damage) override;
    void destroyNative() override { release(); }
    std::vector<Screen> hostScreens() const override;

private:
    void release();
    // Null once release() has run; isKey(), clipboard() and hostScreens() then answer as for a
    // window without a host.
    HeadlessHost::Impl* host_;
    Rect frame_;
    std::uint64_t id_;
    bool visible_ = false;
    bool covered_ = false;
    cairo_surface_t* surface_ = nullptr;
    // Shared by the windows of every host in the process, so a second host continues the numbering
    // instead of starting again at 1.
    static inline std::uint64_t nextID = 1;
};

class HeadlessHotKey;
class HeadlessStatusItem;

} // namespace

struct HeadlessHost::Impl {
    Impl(HeadlessHost& h, RunLoop& l) : host(h), loop(l) {}
    HeadlessHost& host;
    RunLoop& loop;
    // Weak, so the host does not keep a window alive; whoever holds the pointer from
    // createWindow() does. Readers must lock each entry and skip the expired ones.
    std::vector<std::weak_ptr<HeadlessWindow>> windows;
    std::vector<HeadlessWindow*> popups;  // open input-grabbing popups, bottom first
    HeadlessWindow* focused = nullptr;
    std::map<std::uint64_t, std::function<void(Point)>> trackers;
    std::uint64_t nextTracker = 1;
    std::set<HeadlessHotKey*> hotKeys;
    std::set<HeadlessStatusItem*> statusItems;
    bool trayAvailable = true;
    // The last state announced through activeChanged, kept so that a focus change between two
    // windows is not reported as a change of activity.
    bool wasActive = false;
    std::vector<HeadlessHost::MoveDrag> moveDrags;

    const std::optional<std::filesystem::path>& output() const { return host.output_; }

    // The pointer changes before either window hears of it, so isKey() already gives the new
    // answer inside their handlers. The old window loses the focus before the new one gains it.
    void setFocus(HeadlessWindow* window) {
        if (focused == window) return;
        HeadlessWindow* old = focused;
        focused = window;
        if (old) old->receiveFocus(false);
        if (window) window->receiveFocus(true);
        // Read from the member and not from the parameter, because a handler above may have moved
        // the focus again; the nested call has then already updated wasActive, and nothing is
        // announced twice.
        bool active = focused != nullptr;
        if (active != wasActive) {
            wasActive = active;
            host.activeChanged.emit(active);
            if (!active) hideOnDeactivate();
        }
    }
    void hideOnDeactivate() {
        for (auto& weak : windows)
            if (auto w = weak.lock(); w && w->options().hidesOnDeactivate && w->isVisible()) w->hide();
    }
    void forget(HeadlessWindow* window) {
        std::erase(popups, window);
        // Dropped from the list first: losing the focus hides the panels that hide on
        // deactivation, and the window going away is no longer one of them.
        std::erase_if(windows, [&](const auto& weak) {
            // Two cases end here: a window released from its destructor can no longer be locked,
            // so it is dropped as expired, while one closed with owners left is found by its
            // address.
            auto w = weak.lock();
            return !w || w.get() == window;
        });
        if (focused == window) setFocus(nullptr);
    }
    // A press at a screen point outside every open popup (and its anchor) dismisses them all.
    void dismissPopupsFor(Point screenPoint, HeadlessWindow* target) {
        // Goes from the top popup down and stops at the first that the press belongs to, so the
        // ones beneath it stay open: a press in a menu dismisses its submenu but not the menu. A
        // dismissal must take the popup off the list, as hide() and forget() do, or the loop would
        // not end.
        while (!popups.empty()) {
            HeadlessWindow* top = popups.back();
            if (top == target) return;
            if (top->frame().contains(screenPoint)) return;
            if (top->options().anchor && top->options().anchor->rect.contains(screenPoint)) return;
            top->dismiss(DismissReason::outsideClick, Window::OutsidePress{screenPoint, std::nullopt});
        }
    }
};

namespace {

class HeadlessHotKey final : public GlobalHotKey {
public:
    HeadlessHotKey(HeadlessHost::Impl& host, HotKeyCombo combo, std::function<void()> action)
        : host_(host), combo_(combo), action_(std::move(action)) {}
    ~HeadlessHotKey() override { unregisterHotKey(); }
    // Registering always succeeds here, and a second call changes nothing because the set holds an
    // object once. Two objects with the same combination may both be registered, and both then
    // fire.
    void registerHotKey() override {
        registered_ = true;
        host_.hotKeys.insert(this);
    }
    void unregisterHotKey() override {
        registered_ = false;
        host_.hotKeys.erase(this);
    }
    bool isRegistered() const override { return registered_; }
    HotKeyCombo combo() const override { return combo_; }
    // The task carries its own copy of the action, so it still runs if the hot key is unregistered
    // or destroyed between the press and the task's turn.
    void fire() {
        auto action = action_;
        host_.loop.post([action] {
            if (action) action();
        });
    }

private:
    HeadlessHost::Impl& host_;
    HotKeyCombo combo_;
    std::function<void()> action_;
    bool registered_ = false;
};

class HeadlessStatusItem final : public StatusItem {
public:
    explicit HeadlessStatusItem(HeadlessHost::Impl& host) : host_(host) { host_.statusItems.insert(this); }
    ~HeadlessStatusItem() override { host_.statusItems.erase(this); }
    void setPainter(Painter painter) override {
        painter_ = std::move(painter);
        refresh();
    }
    void refresh() override {
        // Drawn into a scratch image so that a painter that misbehaves shows up in tests.
        if (!painter_) return;
        auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(statusIconSize), pixels(statusIconSize));
        auto* cr = cairo_create(surface);
        painter_(cr, {statusIconSize, statusIconSize}, defaultForeground);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        // Counts passes that really painted: setting the first painter brings it to 1, and a
        // refresh without a painter leaves it as it is.
        ++refreshCount;
    }
    void setAccessibilityLabel(const std::string& label) override { label_ = label; }
    std::string accessibilityLabel() const override { return label_; }
    bool isDocked() const override { return host_.trayAvailable; }
    // Places the icon in the top right corner with one icon's width left free beside it. On a
    // primary screen of 1280 × 800 at the origin, x is 1280 - 48 = 1232 and y is 800 - 24 = 776,
    // as y points up. Undocked, or without a primary screen, there is no frame.
    std::optional<Rect> frame() const override {
        if (!isDocked()) return std::nullopt;
        auto screen = primaryScreen(host_.host.screens());
        if (!screen) return std::nullopt;
        const Rect& f = screen->frame;
        return Rect{f.maxX() - 2 * statusIconSize, f.maxY() - statusIconSize, statusIconSize, statusIconSize};
    }
    int refreshCount = 0;

private:
    HeadlessHost::Impl& host_;
    Painter painter_;
    std::string label_;
};

void HeadlessWindow::show() {
    if (isClosed() || visible_) return;
    visible_ = true;
    // Appended last, which makes it the topmost popup: the first to receive keys and the first to
    // be dismissed.
    if (kind() == WindowKind::popup && options_.grabsInput) host_->popups.push_back(this);
    visibilityChanged.emit(true);
    if (!covered_) occlusionChanged.emit(false);
    setNeedsDisplay();
}

void HeadlessWindow::showAndActivate() {
    show();
    // Tested again because a handler run by show() may have closed the window. Desktop windows do
    // not take the focus even if their options accept it.
    if (!isClosed() && options_.acceptsFocus && kind() != WindowKind::desktop) host_->setFocus(this);
}

void HeadlessWindow::hide() {
    if (!visible_) return;
    // Cleared before the focus is given up: that may lead to hideOnDeactivate(), which would
    // otherwise find this window still visible and hide it a second time. The signals come last,
    // when popups and focus are settled.
    visible_ = false;
    std::erase(host_->popups, this);
    if (host_->focused == this) host_->setFocus(nullptr);
    visibilityChanged.emit(false);
    if (!covered_) occlusionChanged.emit(true);
}

bool HeadlessWindow::isKey() const { return host_ && host_->focused == this; }

Clipboard* HeadlessWindow::clipboard() const { return host_ ? &host_->host.clipboard() : nullptr; }

void HeadlessWindow::beginMoveDrag(PointerButton, Point screenLocation) {
    if (host_ && !isClosed()) host_->moveDrags.push_back({id_, screenLocation});
}

std::vector<Screen> HeadlessWindow::hostScreens() const { return host_ ? host_->host.screens() : std::vector<Screen>{}; }

void HeadlessWindow::render(const std::vector<Rect>& damage) {
    int w = pixels(frame_.width), h = pixels(frame_.height);
    // The image is replaced only when its size in whole pixels changes. Growing from 100.2 to
    // 100.8 points keeps it at 101 pixels, along with what was drawn outside the damage.
    if (!surface_ || cairo_image_surface_get_width(surface_) != w || cairo_image_surface_get_height(surface_) != h) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    auto* cr = cairo_create(surface_);
    paint(cr, damage, 1.0);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    if (host_ && host_->output()) writePNG(*host_->output() / ("window-" + std::to_string(id_) + ".png"));
    didPresent();
}

// Reached from both destroyNative() and the destructor, so a second run must find nothing left to
// do. The host pointer is cleared before forget(), so that handlers told of the lost focus already
// see a window without a host.
void HeadlessWindow::release() {
    if (host_) {
        auto* host = host_;
        host_ = nullptr;
        host->forget(this);
    }
    if (surface_) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    visible_ = false;
}

} // namespace

HeadlessHost::HeadlessHost(RunLoop& loop)
    : HeadlessHost(loop, {Screen{1, "HEADLESS-1", std::nullopt, {0, 0, 1280, 800}, {0, 0, 1280, 776}, true, 1, std::nullopt}}) {}

HeadlessHost::HeadlessHost(RunLoop& loop, std::vector<Screen> screens)
    : impl_(std::make_unique<Impl>(*this, loop)), screens_(std::move(screens)) {}

HeadlessHost::~HeadlessHost() {
    for (auto& weak : impl_->windows)
        if (auto w = weak.lock()) w->close();
}

std::shared_ptr<Window> HeadlessHost::createWindow(const WindowOptions& requested) {
    const WindowOptions options = effectiveOptions(requested);
    Rect frame;
    auto primary = primaryScreen();
    // An explicit frame wins over an anchor, and an anchor over centring; with no primary screen
    // to centre on, the window goes to the origin.
    if (options.frame) {
        frame = *options.frame;
    } else if (options.anchor) {
        std::optional<Rect> bounds;
        // The middle of the anchor decides which screen bounds the popup. If it lies on none, the
        // primary screen does, and without one the popup is placed with no bounds.
        if (auto s = screenContaining(screens_, {options.anchor->rect.midX(), options.anchor->rect.midY()}))
            bounds = s->visibleFrame;
        else if (primary)
            bounds = primary->visibleFrame;
        frame = popupFrame(*options.anchor, options.size, bounds);
    } else if (primary) {
        const Rect& v = primary->visibleFrame;
        // Centred in the visible area, not the whole screen. With the default screen, 400 × 300
        // gives x = 640 - 200 = 440 and y = 388 - 150 = 238.
        frame = {v.midX() - options.size.width / 2, v.midY() - options.size.height / 2, options.size.width,
                 options.size.height};
    } else {
        frame = {0, 0, options.size.width, options.size.height};
    }
    frame.width = std::max(1.0, frame.width);
    frame.height = std::max(1.0, frame.height);
    auto window = std::make_shared<HeadlessWindow>(*impl_, impl_->loop, options, frame);
    // Listed before the signal goes out, so a handler that calls windows() finds the new window,
    // which is not visible yet.
    impl_->windows.push_back(window);
    windowCreated.emit();
    return window;
}

Subscription HeadlessHost::trackPointer(std::function<void(Point)> onMove) {
    auto id = impl_->nextTracker++;
    impl_->trackers[id] = std::move(onMove);
    Impl* impl = impl_.get();
    // Ids are not reused, so ending an old subscription cannot remove a newer tracker. The lambda
    // holds a plain pointer to Impl.
    return Subscription([impl, id] { impl->trackers.erase(id); });
}

std::unique_ptr<StatusItem> HeadlessHost::createStatusItem() { return std::make_unique<HeadlessStatusItem>(*impl_); }

std::unique_ptr<GlobalHotKey> HeadlessHost::createHotKey(HotKeyCombo combo, std::function<void()> action) {
    return std::make_unique<HeadlessHotKey>(*impl_, combo, std::move(action));
}

bool HeadlessHost::isActive() const { return impl_->focused != nullptr; }

std::vector<std::shared_ptr<Window>> HeadlessHost::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& weak : impl_->windows)
        if (auto w = weak.lock(); w && !w->isClosed()) out.push_back(w);
    return out;
}

std::vector<std::filesystem::path> HeadlessHost::writeVisibleWindows(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> written;
    // Walks a list of strong references, so windows stay alive, and the loop undisturbed, if
    // drawing closes one. A window with no image yet fails to write and is left out of the result.
    for (auto& w : windows()) {
        if (!w->isVisible()) continue;
        w->displayIfNeeded();
        auto path = folder / ("window-" + std::to_string(w->nativeID()) + ".png");
        if (w->writePNG(path)) written.push_back(path);
    }
    return written;
}

void HeadlessHost::setScreens(std::vector<Screen> screens) {
    if (screens == screens_) return;
    // Windows keep their frames here; moving them to fit the new screens is up to those who
    // listen.
    screens_ = std::move(screens);
    screensChanged.emit();
}

void HeadlessHost::setDesktopSettings(DesktopSettings settings) {
    if (settings == desktopSettings_) return;
    desktopSettings_ = std::move(settings);
    desktopSettingsChanged.emit();
}

void HeadlessHost::setCurrentDesktop(int desktop) {
    if (desktop_ == desktop) return;
    desktop_ = desktop;
    desktopChanged.emit();
}

void HeadlessHost::setTakesDesktopWindows(bool takes) {
    if (takes == takesDesktopWindows_) return;
    takesDesktopWindows_ = takes;
    otherDesktopWindowsChanged.emit();
}

void HeadlessHost::setOtherDesktopWindows(std::vector<DesktopWindow> windows) {
    if (otherDesktopWindows_ == windows) return;
    otherDesktopWindows_ = std::move(windows);
    otherDesktopWindowsChanged.emit();
}

std::size_t HeadlessHost::pointerTrackerCount() const { return impl_->trackers.size(); }

void HeadlessHost::movePointer(Point screenLocation) {
    pointer_ = screenLocation;
    auto trackers = impl_->trackers;  // a tracker may end its own subscription
    // Each id is looked up again before its call, so a tracker ended by an earlier one in this
    // round is skipped. One added during the round waits for the next move.
    for (auto& [id, fn] : trackers)
        if (impl_->trackers.count(id) && fn) fn(screenLocation);
}

void HeadlessHost::sendPointer(Window& window, PointerEvent event) {
    auto& w = static_cast<HeadlessWindow&>(window);
    event.screenLocation = ScreenSpace::windowToScreen(w.frame(), event.location);
    // Comes before the checks below for two reasons: a press on a window that ignores input still
    // dismisses popups, and a dismissal may itself close or hide the target.
    if (event.kind == PointerEvent::Kind::press) impl_->dismissPopupsFor(event.screenLocation, &w);
    if (w.isClosed() || !w.isVisible() || w.options().ignoresInput) return;
    movePointer(event.screenLocation);
    // The focus moves before the press is delivered, so the content is already key when it handles
    // it. Popups are left out and get their keys through the popup list, while the window below
    // keeps the focus.
    if (event.kind == PointerEvent::Kind::press && w.options().acceptsFocus && w.kind() != WindowKind::desktop &&
        w.kind() != WindowKind::popup)
        impl_->setFocus(&w);
    w.receivePointer(event);
}

void HeadlessHost::setCovered(Window& window, bool covered) { static_cast<HeadlessWindow&>(window).setCovered(covered); }

// Unlike a press or a move, a scroll leaves popups, focus and the stored pointer location
// untouched.
void HeadlessHost::sendScroll(Window& window, ScrollEvent event) {
    auto& w = static_cast<HeadlessWindow&>(window);
    if (w.isClosed() || !w.isVisible() || w.options().ignoresInput) return;
    event.screenLocation = ScreenSpace::windowToScreen(w.frame(), event.location);
    w.receiveScroll(event);
}

void HeadlessHost::sendKey(KeyEvent event) {
    HeadlessWindow* target = !impl_->popups.empty() ? impl_->popups.back() : impl_->focused;
    if (!target) return;
    // The key may close the window it reaches (a menu giving way to the one beside it).
    auto held = target->weak_from_this().lock();
    bool used = target->receiveKey(event);
    // Only the press counts. Otherwise the release of the same Escape, which goes to the next
    // popup down, would dismiss that one too.
    if (!used && target->kind() == WindowKind::popup && event.kind == KeyEvent::Kind::press &&
        event.keysym == keys::escape)
        target->dismiss(DismissReason::escape);
}

void HeadlessHost::pressOutside(Point screenLocation) {
    // Stored directly, so trackers are not called as they are by movePointer().
    pointer_ = screenLocation;
    impl_->dismissPopupsFor(screenLocation, nullptr);
    impl_->setFocus(nullptr);
}

void HeadlessHost::focus(Window* window) { impl_->setFocus(static_cast<HeadlessWindow*>(window)); }

Window* HeadlessHost::focusedWindow() const { return impl_->focused; }

// Lock keys are removed from both sides before comparing, so a combination pressed with Caps Lock
// on still matches. Only registered keys are in the set.
void HeadlessHost::pressHotKey(HotKeyCombo combo) {
    auto keys = impl_->hotKeys;
    for (auto* key : keys)
        if (key->combo().keysym == combo.keysym &&
            key->combo().modifiers.withoutLocks() == combo.modifiers.withoutLocks())
            key->fire();
}

void HeadlessHost::setTrayAvailable(bool available) {
    if (impl_->trayAvailable == available) return;
    // Changed before the signal, so isDocked() and frame() already agree with it inside the
    // handlers.
    impl_->trayAvailable = available;
    auto items = impl_->statusItems;
    for (auto* item : items) item->dockedChanged.emit(available);
}

void HeadlessHost::clickStatusItem(StatusItem& item, PointerButton button) {
    auto frame = item.frame();
    if (!frame) return;
    // The click counts as a press in the middle of the icon, (1244, 788) on the default screen. A
    // popup whose anchor contains that point stays open, and the click handler can then decide
    // what to do with it.
    impl_->dismissPopupsFor({frame->midX(), frame->midY()}, nullptr);
    item.clicked.emit(StatusClick{button, *frame});
}

const std::vector<HeadlessHost::MoveDrag>& HeadlessHost::moveDrags() const { return impl_->moveDrags; }

} // namespace orvane::platform::display
