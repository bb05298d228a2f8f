// The pet's stage: the sprite with its badge and pumpkin, the foot bar under it, and what a click
// on either does.

#include "ui/design/HalloweenNoticeView.h"
#include "companion/FennoluxPetMouseLookTracker.h"
#include "model/species/TreeSpecies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetInteractionSurface.h"
#include "ui/companion/FennoluxPetSpriteView.h"
#include "ui/companion/FennoluxPetView.h"
#include "ui/companion/FennoluxPetViewScope.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvanePalette.h"
#include "wallpaper/AssetSpriteView.h"

namespace orvane {

using namespace platform::ui;

namespace {

// False both without a session and for a session of another kind.
bool hasActiveFocus(const FocusAppController& controller) {
    const auto& session = controller.activeSession().get();
    return session && session->kind == SessionKind::focus;
}

} // namespace

// The first match wins: a drag beats a look, and a look beats the presentation's own pose. Reduced
// motion rules out the first two, so a pet dragged left with reduced motion still shows the
// presentation's animation, not the left run.
FennoluxPetAnimation FennoluxPetView::currentAnimation(const FennoluxPetPresentation& presentation, bool isDragging,
                                                       bool dragsLeft, bool reducesMotion, std::optional<int> directionIndex) {
    if (isDragging && !reducesMotion) return dragsLeft ? FennoluxPetAnimation::runningLeft() : FennoluxPetAnimation::runningRight();
    if (presentation.allowsMouseLook && !reducesMotion && directionIndex) return FennoluxPetAnimation::look(*directionIndex);
    return presentation.animation;
}

// Takes the species from the session and the growth stage from the timer: progress 0.49 gives the
// sprout, 0.5 already gives the sapling. Without a running focus there is no image, and so no
// badge.
std::optional<std::string> FennoluxPetView::growingTreeImage(const FocusAppController& controller) {
    // This check also guarantees that the session dereferenced on the next line exists.
    if (!hasActiveFocus(controller)) return std::nullopt;
    const auto& session = *controller.activeSession().get();
    // The session's own species wins over the setting, so choosing another tree during a session
    // that has one leaves its badge alone.
    std::string id = session.rewardTreeSpeciesID.value_or(controller.settings().get().selectedTreeSpeciesID);
    const TreeSpecies& species = TreeSpecies::resolve(id);
    const auto& stage = controller.timerProgress().get() < 0.5 ? species.sproutAssetPath : species.saplingAssetPath;
    // A species without art for the chosen stage shows its main image instead.
    return stage.value_or(species.assetPath);
}

void FennoluxPetView::Scope::handleSpriteClick() const {
    if (presentation().opensQuickFocus) {
        windowController.openQuickFocus();
        return;
    }
    // The closure takes the window controller's address, so it does not depend on this scope.
    FennoluxPetWindowController* window = &windowController;
    // With reduced motion no animation is passed; otherwise the toggle eases in and out over 0.18
    // s.
    withAnimation(reducesMotion() ? std::nullopt : std::optional(Animation::easeInOut(0.18)), [window] { window->toggleActions(); });
}

View FennoluxPetView::Scope::stage(const FennoluxPetPresentation& presentation) const {
    // Copied by value because the click closures are kept by the views and can run after this call
    // has returned.
    Scope scope = *this;
    auto click = [scope] { scope.handleSpriteClick(); };
    bool reduces = reducesMotion();
    const auto& settings = controller.wallpaperSettings().get();
    // One of the three is enough, so a running focus session reduces the pet's work even when the
    // performance mode does not.
    bool reducedPerformance = controller.isRenderingThrottled().get() || hasActiveFocus(controller) ||
                              settings.performanceMode == WallpaperPerformanceMode::reduced;

    // The pose while the eyes rest; the sprite follows the tracker's directions itself, so that a
    // pointer moving around the pet redraws the sprite alone.
    bool dragging = windowController.isDragging();
    // Passing no direction keeps the look pose out of this choice, leaving only a drag or the
    // presentation's animation.
    FennoluxPetAnimation resting = FennoluxPetView::currentAnimation(
        presentation, dragging, windowController.dragDirection() == FennoluxPetDragDirection::left, reduces, std::nullopt);
    // Dragging must be excluded here: the sprite puts the tracker's direction above the pose it is
    // given, so a tracker passed during a drag would replace the running pose with a look.
    bool followsPointer = presentation.allowsMouseLook && !reduces && !dragging;
    // A null tracker also ends the following, as the sprite resets its subscription when the
    // tracker it is given changes.
    View sprite = FennoluxPetSpriteView{resting,   reduces, reducedPerformance, windowController.isRenderingActive(), nullptr,
                                        followsPointer ? mouseLookTracker.get() : nullptr};
    // The button and the interaction surface fill the same 144 by 156 area and share one click
    // handler. The button carries the label, value and hint for accessibility, while the surface
    // is given the window controller. Its hover callback is empty because hovering the sprite
    // changes nothing here.
    View spriteArea = ZStack({
                                 Button(sprite.frame(144, 156).accessibilityHidden(), click)
                                     .buttonStyle(ButtonStyle::plain())
                                     .frame(144, 156)
                                     .contentShape(Shape::rectangle())
                                     .accessibilityLabel("Pibbet")
                                     .accessibilityValue(presentation.statusText)
                                     .accessibilityHint(presentation.opensQuickFocus
                                                            ? "Click to open Quick Focus or drag to move Pibbet"
                                                            : "Click to show session actions or drag to move Pibbet"),
                                 View(FennoluxPetInteractionSurface{windowController, click, [](bool) {}}).frame(144, 156),
                             })
                          .frame(144, 156);

    // The badge takes no hits, so a click on it still reaches the sprite below. It is hidden from
    // accessibility as well, being decoration only.
    if (auto image = FennoluxPetView::growingTreeImage(controller)) {
        View badge = View(AssetSpriteView{*image, 30, 1})
                         .frame(38, 38, Alignment::bottom())
                         .background(Shape::circle().fill(OrvanePalette::surface().opacity(0.94)).shadow(Color::black().opacity(0.25), 5, 0, 3))
                         .clipShape(Shape::circle())
                         .offset(-4, -30)
                         .allowsHitTesting(false)
                         .accessibilityHidden()
                         .accessibilityIdentifier("pibbet.treeBadge");
        spriteArea = spriteArea.overlay(badge, Alignment::bottomTrailing());
    }
    // Sits in the corner opposite the badge, so both can show at once, and lets clicks through in
    // the same way.
    if (settings.halloweenDecorationsEnabled) {
        View pumpkin = View(HalloweenPumpkinView{48})
                           .offset(-8, -8)
                           .allowsHitTesting(false)
                           .accessibilityHidden()
                           .accessibilityIdentifier("pibbet.pumpkin");
        spriteArea = spriteArea.overlay(pumpkin, Alignment::bottomLeading());
    }

    return VStack(HorizontalAlignment::center, 0, {spriteArea, hoverPart(isFootBarHovering, &Scope::footBar)});
}

View FennoluxPetView::Scope::footBar() const {
    // Set by the hover callback of the interaction surface below, which closes the loop between
    // pointer and handle size.
    bool hovered = (*isFootBarHovering)();
    Color handleFill = windowController.isDragging() ? OrvanePalette::moss() : OrvanePalette::textSecondary().opacity(0.72);
    // The capsule grows from 34 by 4 to 42 by 5 on hover, but the outer 48 by 12 frame stays
    // fixed, so hovering never shifts the layout.
    View handle = Shape::capsule()
                      .fill(handleFill)
                      .frame(hovered ? 42 : 34, hovered ? 5 : 4)
                      .shadow(Color::black().opacity(0.25), 2, 0, 1)
                      .accessibilityIdentifier("pibbet.footHandle")
                      .frame(48, 12);
    FennoluxPetWindowController* window = &windowController;
    // Shared by the button and the surface, so both routes open the same setup.
    auto openSetup = [window] { window->openTimerConfiguration(); };
    Scope scope = *this;
    // Same layering as the sprite: an accessible button with an interaction surface of equal size.
    // Here the hover callback matters, as it changes the hover state with a duration of 0.12.
    return ZStack({
                      Button(handle, openSetup)
                          .buttonStyle(ButtonStyle::plain())
                          .accessibilityLabel("Open timer setup")
                          .accessibilityHint("Click to configure focus or drag to move Pibbet"),
                      View(FennoluxPetInteractionSurface{windowController, openSetup,
                                                         [scope](bool hovering) { scope.setHover(scope.isFootBarHovering, hovering, 0.12); }})
                          .frame(48, 12),
                  })
        .frame(48, 12)
        .help("Open timer setup or drag to move Pibbet");
}

} // namespace orvane
