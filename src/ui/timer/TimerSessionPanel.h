#pragma once

// The compact panel that the tray popover and the Quick Focus panel show whenever the timer is
// not idle: the running layout while a focus or a break runs or is paused, the between-sessions
// layout when a break or a preset's next round is ready. It measures its content, reports the
// size it wants (never wider than 380 points, never taller than the budget; beyond that the
// content scrolls), asks before a focus or a preset is ended, and tells its host when an action
// has done what the panel was shown for.

#include "platform/display/Geometry.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"
#include "ui/design/DashboardNavigationState.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

class FocusAppController;
class TimerSurfaceLimits;

struct TimerSessionPanel {
    FocusAppController& controller;
    TimerSurfaceLimits& limits;
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    std::function<void()> onTogglePibbet;
    // Closes the host (the Quick Focus panel); none in the popover.
    std::function<void()> onDismiss;
    // An action ended what the panel was shown for.
    std::function<void()> onFinishedAction;
    std::function<void(platform::display::Size)> onPreferredSizeChange;

    platform::ui::View body(platform::ui::Context& context) const;

    // The primary button's face on the timer surfaces: the action's title with "pause.fill" for
    // pause and "play.fill" otherwise, across the full width, centred.
    static platform::ui::View primaryActionLabel(const FloatingTimerPresentation& presentation);

    // The view's own state.
    struct Local {
        platform::ui::State<double> contentHeight;
        platform::ui::State<bool> confirmsEndingFocus;
        platform::ui::State<bool> confirmsEndingPreset;
        bool reducesMotion = false;
    };

    // ---- The shell.

    // At most 380 wide; as high as the content (at least 1 point) up to the budget.
    platform::display::Size preferredSize(double contentHeight) const;
    // The content scrolls only when it is taller than the budget.
    bool scrollsContent(double contentHeight) const;
    void performPrimaryAction(const FloatingTimerPresentation::PrimaryAction& action) const;
    // Ending a focus or a preset only raises its question.
    void performSecondaryAction(FloatingTimerPresentation::SecondaryAction action, const Local& local) const;
    void runControllerThenFinish(void (FocusAppController::*operation)()) const;
    // The system setting (from the environment), the wallpaper setting or the controller's
    // mirror of the system setting.
    bool reducesMotion(bool accessibilityReduceMotion) const;

    // ---- The running layout.

    // "In focus · Round 2 of 4", "Short Break · Paused", … (shown upper-cased).
    std::string statusText(const FloatingTimerPresentation& presentation, bool paused) const;
    // "of 25 min · ends 2:30 PM", then the intention on a line of its own.
    std::string detailLine(const FloatingTimerPresentation& presentation, bool paused) const;
    // What comes after this session: (title, detail) rows.
    std::vector<std::pair<std::string, std::string>> upNextItems(const FloatingTimerPresentation& presentation) const;
    std::optional<std::string> soundSourceTitle() const;
    // The growing tree in the ring during a focus (sprout before half-way, then sapling); none
    // during a break, which shows a cup.
    std::optional<std::string> ringTreeImage(const FloatingTimerPresentation& presentation) const;

    // ---- The between-sessions layout.

    std::string completionHeadline(const FloatingTimerPresentation& presentation) const;
    // The controller's "Short Break starts in 4s" while an automatic start counts down.
    std::optional<std::string> countdownStatus() const;
    std::string completionDetail(const FloatingTimerPresentation& presentation) const;
    std::string primaryButtonTitle(const FloatingTimerPresentation::PrimaryAction& action) const;

private:
    platform::ui::View runningLayout(const FloatingTimerPresentation& presentation, bool paused, const Local& local) const;
    platform::ui::View completionLayout(const FloatingTimerPresentation& presentation, const Local& local) const;
    platform::ui::View statusRow(const FloatingTimerPresentation& presentation, bool paused) const;
    platform::ui::View progressRing(const FloatingTimerPresentation& presentation, bool paused, bool reducesMotion) const;
    platform::ui::View controlsRow(const FloatingTimerPresentation& presentation, const Local& local) const;
    platform::ui::View detailsBlock(const FloatingTimerPresentation& presentation) const;
    platform::ui::View secondaryButton(FloatingTimerPresentation::SecondaryAction action, const Local& local, bool onDark) const;
};

} // namespace orvane
