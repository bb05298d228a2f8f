#pragma once

// The start panel of the tray popover and the Quick Focus panel: the planting dial with the
// minutes figure, the ±5 buttons and a status line; plain focus or a timer preset; the project,
// task, world element and intention; and the Start button (Ctrl+Enter from anywhere in it).
// Every value shown comes from the start configuration and every change goes through it; the
// view keeps only whether the task picker is open and what the dial previews during a drag.

#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/TimerLaunchMenuEntry.h"
#include "ui/design/DashboardNavigationState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;
class TimerSurfaceLimits;

struct TimerStartView {
    FocusAppController& controller;
    TimerSurfaceLimits& limits;
    std::function<void(DashboardNavigationState::Destination)> onNavigate;
    std::function<void()> onTogglePibbet;
    // The Quick Focus panel's close button; none in the popover.
    std::function<void()> onDismiss;
    // A session started from the panel.
    std::function<void()> onStarted;
    // The size the panel asks its window for, each time it changes: the full panel, or more where
    // what it shows (a message) needs it, within the surface's room.
    std::function<void(platform::display::Size)> onPreferredSizeChange = {};

    platform::ui::View body(platform::ui::Context& context) const;

    // ---- What the panel shows, worked out from the controller as it is now.

    // The task integration is connected, shows lists and may be read.
    bool usesTaskIntegration() const;
    // The full panel, or taller where its content is (`contentHeight`, what it shows at its own
    // height), within the surface's room: beyond that the content scrolls.
    platform::display::Size preferredSize(double contentHeight) const;
    // The surface offers less height than the full panel (600 points with the task row, else
    // 556): spacing, paddings and rows tighten.
    bool isHeightConstrained() const;
    std::optional<FocusProject> currentProject() const;
    // The line under the ±5 buttons.
    std::string presetSummary() const;
    // The presets that get a segment after "Custom": the first three, with the selected one in
    // the third place when it is not among them.
    std::vector<TimerPreset> visiblePresets() const;
    std::vector<TimerLaunchMenuEntry> presetMenuEntries() const;
    // The chosen world's name, whatever its availability; "Unavailable world" for an unknown id.
    std::string worldName() const;
    // The "Tree" heading and the theme's species, then, with two available worlds or more, a
    // separator, the "World" heading and those worlds.
    std::vector<TimerLaunchMenuEntry> worldElementMenuEntries() const;

private:
    struct Local;
    platform::ui::View panel(const Local& local, bool scrolls) const;
    platform::ui::View heroRow(const Local& local) const;
    // What went wrong (a failed save first, then a preset's problem), whole; empty when nothing did.
    platform::ui::View messageRow() const;
    platform::ui::View presetRow() const;
    platform::ui::View setupCard(const Local& local) const;
    platform::ui::View intentionRow(const Local& local) const;
    platform::ui::View startButton(const Local& local) const;
};

} // namespace orvane
