#pragma once

// The dashboard as a measurement shows it: over a controller, on one page, with nothing behind its
// buttons that open other windows.

#include "session/FocusAppController.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"

#include <memory>

namespace orvane::bench {

inline DashboardView dashboardOn(FocusAppController& c, DashboardSection section, DashboardNavigationState& navigation) {
    return DashboardView{
        .controller = c,
        .onToggleFennolux = [] {},
        .onDefineWallpaperArea = [] {},
        .onOpenResolutionPreview = [] {},
        .selection = section,
        .projectEditorState = std::make_shared<ProjectEditorState>(),
        .timerEditorState = std::make_shared<TimerPresetEditorState>(),
        .navigationState = navigation,
        .browsedWorldID = c.activeWorldID().get(),
        .theme = ForestTheme::active(),
    };
}

} // namespace orvane::bench
