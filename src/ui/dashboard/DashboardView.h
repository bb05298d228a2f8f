#pragma once

// The content of the dashboard window: a fixed sidebar of the dashboard's sections and a detail
// column with the page of the chosen one. Its window owner builds one per window with the place
// to open on; the view then moves wherever the sidebar, its pages and the navigation state's
// requests send it. Every move that would leave unsaved project edits behind asks first.

#include "platform/foundation/UUID.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Context.h"
#include "platform/ui/State.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"
#include "ui/dashboard/DashboardWorldSection.h"
#include "ui/design/DashboardNavigationState.h"
#include "ui/design/DashboardSection.h"
#include "ui/design/DashboardSettingsSection.h"
#include "world/theme/ForestTheme.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
    std::weak_ptr<FennoluxPetWindowController> pibbet{};
    FocusAppController& controller;
    std::function<void()> onToggleFennolux;
    std::function<void()> onDefineWallpaperArea;
    // Kept for the window owner; no page of the dashboard calls it.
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
    std::optional<UUID> selectedArchiveObjectID{};
    std::optional<UUID> requestedHistorySessionID{};
    bool keepsLiveWorldMounted = false;
    // Carried for the window's life; the pages draw from the controller's render state.
    ForestTheme theme;

    platform::ui::View body(platform::ui::Context& context) const;

    // ---- Where the view stands. The fields above give its first value; from then on the view
    // keeps it as its own state, and the operations below change only this.
    struct Navigation {
        std::optional<DashboardSection> selection;
        DashboardWorldSection worldSection = DashboardWorldSection::live;
        DashboardSettingsSection settingsSection = DashboardSettingsSection::timer;
        std::string browsedWorldID;
        bool isShowingResetConfirmation = false;
        std::optional<UUID> selectedArchiveObjectID;
        std::optional<UUID> requestedHistorySessionID;
        bool keepsLiveWorldMounted = false;
        // Settings was opened from elsewhere: its open page's tab takes the keyboard.
        bool settingsTakesKeyboard = false;
        bool operator==(const Navigation&) const = default;

        void openSettings(DashboardSettingsSection section);
        void showReward(const UUID& objectID);
        void showSession(const UUID& sessionID);
        void openHistory();
        void openLiveWorld();
        // Keeps the section as it is: only the World page's view changes.
        void openChapterOverview();
        void openToday();
        // A request of another surface: only the section and the settings page move.
        void apply(DashboardNavigationState::Destination destination);
        bool isShowingLiveWorld() const;
        // The section the detail column shows: no selection is today.
        DashboardSection shownSection() const;
    };
    Navigation initialNavigation() const;

    using Change = std::function<void(Navigation&)>;
    // Applies the navigation state's current request.
    void applyNavigationRequest(const platform::ui::State<Navigation>& navigation) const;
    // When the view is shown: the pending request, the projects' folders, and a browsed world the
    // registry no longer lists goes back to the active one.
    void handleAppear(const platform::ui::State<Navigation>& navigation) const;
    // Runs `change` now, or, while the project editor holds unsaved changes, parks it (replacing
    // any parked one) and asks "Discard unsaved changes?".
    void navigateGuarded(const platform::ui::State<Navigation>& navigation, Change change) const;
    // A fresh project draft in the editor and the Projects page; nothing at all while not idle.
    void startNewProject(const platform::ui::State<Navigation>& navigation, Date now) const;
    // Runs `action` behind the same guard.
    void runGuarded(std::function<void()> action) const;

    // Which page the Today entry shows for the timer's situation.
    enum class TodayDetail { today, focusInProgress, focusComplete };
    static TodayDetail todayDetail(FloatingTimerPresentation::Mode::Case mode);

    // ---- World page.

    // "Chapter 2 · 37 of 500 trees", or the active world's descriptor when it has no chapters.
    std::string worldCaption() const;

    // ---- Settings detail.

    std::set<DashboardSettingsSection> availableSettingsSections() const;
    // "1 on" or "2 on" on Integrations, counting the Reminders connection and Do Not Disturb.
    static std::map<DashboardSettingsSection, std::string> settingsBadges(bool remindersConnected, bool systemFocusEnabled);
    std::map<DashboardSettingsSection, std::string> settingsBadges() const;
    // None: as wide as the column.
    static std::optional<double> settingsContentMaxWidth(DashboardSettingsSection section);
    // Where the Projects page scrolls when the project under edit changes, and how.
    struct ProjectScroll {
        std::string target;
        platform::ui::Animation animation;
        bool operator==(const ProjectScroll&) const = default;
    };
    static ProjectScroll scrollProjectsOnDraftChange(bool hasDraft);

private:
    platform::ui::View sidebar(const platform::ui::State<Navigation>& navigation) const;
    platform::ui::View sidebarRow(const platform::ui::State<Navigation>& navigation, DashboardSection section) const;
    platform::ui::View detailColumn(const platform::ui::State<Navigation>& navigation, const platform::Clock& clock) const;
    platform::ui::View routedPage(const platform::ui::State<Navigation>& navigation, Date now, const platform::Clock& clock) const;
    platform::ui::View todayDetailPage(const platform::ui::State<Navigation>& navigation, Date now,
                                       const platform::Clock& clock) const;

    platform::ui::View liveWorldLayer(const platform::ui::State<Navigation>& navigation) const;
    platform::ui::View worldOverlayColumn(const platform::ui::State<Navigation>& navigation) const;
    platform::ui::View chapterOverviewPage(const platform::ui::State<Navigation>& navigation) const;
    platform::ui::View worldTitleBlock(bool onMap) const;

    platform::ui::View settingsDetail(const platform::ui::State<Navigation>& navigation) const;
    platform::ui::View settingsHeader(DashboardSettingsSection section) const;
    platform::ui::View settingsPage(const platform::ui::State<Navigation>& navigation, DashboardSettingsSection section) const;
    platform::ui::View localDataSection(const platform::ui::State<Navigation>& navigation) const;
};

} // namespace orvane
