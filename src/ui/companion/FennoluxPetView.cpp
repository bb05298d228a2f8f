/*
 * Builds what the pet's panel shows from the state of the two controllers. The host draws a clear
 * colour until the window controller says the pet is visible, then the pet view, whose body
 * observes the published flags and gathers controllers, view state and environment into a Scope.
 * One presentation is computed per build and decides the session slot, whether the eyes follow the
 * pointer and when the action card closes. The Scope's reactions write back to the window
 * controller: they set a flag first and ask for a resize second, since the panel's size is worked
 * out from those flags.
 */
#include "ui/companion/FennoluxPetView.h"

#include "audio/SessionAudioCoordinator.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubePlaybackController.h"
#include "companion/FennoluxPetMouseLookTracker.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "session/FocusAppController.h"
#include "ui/audio/SpotifyAudioControls.h"
#include "ui/audio/YouTubeVideoCard.h"
#include "ui/companion/FennoluxPetViewScope.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvaneAppearanceModifier.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;
using Mode = FloatingTimerPresentation::Mode;

namespace {

// How far the card above may reach into the sprite's 156-point area: the pet's art leaves its top
// 13 points clear, but for the tip of the Halloween hat.
constexpr double stageHeadroom = 10;

// Kept in view state behind a shared pointer, so body can fill in `tracker` on its first build
// without setting the state, and later builds find the same tracker.
struct TrackerHolder {
    std::shared_ptr<FennoluxPetMouseLookTracker> tracker;
};

} // namespace

// ---- Host

View FennoluxPetHostView::body(Context& context) const {
    // Observed before the early return, so the host of a hidden pet is still built again once the
    // pet is to be shown.
    context.observe(windowController.isVisible);
    if (!windowController.isVisible()) return View(Color::clear());
    return View(FennoluxPetView{controller, windowController});
}

// ---- Rules

bool FennoluxPetView::reducesMotion(bool accessibilityReduceMotion, const WallpaperSettings& settings, bool systemReduceMotionEnabled) {
    return accessibilityReduceMotion || settings.reduceMotion || systemReduceMotionEnabled;
}

bool FennoluxPetView::isPresentationPaused(const Mode& mode) {
    return mode.value == Mode::Case::focusPaused || mode.value == Mode::Case::breakPaused;
}

// A panel at x 100, y 50 and 220 wide gives (210, 148). The offset counts from the bottom edge
// because the pet stands at the panel's foot: a panel made taller by the action card leaves it the
// same.
std::optional<platform::display::Point> FennoluxPetView::mouseLookPetCenter(const FennoluxPetWindowController& windowController) {
    const auto& panel = windowController.panel();
    if (!panel) return std::nullopt;
    auto frame = panel->frame();
    // The view's bottom inset (8), the foot bar (12) and half the sprite's height (78).
    return platform::display::Point{frame.x + frame.width / 2, frame.y + 98};
}

// ---- Scope

FennoluxPetPresentation FennoluxPetView::Scope::presentation() const {
    return FennoluxPetPresentation::make(controller, clock.now(), showsCompletion.get());
}

bool FennoluxPetView::Scope::reducesMotion() const {
    return FennoluxPetView::reducesMotion(accessibilityReduceMotion, controller.wallpaperSettings().get(),
                                          controller.systemReduceMotionEnabled().get());
}

// One failed condition is enough to stop the eyes. Body hands the result to `onChange`, so the
// start of a drag or a covered window reaches updateMouseLookTracking through the next build.
bool FennoluxPetView::Scope::tracksMouseLook(const FennoluxPetPresentation& presentation) const {
    return windowController.isRenderingActive() && presentation.allowsMouseLook && !windowController.isDragging() &&
           !reducesMotion();
}

// The flag is cleared before the resize because applyPanelSize derives the new size from it; in
// the other order the panel would keep the card's size. With no card open the panel is left alone.
void FennoluxPetView::Scope::collapseActions(bool animated) const {
    if (!windowController.showsActions()) return;
    windowController.showsActions.set(false);
    windowController.applyPanelSize(animated);
}

// Runs on appearing and whenever the type size changes. Comparing first spares a resize when both
// sizes fall in the same layout, as between two standard ones.
void FennoluxPetView::Scope::synchronizeLargeText() const {
    if (largeText() == windowController.usesLargeTextLayout()) return;
    windowController.usesLargeTextLayout.set(largeText());
    windowController.applyPanelSize(false);
}

// Animation is a request here: applyPanelSize still sets the frame at once when motion is reduced
// or the panel is hidden.
void FennoluxPetView::Scope::closeActionsOnModeChange() const { collapseActions(true); }

void FennoluxPetView::Scope::updateMouseLookTracking(bool tracks) const {
    if (!tracks) {
        mouseLookTracker->stop();
        return;
    }
    // The callback holds the controller's address and a weak token of its lifetime instead of this
    // Scope. Once the token has expired it answers with no point and leaves the address unused.
    FennoluxPetWindowController* window = &windowController;
    std::weak_ptr<const bool> alive = windowController.lifetime();
    mouseLookTracker->start(mouseLookDeadzone, [window, alive]() -> std::optional<platform::display::Point> {
        if (alive.expired()) return std::nullopt;
        return FennoluxPetView::mouseLookPetCenter(*window);
    });
}

