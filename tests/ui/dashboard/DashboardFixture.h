#pragma once

// The whole dashboard view over the engine's controller, as its window hosts it: the window's
// editor states and navigation channel, at the window's size.

#include "TodayPageFixture.h"

#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/ProcessSettings.h"
#include "ui/dashboard/DashboardView.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/TimerPresetEditorState.h"

#include <memory>
#include <optional>
#include <string>

namespace orvane::testing {

struct DashboardFixture : TodayPageFixture {
    DashboardNavigationState navigation;
    std::shared_ptr<ProjectEditorState> projects = std::make_shared<ProjectEditorState>();
    std::shared_ptr<TimerPresetEditorState> presets = std::make_shared<TimerPresetEditorState>();
    UpdateController* updates = nullptr;
    // The window's look follows the stored theme: the fixture's own defaults keep it.
    ScopedStandardDefaults standard{defaults};
    std::unique_ptr<platform::ui::ViewDriver> window;

    ~DashboardFixture() override { window.reset(); }

    DashboardView view(std::optional<DashboardSection> selection = DashboardSection::today,
                       DashboardSettingsSection settingsSection = DashboardSettingsSection::timer) {
        projects->follow(c().projects());
        return DashboardView{
            .updates = updates,
            .controller = c(),
            .onToggleFennolux = [] {},
            .onDefineWallpaperArea = [] {},
            .onOpenResolutionPreview = [] {},
            .selection = selection,
            .settingsSection = settingsSection,
            .projectEditorState = projects,
            .timerEditorState = presets,
            .navigationState = navigation,
            .browsedWorldID = c().activeWorldID().get(),
            .theme = ForestTheme::active(),
        };
    }
    platform::ui::ViewDriver& open(DashboardView dashboard) {
        window = std::make_unique<platform::ui::ViewDriver>(std::move(dashboard), platform::ui::Size{1320, 820},
                                                            platform::ui::Environment{}.withRunLoop(engine.loop));
        settle();
        return *window;
    }
    platform::ui::ViewDriver& open(std::optional<DashboardSection> selection = DashboardSection::today,
                                   DashboardSettingsSection settingsSection = DashboardSettingsSection::timer) {
        return open(view(selection, settingsSection));
    }
    // Lets appear actions and their state changes land.
    void settle() {
        for (int i = 0; i < 3; ++i) window->update();
    }
    bool shows(const std::string& identifier) {
        settle();
        return static_cast<bool>(window->identifier(identifier));
    }
    void click(std::string_view text) {
        window->tap(window->text(text));
        settle();
    }
    void clickLabel(std::string_view label) {
        window->tap(window->label(label));
        settle();
    }
    // Completes the running session in one jump of the clock, so an open window redraws once
    // rather than once a second.
    void completeSession() {
        const auto& session = c().activeSession().get();
        ASSERT_TRUE(session);
        engine.loop.sleep(session->plannedDurationSeconds);
        engine.loop.advance(1);
        if (window) settle();
    }
    // An edit of a new project that has not been saved.
    void editProject() {
        auto draft = ProjectDraft::newProject(engine.now());
        projects->originalDraft.set(draft);
        draft.project.name = "Thesis";
        projects->draft.set(draft);
    }
};

} // namespace orvane::testing
