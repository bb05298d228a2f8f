#pragma once

// The small pieces that the start panel and the session panel share, in the tray popover and in
// the Quick Focus panel: the header row with the brand word, today's summary and the icon
// buttons, and the parts of the picker rows. None keeps state; they read the controller and call
// it or their closures.

#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/Environment.h"
#include "platform/ui/View.h"
#include "ui/design/DashboardNavigationState.h"
#include "ui/design/QuickPanelIconButton.h"
#include "ui/design/QuickPanelRowHeightKey.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

// The picker rows' height here: 44 points unless a surrounding view set another.
inline double quickPanelRowHeight(const platform::ui::Environment& environment) {
    return environment.get<QuickPanelRowHeightKey>();
}

// "Today · 75 min · 3 sessions", "75 min · 3 sessions", "75 min today", "75 min": the four
// wordings of a day's completed focus sessions and their seconds, longest first.
std::vector<std::string> todaySummaryWordings(std::int64_t sessions, double focusSeconds);

// One line: the first of `variants` (longest first, at least one) that fits the width, in
// Figtree 12. Its help and label are the first variant unless `help` is given.
struct QuickPanelSummaryText {
    std::vector<std::string> variants;
    platform::ui::Color color;
    std::optional<std::string> help{};

    platform::ui::View body() const;
};

// Shows or hides the world on the desktop (the saved wallpaper setting).
struct WorldVisibilityButton {
    FocusAppController& controller;

    platform::ui::View body(platform::ui::Context& context) const;
};

// Shows or hides the companion, drawn as the companion's icon (Halloween skin under Halloween
// art); an empty tile while no icon can be had.
struct QuickPanelPibbetButton {
    std::function<void()> action;

    platform::ui::View body(platform::ui::Context& context) const;
};

// The face of a picker row: icon, title (one line, whole in its help; tertiary when it stands
// for a missing choice), what the row chooses and a chevron, the whole row high and clickable.
struct QuickPanelListRowLabel {
    std::string title;
    bool isPlaceholder = false;
    std::string kind;
    platform::ui::View icon;

    platform::ui::View body(platform::ui::Context& context) const;
};

// The hairline between picker rows.
struct QuickPanelListDivider {
    platform::ui::View body() const;
};

// The header row. With `onDismiss` (the Quick Focus panel) it ends with a close button; without
// it (the popover) it offers the world-visibility button instead.
struct QuickPanelHeader {
    FocusAppController& controller;
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    std::function<void()> onTogglePibbet;
    std::function<void()> onDismiss{};

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
