#pragma once

// What one build of the pet view sees: the two controllers, its view state, the tracker and the
// environment's values. Cheap to copy; actions keep a copy and read the controllers at the moment
// they run, so a click always acts on the timer as it is then.

#include "platform/observe/Published.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/State.h"
#include "platform/ui/TaskToken.h"
#include "ui/companion/FennoluxPetView.h"

#include <memory>

namespace orvane {

class FennoluxPetMouseLookTracker;

class FennoluxPetView::Scope {
public:
    FocusAppController& controller;
    FennoluxPetWindowController& windowController;
    const platform::Clock& clock;
    platform::RunLoop& loop;
    // Whether the pointer is over a part of the pet, read by the part it changes alone (a view of
    // its own that observes it, `hoverPart`): the pointer coming and going builds that part again,
    // not the whole pet.
    using Hover = std::shared_ptr<platform::Published<bool>>;
    Hover isHovering;         // over the pet: the chips show
    Hover isFootBarHovering;  // over the foot bar: its handle grows
    platform::ui::State<bool> showsCompletion;
    std::shared_ptr<FennoluxPetMouseLookTracker> mouseLookTracker;
    bool accessibilityReduceMotion = false;
    platform::ui::DynamicTypeSize dynamicTypeSize = platform::ui::DynamicTypeSize::large;

    FennoluxPetPresentation presentation() const;
    bool reducesMotion() const;
    bool tracksMouseLook(const FennoluxPetPresentation& presentation) const;
    bool largeText() const { return isLargeText(dynamicTypeSize); }

    platform::ui::View composition(const FennoluxPetPresentation& presentation) const;

    // `build`'s part of the pet in a view of its own, built again alone when `hover` changes.
    platform::ui::View hoverPart(const Hover& hover, platform::ui::View (Scope::*build)() const) const;
    // Sets `hover`, easing out over `duration` unless motion is reduced.
    void setHover(const Hover& hover, bool hovering, double duration) const;

    // Chips, shown while the pointer is over the pet.
    platform::ui::View chips() const;
    void toggleWallpaperHidden(bool shownAsHidden) const;
    platform::ui::Color accentColor(const FennoluxPetPresentation& presentation) const;

    // Session slot.
    platform::ui::View audioCompanion() const;
    std::string speechText(const FennoluxPetPresentation& presentation) const;
    platform::ui::View speechBubble(const std::string& text) const;
    platform::ui::View statusCapsule(const FennoluxPetPresentation& presentation) const;
    platform::ui::View actionCard(const FennoluxPetPresentation& presentation) const;
    void performPrimaryAction() const;
    void performSecondaryAction(FloatingTimerPresentation::SecondaryAction action) const;

    // Stage.
    platform::ui::View stage(const FennoluxPetPresentation& presentation) const;
    platform::ui::View footBar() const;
    void handleSpriteClick() const;

    // Reactions.
    void synchronizeLargeText() const;
    void closeActionsOnModeChange() const;
    void updateMouseLookTracking(bool tracks) const;
    void completionTask(const platform::ui::TaskToken& token) const;

private:
    // Closes the action card, resizing the panel (animated when asked).
    void collapseActions(bool animated) const;
};

} // namespace orvane
