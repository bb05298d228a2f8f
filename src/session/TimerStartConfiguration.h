#pragma once

// The model behind every control that sets up the next focus: preset, project, world, tree,
// minutes, intention and task. It hides the difference between a plain focus and a preset:
// without a selected preset a choice goes straight to the controller's own settings; with one it
// goes into the preset's launch draft, the overrides for its next start, and the stored preset
// stays as it is. It keeps no choice of its own: every value is read from the controller each
// time. The controller makes it on first use and keeps it; it holds the controller without
// owning it.
//
// While a session, a preset run or a pending break is there, every change but the task choice is
// ignored; the views disable their controls then.

#include "model/presets/TimerPreset.h"
#include "model/tasks/ExternalTaskReference.h"
#include "platform/foundation/UUID.h"
#include "session/TimerLaunchMenuEntry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

class TimerStartConfiguration {
public:
    explicit TimerStartConfiguration(FocusAppController& controller) : controller_(controller) {}
    TimerStartConfiguration(const TimerStartConfiguration&) = delete;
    TimerStartConfiguration& operator=(const TimerStartConfiguration&) = delete;

    // The user set the minutes without a preset: a project chosen afterwards keeps them instead of
    // bringing its own, until a focus starts or the preset selection changes.
    bool explicitDuration = false;
    // The user picked a tree without a preset: a project chosen afterwards keeps it, for good.
    bool explicitElement = false;

    FocusAppController& controller() const { return controller_; }
    std::optional<TimerPreset> selectedTimerPreset() const;

    // ---- The next start's values: the launch draft's, else the selected preset's, else the
    // controller's own.

    // No session, no preset run and no pending break.
    bool isIdle() const;
    UUID projectID() const;
    std::string worldID() const;
    std::string treeSpeciesID() const;
    // With a draft or a preset, their intention or nothing, never the other's.
    std::string focusIntention() const;
    std::int64_t focusMinutes() const;

    // ---- Changes.

    void selectTimerPreset(const std::optional<UUID>& presetID);
    // Clamped to 1…180.
    void setFocusMinutes(std::int64_t minutes);
    void selectProject(const UUID& projectID);
    void selectWorld(const std::string& worldID);
    void selectTreeSpecies(const std::string& speciesID);
    void setFocusIntention(const std::string& text);
    // Taken at once, whatever the state. When idle, a task whose list belongs to another project
    // brings that project along.
    void selectTask(const std::optional<ExternalTaskReference>& task);
    // True when a session runs afterwards.
    bool startFocus();

    // One entry per project (with its colour and, when tasks are connected, its lists and open
    // task count), a separator, and "New Project…" running `onNewProject`.
    std::vector<TimerLaunchMenuEntry> projectMenuEntries(std::function<void()> onNewProject);
    // One entry per species of the forest theme in use, in its order, the next start's species
    // checked; choosing one runs `selectTreeSpecies`.
    std::vector<TimerLaunchMenuEntry> treeSpeciesMenuEntries();

private:
    // The fields a launch-draft update sets; the others keep their effective values.
    struct LaunchDraftChange {
        std::optional<UUID> projectID{};
        std::optional<std::string> worldID{};
        std::optional<std::string> treeSpeciesID{};
        std::optional<std::string> focusIntention{};
        std::optional<std::int64_t> focusMinutes{};
    };
    // Writes the change over the effective values into a new launch draft of the selected preset
    // and saves it; a failed save puts the previous draft back.
    void updateLaunchDraft(const LaunchDraftChange& change);
    // Drops the selected task when its list belongs to another existing project.
    void deselectForeignTask();
    std::optional<UUID> knownProjectID(const std::optional<UUID>& projectID) const;

    FocusAppController& controller_;
};

} // namespace orvane
