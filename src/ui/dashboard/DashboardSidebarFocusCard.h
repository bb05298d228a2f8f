#pragma once

// The compact timer card in the dashboard's sidebar: what the timer is doing at a glance and the
// buttons to act on it. It draws from the one presentation every timer surface shows (without the
// short completion moment) and owns no timer state: each button calls the controller.
//
// Three looks: idle (the next focus a start would begin), running (a focus or break, running or
// paused; dark in every appearance) and ready (a pending break, or a preset's next round). Ending
// a preset always asks first.

#include "platform/ui/Button.h"
#include "platform/ui/Context.h"
#include "platform/ui/State.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"

#include <functional>
#include <string>

namespace orvane {

class FocusAppController;

struct DashboardSidebarFocusCard {
    FocusAppController* controller = nullptr;
    // The expand button of the running look; where it leads is the dashboard's business.
    std::function<void()> onOpenFocusView;

    platform::ui::View body(platform::ui::Context& context) const;

    // The card's icon button: ending a preset only raises the confirmation; every other action
    // runs at once.
    void performSecondaryTimerAction(FloatingTimerPresentation::SecondaryAction action, const platform::ui::State<bool>& confirmsEndingPreset) const;

    // How the card shows a secondary action: its title (help text and accessibility label) and
    // its symbol.
    static std::string secondaryTitle(FloatingTimerPresentation::SecondaryAction action);
    static std::string secondarySymbol(FloatingTimerPresentation::SecondaryAction action);

private:
    platform::ui::View idleLook(const FloatingTimerPresentation& presentation) const;
    platform::ui::View runningLook(const FloatingTimerPresentation& presentation, const platform::ui::State<bool>& confirmsEndingPreset) const;
    platform::ui::View readyLook(const FloatingTimerPresentation& presentation, const platform::ui::State<bool>& confirmsEndingPreset) const;
    // The icon button of a secondary action, its symbol framed by `frame`.
    platform::ui::View secondaryButton(FloatingTimerPresentation::SecondaryAction action, const platform::ui::State<bool>& confirmsEndingPreset,
                                       const platform::ui::Frame& frame, const platform::ui::ButtonStyle& style) const;
};

} // namespace orvane
