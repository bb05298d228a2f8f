/*
 * Owns the pet's floating panel: creates it on first show, sizes and places it, and publishes
 * whether the pet is visible and worth rendering. The size follows from four flags (audio, video,
 * actions, large text), and a resize keeps the pet's feet in place before the frame is clamped to
 * a screen. `resizeTarget_` is where a running animation is heading and `placedFrame_` where the
 * pet stands; placement starts from these instead of the window's momentary frame. Flags must be
 * set before applyPanelSize, which reads them. Hiding keeps the window for the next show, while
 * close() drops it and its placement, so the next show reads the preferences again.
 */
#include "ui/companion/FennoluxPetWindowController.h"

#include "audio/SessionAudioCoordinator.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "session/SystemFocusIntervalScheduler.h"
#include "ui/companion/FennoluxPetView.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "wallpaper/HalloweenArt.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace display = platform::display;
using display::Rect;
using display::Size;

namespace {

// Seconds between two steps of a resize. It sets smoothness alone, as progress is taken from the
// clock.
constexpr double frameStep = 1.0 / 60;

display::WindowLevel levelFor(bool pinned) { return pinned ? display::WindowLevel::status : display::WindowLevel::floating; }

// A frame of `size` whose mid-x and bottom edge are those of `frame`: the pet grows upward and to
// both sides, its feet staying where they stand.
Rect resizedAroundFeet(const Rect& frame, Size size) {
    // A frame at x 100, y 50 of 220 × 260 has its middle at 210; grown to 260 × 312 it starts at x
    // 80 and still at y 50.
    return {frame.midX() - size.width / 2, frame.minY(), size.width, size.height};
}

// A single NaN or infinite value rejects the frame. NaN would otherwise pass through the
// comparisons in clampedFrame and reach the window.
bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

FennoluxPetWindowController::FennoluxPetWindowController(FocusAppController& controller, platform::UserDefaults& preferences,
                                                         display::DisplayHost& display, platform::RunLoop& loop,
                                                         std::function<void()> onOpenQuickFocus,
                                                         std::function<void()> onOpenTimerConfiguration)
    : controller_(controller),
      preferences_(preferences),
      display_(display),
      loop_(loop),
      onOpenQuickFocus_(std::move(onOpenQuickFocus)),
      onOpenTimerConfiguration_(std::move(onOpenTimerConfiguration)) {
    // Pinned unless a stored choice says otherwise. No window is made here; that waits for
    // makePanelIfNeeded.
    isPinnedAboveOtherFloatingWindows.set(preferences_.boolValue(stayAboveNormalWindowsKey).value_or(true));
    followAudio();
    screensSubscription_ = display_.screensChanged.connect([this] { screenConfigurationDidChange(); });
}

FennoluxPetWindowController::~FennoluxPetWindowController() {
    *alive_ = false;
    // The animation and the window's signals go first, since their callbacks use this object and
    // closing the panel could still set them off.
    resizeAnimation_.cancel();
    panelSubscriptions_.clear();
    if (panel_) {
        // The handler set in makePanelIfNeeded refuses to close and hides instead, so it is
        // removed before a real close.
        panel_->shouldClose = nullptr;
        panel_->close();
    }
}

// MARK: sizes

Size FennoluxPetWindowController::panelContentSize(bool audio, bool video, bool actions, bool largeText) {
    // The audio companion adds its height on top of the pet's and sets the width itself. In the
    // standard layout without the card, audio alone gives 340 × 356 and video 392 × 523; opening
    // the card adds 52 to either height.
    Size pet = actions ? (largeText ? Size{300, 356} : Size{260, 312}) : (largeText ? Size{256, 300} : Size{220, 260});
    if (!audio) return pet;
    return video ? Size{392, pet.height + 263} : Size{340, pet.height + 96};
}

Size FennoluxPetWindowController::panelContentSize() const {
    return panelContentSize(showsAudioControls(), showsVideo(), showsActions(), usesLargeTextLayout());
}

void FennoluxPetWindowController::applySizeLimits() {
    if (!panel_) return;
    // With audio the minimum equals the maximum, which fixes the size. Without it the limits span
    // the pet without and with its card, so the in-between frames of an animated resize fit. The
    // numbers below repeat those in panelContentSize and must change with them.
    if (showsAudioControls()) {
        panel_->setMinSize(panelContentSize());
        panel_->setMaxSize(panelContentSize());
    } else {
        panel_->setMinSize(usesLargeTextLayout() ? Size{256, 300} : Size{220, 260});
        panel_->setMaxSize(usesLargeTextLayout() ? Size{300, 356} : Size{260, 312});
    }
}

// MARK: screens

std::optional<display::Screen> FennoluxPetWindowController::screenFor(const Rect& frame) const {
    auto screens = display_.screens();
    // A frame that lies on no screen, as after a monitor is unplugged, falls back to the primary
    // one. With no screens at all the result is empty and clampedFrame leaves the frame as it is.
    if (auto overlapping = display::screenOverlapping(screens, frame)) return overlapping;
    return display::primaryScreen(screens);
}

std::optional<display::Screen> FennoluxPetWindowController::screenForPanel() const {
    if (!panel_) return std::nullopt;
    return screenFor(panel_->frame());
}

// Shrinks first and moves second, because the furthest allowed origin depends on the final width
// and height. With inset bounds from 0 to 1000, a frame 220 wide at x 900 moves to 780. The inner
// `max` keeps the upper limit from falling below the lower one, which `std::clamp` requires.
Rect FennoluxPetWindowController::clampedFrame(const Rect& frame, const std::optional<display::Screen>& screen) const {
    if (!screen) return frame;
    Rect bounds = screen->visibleFrame.insetBy(screenInset, screenInset);
    Rect r = frame;
    r.width = std::min(r.width, bounds.width);
    r.height = std::min(r.height, bounds.height);
    r.x = std::clamp(r.x, bounds.minX(), std::max(bounds.minX(), bounds.maxX() - r.width));
    r.y = std::clamp(r.y, bounds.minY(), std::max(bounds.minY(), bounds.maxY() - r.height));
    return r;
}

Rect FennoluxPetWindowController::clampedPanelFrame(const Rect& frame) const {
    // Once there is a panel, the screen it is on now decides, even if `frame` lies on another.
    return clampedFrame(frame, panel_ ? screenForPanel() : screenFor(frame));
}

void FennoluxPetWindowController::setPanelFrame(const Rect& frame, bool /*display*/) {
    // The window redraws what changed on its own; a frame set here ends any resize in flight.
    resizeAnimation_.cancel();
    resizeTarget_.reset();
    // A frame that is not finite is dropped, but a resize in flight has been ended by then.
    if (!panel_ || !finite(frame)) return;
    // Recorded before the window is asked, so a frame reported back during that request can still
    // replace it with where the window really ended up.
    placedFrame_ = frame;
    panel_->setFrame(frame);
}

Rect FennoluxPetWindowController::panelFrame() const {
    // The destination wins over the window's present frame, so sums made during an animation start
    // from its end. When no resize is running a panel must exist: the argument of `value_or` is
    // evaluated even if `placedFrame_` is set.
    if (resizeTarget_) return *resizeTarget_;
    return placedFrame_.value_or(panel_->frame());
}

void FennoluxPetWindowController::finishResize() {
    if (resizeTarget_) setPanelFrame(*resizeTarget_, isVisible());
}

void FennoluxPetWindowController::panelFrameChanged(const Rect& frame) {
    // Where the pet stands on screen: moved by a drag, or by the window system keeping it on
    // screen. What becomes of a hidden panel's frame meanwhile (a window manager that drops a
    // request made while it is withdrawn) is none of the pet's doing, and the frames a resize
    // passes through are not where it stands.
    if (!resizeTarget_ && isVisible() && panel_ && panel_->isVisible()) placedFrame_ = frame;
}

void FennoluxPetWindowController::clampPanel() {
    if (!panel_) return;
    Rect current = panelFrame();
    Rect clamped = clampedPanelFrame(current);
    // Set on a real difference alone, because setPanelFrame would cut short an animation whose
    // destination is already fine.
    if (clamped != current) setPanelFrame(clamped, true);
}

void FennoluxPetWindowController::screenConfigurationDidChange() {
    // A smaller screen may have cut the audio companion's frame down, so its full size is asked
    // for again before clamping to the screens as they are now.
    if (showsAudioControls()) applyPanelSize(false);
    clampPanel();
    refreshRenderingState();
}

// MARK: the panel

display::Window& FennoluxPetWindowController::makePanelIfNeeded() {
    // Later calls return the same window until close() drops it.
    if (panel_) return *panel_;
    Size size = panelContentSize();
    auto options = display::WindowOptions::panel("Pibbet", size);
    options.transparent = true;
    options.background = {0, 0, 0, 0};
    options.acceptsFocus = false;
    options.hidesOnDeactivate = false;
    options.onAllDesktops = true;
    options.skipTaskbar = true;
    options.resizable = false;
    options.level = levelFor(isPinnedAboveOtherFloatingWindows());
    options.appearance = windowAppearance(storedOrvaneAppearanceTheme());

    std::optional<Rect> frame;
    // The stored frame gives the pet's mid-x and bottom edge, not its size: one saved as {100, 50,
    // 260, 312} with the card open comes back at 220 × 260 as x 120, y 50. Anything but four
    // finite numbers with a positive size is ignored, and the panel is centred instead.
    if (auto stored = preferences_.doubleArray(frameAutosaveName); stored && stored->size() == 4) {
        Rect restored{(*stored)[0], (*stored)[1], (*stored)[2], (*stored)[3]};
        if (finite(restored) && restored.width > 0 && restored.height > 0) {
            Rect resized = resizedAroundFeet(restored, size);
            frame = clampedFrame(resized, screenFor(resized));
        }
    }
    if (!frame) {
        auto screen = display::primaryScreen(display_.screens());
        // Without a screen the pet's own size stands in for the visible area, which puts the
        // origin at 0, 0.
        Rect visible = screen ? screen->visibleFrame : Rect{0, 0, size.width, size.height};
        frame = Rect{visible.midX() - size.width / 2, visible.midY() - size.height / 2, size.width, size.height};
    }
    // This origin, left by a drag of the audio companion, overrides the saved frame's position and
    // keeps the size. It is not checked against the screens here; clampPanel does that below, once
    // the panel exists.
    if (auto origin = preferences_.doubleArray(audioCompanionOriginKey);
        origin && origin->size() == 2 && std::isfinite((*origin)[0]) && std::isfinite((*origin)[1])) {
        frame->x = (*origin)[0];
        frame->y = (*origin)[1];
    }
    options.frame = *frame;
    panel_ = display_.createWindow(options);
    applySizeLimits();

    platform::ui::View content = makeContent ? makeContent() : platform::ui::View(FennoluxPetHostView{controller_, *this});
    // The run loop has to be in the environment: without it FennoluxPetView's body returns an
    // empty view.
    panel_->setContent(std::make_shared<platform::ui::ViewContent>(platform::ui::View(HalloweenArtModifier{controller_, content}),
                                                                   platform::ui::Environment{}.withRunLoop(loop_)));

    std::weak_ptr<bool> weak = alive_;
    // The window manager's close hides the pet; the panel itself stays for the next show.
    panel_->shouldClose = [this, weak] {
        if (weak.expired()) return false;
        isVisible.set(false);
        refreshRenderingState();
        hidePanel();
        return false;
    };
    // These two hold a plain `this`, so the destructor and close() both clear the subscriptions
    // before closing the panel.
    panelSubscriptions_.push_back(panel_->occlusionChanged.connect([this](bool) { refreshRenderingState(); }));
    panelSubscriptions_.push_back(panel_->frameChanged.connect([this](Rect frame) { panelFrameChanged(frame); }));
    // Taken from the window instead of the options, as it may have been given another frame. It
    // comes before clampPanel, which works from it.
    placedFrame_ = panel_->frame();
    clampPanel();
    return *panel_;
}

void FennoluxPetWindowController::show() {
    auto& panel = makePanelIfNeeded();
    panel.setLevel(levelFor(isPinnedAboveOtherFloatingWindows()));
    // Shown at the size its presentation asks for, where the pet stood, whatever became of the
    // panel's frame while it was hidden.
    finishResize();
    applySizeLimits();
    // Compared with the window's actual frame below, so a panel that was moved or resized while
    // hidden is put back even when `placedFrame_` already has the right values.
    Rect wanted = clampedPanelFrame(resizedAroundFeet(panelFrame(), panelContentSize()));
    if (wanted != panel.frame()) setPanelFrame(wanted, false);
    isVisible.set(true);
    panel.show();
    refreshRenderingState();
    // Whether the window is covered is known only once it is on screen.
    std::weak_ptr<bool> weak = alive_;
    loop_.post([this, weak] {
        if (!weak.expired()) refreshRenderingState();
    });
}

void FennoluxPetWindowController::hide() {
    // A resize cut short ends where it was going.
    finishResize();
    // Closing the card now, while the pet still counts as visible, lets the next show start at the
    // small size. The resize is not animated because the panel is about to go.
    if (showsActions()) {
        showsActions.set(false);
        applyPanelSize(false);
    }
    isVisible.set(false);
    refreshRenderingState();
    hidePanel();
}

void FennoluxPetWindowController::hidePanel() {
    if (!panel_) return;
    // A hidden window no longer updates its views: they see that the pet is hidden first, so
    // that its eyes stop following the pointer and nothing of it keeps running meanwhile.
    panel_->updateContentIfNeeded();
    panel_->hide();
}

void FennoluxPetWindowController::close() {
    isVisible.set(false);
    refreshRenderingState();
    resizeAnimation_.cancel();
    resizeTarget_.reset();
    panelSubscriptions_.clear();
    if (panel_) {
        panel_->shouldClose = nullptr;
        panel_->close();
        panel_.reset();
    }
    // The placement belonged to the closed window. Left in place, it would describe a panel that
    // no longer exists.
    placedFrame_.reset();
    showsActions.set(false);
}

// The choice is stored even when there is no panel; makePanelIfNeeded and show() apply the level
// from the flag later.
void FennoluxPetWindowController::togglePinnedAboveFloatingWindows() {
    bool pinned = !isPinnedAboveOtherFloatingWindows();
    isPinnedAboveOtherFloatingWindows.set(pinned);
    preferences_.set(stayAboveNormalWindowsKey, pinned);
    if (panel_) panel_->setLevel(levelFor(pinned));
}

void FennoluxPetWindowController::toggleActions() {
    // Flipped before the resize, which then goes to the card's size or back from it.
    showsActions.set(!showsActions());
    applyPanelSize(true);
}

void FennoluxPetWindowController::openQuickFocus() {
    // The card closes without animation, so the panel already has its final frame when the
    // callback runs.
    if (showsActions()) {
        showsActions.set(false);
        applyPanelSize(false);
    }
    if (onOpenQuickFocus_) onOpenQuickFocus_();
}

void FennoluxPetWindowController::openTimerConfiguration() {
    if (showsActions()) {
        showsActions.set(false);
        applyPanelSize(false);
    }
    if (onOpenTimerConfiguration_) onOpenTimerConfiguration_();
}

void FennoluxPetWindowController::applyPanelSize(bool animated) {
    if (!panel_) return;
    applySizeLimits();
    // During an animation this is its destination. Opening and closing the card in quick
    // succession thus returns to the original mid-x and bottom edge instead of drifting from a
    // halfway frame.
    Rect current = panelFrame();
    Rect target = clampedPanelFrame(resizedAroundFeet(current, panelContentSize()));
    // Already there, or on its way.
    if (target == current && (resizeTarget_ || target == panel_->frame())) return;
    const auto& wallpaper = controller_.wallpaperSettings().get();
    // A hidden panel is set at once, as are the frames of anyone who has motion reduced in the
    // wallpaper's settings or the system's.
    bool animates = animated && !wallpaper.reduceMotion && !controller_.systemReduceMotionEnabled() && panel_->isVisible();
    if (animates) animatePanelFrame(target);
    else setPanelFrame(target, isVisible());
}

void FennoluxPetWindowController::animatePanelFrame(const Rect& target) {
    // Starts from what is on screen, even halfway through an earlier resize, so a change of
    // direction does not jump.
    Rect from = panel_->frame();
    // Set before the first step: while a target exists, panelFrameChanged ignores the frames the
    // window reports on the way.
    resizeTarget_ = target;
    placedFrame_ = target;
    // Progress comes from elapsed monotonic time, not from counting steps, so a late tick catches
    // up and a change of the wall clock has no effect.
    double start = loop_.clock().monotonic();
    auto curve = platform::ui::Animation::easeInOut(resizeAnimationSeconds);
    std::weak_ptr<bool> weak = alive_;
    auto step = [this, weak, from, target, start, curve] {
        if (weak.expired() || !panel_) return;
        double elapsed = loop_.clock().monotonic() - start;
        if (curve.isFinished(elapsed)) {
            setPanelFrame(target, true);
            return;
        }
        double t = curve.progress(elapsed);
        // Linear between the two frames, with the easing already in `t`: a width going from 220 to
        // 260 is 240 when `t` is 0.5.
        auto mix = [t](double a, double b) { return a + (b - a) * t; };
        panel_->setFrame({mix(from.x, target.x), mix(from.y, target.y), mix(from.width, target.width), mix(from.height, target.height)});
    };
    resizeAnimation_ = loop_.repeating(frameStep, step);
}

std::optional<QuickFocusWindowAnchor> FennoluxPetWindowController::quickFocusAnchor() const {
    if (!isVisible() || !panel_) return std::nullopt;
    auto screen = screenForPanel();
    if (!screen) return std::nullopt;
    // Taken from the destination during a resize. A panel at x 100, y 50 and 220 wide has its
    // middle at 210, so the stage starts at x 138, y 70.
    Rect frame = panelFrame();
    // The sprite stage: 144 × 156, above the view's bottom inset (8) and the foot bar (12).
    return QuickFocusWindowAnchor{{frame.midX() - 72, frame.minY() + 20, 144, 156}, screen->visibleFrame};
}

// MARK: dragging

void FennoluxPetWindowController::beginDrag() {
    // Reset before `isDragging` is set, so the first build that sees the drag does not show the
    // direction of the last one.
    dragDirection.set(FennoluxPetDragDirection::right);
    isDragging.set(true);
    // The drag moves the panel from where it is going.
    finishResize();
    audioFrameAtDragStart_ = panel_ ? std::optional<Rect>(panel_->frame()) : std::nullopt;
}

void FennoluxPetWindowController::endDrag() {
    if (!isDragging()) return;
    isDragging.set(false);
    // Clamped before the distance is measured below, so the normal pet's frame moves as far as the
    // panel really did.
    clampPanel();
    if (showsAudioControls() && audioFrameAtDragStart_ && panel_ && frameBeforeAudio_) {
        // The audio companion moved: the normal pet will come back that much further along.
        Rect now = panel_->frame();
        // Moves the remembered frame by the drag's distance, not to the panel's origin, because
        // the audio companion is wider than the pet. Dragged 30 right and 10 up, a pet remembered
        // at (100, 50) will return at (130, 60).
        frameBeforeAudio_->x += now.minX() - audioFrameAtDragStart_->minX();
        frameBeforeAudio_->y += now.minY() - audioFrameAtDragStart_->minY();
        preferences_.set(audioCompanionOriginKey, std::vector<double>{frameBeforeAudio_->x, frameBeforeAudio_->y});
        audioFrameAtDragStart_.reset();
        return;
    }
    if (showsAudioControls() && audioFrameAtDragStart_ && !panel_) {
        preferences_.remove(audioCompanionOriginKey);
        audioFrameAtDragStart_.reset();
        return;
    }
    // An ordinary drag saves the whole frame and removes the separate origin, which would
    // otherwise override it when the panel is next created.
    saveFrame();
    preferences_.remove(audioCompanionOriginKey);
    audioFrameAtDragStart_.reset();
}

void FennoluxPetWindowController::saveFrame() {
    if (!panel_) return;
    // The destination of a running resize is saved, not a frame on the way. makePanelIfNeeded
    // reads the four numbers back in this order.
    Rect f = panelFrame();
    preferences_.set(frameAutosaveName, std::vector<double>{f.x, f.y, f.width, f.height});
}

// MARK: rendering state

void FennoluxPetWindowController::refreshRenderingState() {
    // No panel counts as covered, so rendering stays off until one exists.
    bool occluded = !panel_ || panel_->isOccluded();
    isRenderingActive.set(panel_ && isVisible() && isUserSessionActive_ && isDisplayAwake_ && !occluded);
    // Made on the first refresh and kept. Its callback may come later through the run loop, hence
    // the weak token.
    if (!videoAvailability_) {
        std::weak_ptr<bool> weak = alive_;
        videoAvailability_ = std::make_unique<PibbetVideoAvailability>(
            std::make_unique<SystemFocusIntervalScheduler>(&loop_), [this, weak](bool available) {
                if (!weak.expired()) updateVideoPlaybackAvailability(available);
            });
    }
    // Being covered is passed separately here, whereas `isRenderingActive` above turns off for it
    // at once.
    videoAvailability_->update(isVisible() && isUserSessionActive_ && isDisplayAwake_, occluded);
}

void FennoluxPetWindowController::updateSpotifyAvailability() {
    auto& spotify = controller_.sessionAudio().spotify();
    // Whether the pet is visible plays no part, so hiding it does not make Spotify unavailable. A
    // reconcile is scheduled on a change alone.
    bool available = isDisplayAwake_ && isUserSessionActive_;
    if (spotify.available != available) {
        spotify.available = available;
        spotify.scheduleReconcile();
    }
}

void FennoluxPetWindowController::setDisplayAwake(bool awake) {
    // Repeated notices are ignored. The flag is stored before the two updates because both read
    // it; setUserSessionActive follows the same order.
    if (awake == isDisplayAwake_) return;
    isDisplayAwake_ = awake;
    updateSpotifyAvailability();
    refreshRenderingState();
}

void FennoluxPetWindowController::setUserSessionActive(bool active) {
    if (active == isUserSessionActive_) return;
    isUserSessionActive_ = active;
    updateSpotifyAvailability();
    refreshRenderingState();
}

} // namespace orvane