// Shows the completion for what is left of its effect, so a view built late joins midway: 1 second
// into a 3-second effect, the flag goes on and a timer clears it after 2 seconds. Without an
// effect or a pending break the flag is cleared.
void FennoluxPetView::Scope::completionTask(const TaskToken& token) const {
    const auto& effect = controller.completionEffect().get();
    if (!effect || !controller.pendingBreakKind().get()) {
        showsCompletion.set(false);
        return;
    }
    double elapsed = clock.now().timeIntervalSince(effect->startedAt);
    // Written as a negated test so that 0 / 0, from an effect of no length at its very start,
    // counts as over. A start time still in the future gives a negative elapsed time and shows
    // nothing either.
    if (!(elapsed >= 0 && elapsed / effect->duration < 1)) {
        showsCompletion.set(false);
        return;
    }
    showsCompletion.set(true);
    auto flag = showsCompletion;
    // A cancelled run leaves the flag to the run that replaced it.
    token.keep(loop.oneShot(std::max(0.0, effect->duration - elapsed), [flag, token] {
        if (!token.isCancelled()) flag.set(false);
    }));
}

View FennoluxPetView::Scope::audioCompanion() const {
    if (!windowController.showsAudioControls()) return View();
    auto& audio = controller.sessionAudio();
    FocusAppController* c = &controller;
    // Spotify's controls stay while its playback is still owned, even after another source has
    // been chosen. Body observes `isOwned`, so giving it up brings the change of card.
    if (controller.wallpaperSettings().get().focusSound.source == FocusSoundSource::spotify || audio.spotify().isOwned())
        return View(SpotifyAudioControls{audio.spotify(), [c] { c->syncSpotifyPlayback(); }});
    return View(YouTubeVideoCard{audio.youtube(), [c] { c->syncYouTubePlayback(); }});
}

View FennoluxPetView::Scope::composition(const FennoluxPetPresentation& presentation) const {
    View slot;
    // An open action card takes the slot whatever the mode. Otherwise a running or paused timer
    // gets the capsule and the remaining modes the bubble.
    if (windowController.showsActions()) {
        slot = actionCard(presentation).transition(Transition::opacity().combined(Transition::move(Edges::bottom)));
    } else {
        switch (presentation.mode.value) {
        case Mode::Case::focusRunning:
        case Mode::Case::focusPaused:
        case Mode::Case::breakRunning:
        case Mode::Case::breakPaused: slot = statusCapsule(presentation); break;
        default: slot = speechBubble(speechText(presentation)); break;
        }
    }
    // The same size the window controller gives the panel, before any clamping to the screen, so
    // view and window agree without measuring the content.
    auto size = windowController.panelContentSize();
    return VStack(HorizontalAlignment::center, 4,
                  {
                      hoverPart(isHovering, &Scope::chips),
                      audioCompanion(),
                      slot,
                      Spacer(0),
                      // The sprite's area keeps room above the pet's head that its art leaves
                      // clear: a card too tall for the window (the idle sentence on two lines)
                      // reaches into it rather than push the chips out over the window's top.
                      VStack(HorizontalAlignment::center, 0, {stage(presentation)}).padding(Edges::top, -stageHeadroom),
                  })
        .padding(EdgeInsets{.top = 0, .leading = 8, .bottom = 8, .trailing = 8})
        .frame(size.width, size.height)
        .contentShape(Shape::rectangle());
}

View FennoluxPetView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(controller.sessionAudio().spotify().isOwned);
    for (auto* flag : {&windowController.showsAudioControls, &windowController.showsVideo,
                       &windowController.isPinnedAboveOtherFloatingWindows, &windowController.showsActions,
                       &windowController.usesLargeTextLayout, &windowController.isDragging, &windowController.isRenderingActive})
        context.observe(*flag);
    context.observe(windowController.dragDirection);

    platform::RunLoop* loop = context.runLoop();
    // The tracker and the completion timer both need the run loop, so without one nothing is
    // drawn.
    if (!loop) return View();
    // The hover flags are deliberately absent from the observed ones above; observing them here
    // would rebuild the whole pet as the pointer comes and goes.
    auto isHovering = context.state(std::make_shared<platform::Published<bool>>(false)).get();
    auto isFootBarHovering = context.state(std::make_shared<platform::Published<bool>>(false)).get();
    auto showsCompletion = context.state(false);
    auto holder = context.state(std::make_shared<TrackerHolder>());
    auto& tracker = holder.get()->tracker;
    if (!tracker) tracker = std::make_shared<FennoluxPetMouseLookTracker>(windowController.display(), *loop);

    Scope scope{controller,
                windowController,
                context.clock(),
                *loop,
                isHovering,
                isFootBarHovering,
                showsCompletion,
                tracker,
                context.environment().reduceMotion,
                context.environment().get<DynamicTypeSizeKey>()};
    FennoluxPetPresentation presentation = scope.presentation();
    bool tracks = scope.tracksMouseLook(presentation);
    // The effect's id keys the completion task below, so a new effect starts a new run while other
    // rebuilds leave the current one going.
    std::optional<platform::UUID> completionID;
    if (const auto& effect = controller.completionEffect().get()) completionID = effect->id;

    // The tracker is started or stopped with this build's value on appearing, and `onChange`
    // carries later values. Leaving the screen stops it whatever the last value was.
    return scope.composition(presentation)
        .onHover([scope](bool hovering) { scope.setHover(scope.isHovering, hovering, 0.14); })
        .modifier(OrvaneAppearanceModifier{})
        .onAppear([scope, tracks] {
            scope.synchronizeLargeText();
            scope.updateMouseLookTracking(tracks);
        })
        .onChange(scope.dynamicTypeSize, [scope] { scope.synchronizeLargeText(); })
        .onChange(presentation.mode, [scope] { scope.closeActionsOnModeChange(); })
        .onChange(tracks, [scope](const bool&, const bool& now) { scope.updateMouseLookTracking(now); })
        .onDisappear([tracker] { tracker->stop(); })
        .task(completionID, [scope](TaskToken token) { scope.completionTask(token); });
}

} // namespace orvane
