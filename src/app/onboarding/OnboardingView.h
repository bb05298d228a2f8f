#pragma once

#include "app/onboarding/OnboardingStep.h"
#include "model/settings/WallpaperDisplayMode.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

class FocusAppController;
class UpdateController;

// The content of the first-run setup window: a welcome page, the choice of the displays that show
// the wallpaper world (with the update notice), and the first focus session. The flow stores
// nothing itself: the display choice, the onboarding completion and the first focus go through
// the controller, the automatic update checks through the update controller. Starting the first
// focus or skipping it ends the flow through `onFinished`. Its entries live as long as the window.
struct OnboardingView {
    FocusAppController& controller;
    UpdateController* updates = nullptr;
    std::function<void()> onFinished;
    // The initial values of the view's state.
    OnboardingStep step = OnboardingStep::welcome;
    WallpaperDisplayMode displayMode = WallpaperDisplayMode::allScreens;
    bool notifyAboutUpdates = false;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
