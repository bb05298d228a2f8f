#pragma once

// The content of the dashboard window. Its window owner builds one per window with the place to
// open on and hosts it; the view then moves wherever the navigation state's requests send it.

#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "ui/dashboard/DashboardNavigationState.h"
#include "ui/dashboard/DashboardSection.h"
#include "ui/dashboard/DashboardSettingsSection.h"
#include "ui/dashboard/DashboardWorldSection.h"
#include "world/theme/ForestTheme.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class FennoluxPetWindowController;
class FocusAppController;
class ProjectEditorState;
class TimerPresetEditorState;
class UpdateController;

struct DashboardView {
    // Absent: the program has no update settings page.
    UpdateController* updates = nullptr;
    std::weak_ptr<FennoluxPetWindowController> pibbet;
    FocusAppController& controller;
    std::function<void()> onToggleFennolux;
    std::function<void()> onDefineWallpaperArea;
    std::function<void()> onOpenResolutionPreview;
    // Where the view opens; no section reads as today.
    std::optional<DashboardSection> selection;
    DashboardWorldSection worldSection = DashboardWorldSection::live;
    DashboardSettingsSection settingsSection = DashboardSettingsSection::timer;
    std::shared_ptr<ProjectEditorState> projectEditorState;
    std::shared_ptr<TimerPresetEditorState> timerEditorState;
    DashboardNavigationState& navigationState;
    std::string browsedWorldID;
    bool isShowingResetConfirmation = false;
    std::optional<UUID> selectedArchiveObjectID;
    std::optional<UUID> requestedHistorySessionID;
    bool keepsLiveWorldMounted = false;
    ForestTheme theme;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
