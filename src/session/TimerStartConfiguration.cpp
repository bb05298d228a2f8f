/*
 * Works out what the next focus starts with and routes each choice to where it is kept. The value
 * getters try the launch draft first, then the selected preset, then the controller. The setters
 * do nothing unless idle, then branch on whether a preset is selected: with one they go through
 * updateLaunchDraft, which calls the same getters to fill the fields a change leaves open.
 * Project, preset and task choices affect each other, so the task is checked again after the
 * project may have changed. The two flags matter only to project choices made without a preset.
 */
#include "session/TimerStartConfiguration.h"

#include "model/projects/ProjectLookup.h"
#include "session/FocusAppController.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>

namespace orvane {

namespace {

// Brings any length into 1 to 180 minutes: 0 becomes 1, 240 becomes 180.
std::int64_t clampedMinutes(std::int64_t minutes) { return std::clamp<std::int64_t>(minutes, 1, 180); }

} // namespace

std::optional<TimerPreset> TimerStartConfiguration::selectedTimerPreset() const {
    return controller_.selectedTimerPreset();
}

bool TimerStartConfiguration::isIdle() const {
    return !controller_.activeSession().get() && !controller_.activeTimerPresetRun().get() &&
           !controller_.pendingBreakKind().get();
}

UUID TimerStartConfiguration::projectID() const {
    const auto& draft = controller_.timerPresetLaunchDraft().get();
    // A draft may leave the project open; only then does the preset's count.
    if (draft && draft->projectID) return *draft->projectID;
    if (auto preset = selectedTimerPreset()) return preset->projectID;
    return controller_.selectedProjectID().get();
}

std::string TimerStartConfiguration::worldID() const {
    const auto& draft = controller_.timerPresetLaunchDraft().get();
    if (draft && draft->worldID) return *draft->worldID;
    if (auto preset = selectedTimerPreset()) return preset->worldID;
    return controller_.activeWorldID().get();
}

std::string TimerStartConfiguration::treeSpeciesID() const {
    const auto& draft = controller_.timerPresetLaunchDraft().get();
    if (draft && draft->treeSpeciesID) return *draft->treeSpeciesID;
    if (auto preset = selectedTimerPreset()) return preset->treeSpeciesID;
    return controller_.settings().get().selectedTreeSpeciesID;
}

std::string TimerStartConfiguration::focusIntention() const {
    // A draft without an intention means "no intention this time", so it hides the preset's.
    if (const auto& draft = controller_.timerPresetLaunchDraft().get()) return draft->focusIntention.value_or("");
    if (auto preset = selectedTimerPreset()) return preset->focusIntention.value_or("");
    return controller_.focusIntentionDraft().get();
}

std::int64_t TimerStartConfiguration::focusMinutes() const {
    const auto& draft = controller_.timerPresetLaunchDraft().get();
    // Draft minutes are clamped on reading as well as on writing, while a preset's or the
    // settings' minutes are returned as they stand.
    if (draft && draft->focusMinutes) return clampedMinutes(*draft->focusMinutes);
    if (auto preset = selectedTimerPreset()) return preset->focusMinutes;
    return controller_.settings().get().focusMinutes;
}

void TimerStartConfiguration::selectTimerPreset(const std::optional<UUID>& presetID) {
    if (!isIdle()) return;
    // Copied before the call, because the selection is read again afterwards to see whether it
    // really moved.
    auto before = controller_.selectedTimerPresetID().get();
    controller_.selectTimerPreset(presetID);
    // Choosing the preset that is already selected leaves the flag, and so the user's own minutes,
    // alone.
    if (controller_.selectedTimerPresetID().get() != before) explicitDuration = false;
    // Another preset can bring another project, which may no longer fit the selected task.
    deselectForeignTask();
}

void TimerStartConfiguration::setFocusMinutes(std::int64_t minutes) {
    if (!isIdle()) return;
    std::int64_t m = clampedMinutes(minutes);
    if (selectedTimerPreset()) {
        updateLaunchDraft({.focusMinutes = m});
        return;
    }
    explicitDuration = true;
    controller_.setFocusMinutes(m);
}

void TimerStartConfiguration::selectProject(const UUID& projectID) {
    if (!isIdle()) return;
    if (selectedTimerPreset())
        updateLaunchDraft({.projectID = projectID});
    else
        controller_.selectProject(projectID, explicitDuration, explicitElement);
    // Has to follow the change, since it compares the task's project with what projectID() gives
    // now.
    deselectForeignTask();
}

void TimerStartConfiguration::selectWorld(const std::string& worldID) {
    if (!isIdle()) return;
    if (selectedTimerPreset())
        updateLaunchDraft({.worldID = worldID});
    else
        controller_.setActiveWorld(worldID);
}

void TimerStartConfiguration::selectTreeSpecies(const std::string& speciesID) {
    if (!isIdle()) return;
    if (selectedTimerPreset()) {
        updateLaunchDraft({.treeSpeciesID = speciesID});
        return;
    }
    explicitElement = true;
    controller_.selectTreeSpecies(speciesID);
}

void TimerStartConfiguration::setFocusIntention(const std::string& text) {
    if (!isIdle()) return;
    if (selectedTimerPreset())
        updateLaunchDraft({.focusIntention = text});
    else
        controller_.setFocusIntention(text);
}

void TimerStartConfiguration::selectTask(const std::optional<ExternalTaskReference>& task) {
    TaskSyncCoordinator& sync = controller_.taskSync();
    // Comes before the idle check so that a task can be chosen or cleared during a session; only
    // the project change below waits for idle.
    sync.selectTask(task);
    if (!isIdle() || !task) return;
    auto linked = knownProjectID(sync.linkedProject(task->listID));
    if (linked && *linked != projectID()) selectProject(*linked);
}

bool TimerStartConfiguration::startFocus() {
    if (!isIdle()) return false;
    controller_.startFocus();
    if (!controller_.activeSession().get()) return false;
    // Reset only once a session is there, so a start that did not happen keeps the user's minutes.
    // explicitElement is left as it is.
    explicitDuration = false;
    return true;
}

std::vector<TimerLaunchMenuEntry> TimerStartConfiguration::projectMenuEntries(std::function<void()> onNewProject) {
    const TaskSyncCoordinator& sync = controller_.taskSync();
    UUID current = projectID();
    std::vector<TimerLaunchMenuEntry> entries;
    for (const auto& project : controller_.projects().get()) {
        TimerLaunchMenuEntry entry;
        entry.title = project.name;
        entry.selected = project.id == current;
        entry.dotHex = project.colorHex;
        // Two linked lists, Home and Garden, with 4 open tasks give "Home, Garden · 4 open". Lists
        // that cannot be looked up are skipped, and a project left with no titles gets no
        // subtitle.
        if (sync.isUsable()) {
            std::string titles;
            for (const auto& listID : sync.linkedListIDs(project.id)) {
                auto list = sync.list(listID);
                if (!list) continue;
                if (!titles.empty()) titles += ", ";
                titles += list->title;
            }
            if (!titles.empty())
                entry.subtitle = titles + " · " + std::to_string(sync.openTasksForProject(project.id).size()) + " open";
        }
        // The id is copied because the action runs after the loop's reference is gone. The action
        // also holds this object, which must outlive the menu.
        entry.action = [this, id = project.id] { selectProject(id); };
        entries.push_back(std::move(entry));
    }
    entries.push_back({});   // the separator
    entries.push_back({.title = "New Project…", .action = std::move(onNewProject)});
    return entries;
}

std::vector<TimerLaunchMenuEntry> TimerStartConfiguration::treeSpeciesMenuEntries() {
    // Read once before the loop, so every row is compared with the same choice.
    const std::string chosen = treeSpeciesID();
    std::vector<TimerLaunchMenuEntry> entries;
    for (const auto& species : ForestTheme::active().treeSpecies)
        entries.push_back({.title = species.name,
                           .selected = species.id == chosen,
                           .action = [this, id = species.id] { selectTreeSpecies(id); }});
    return entries;
}

void TimerStartConfiguration::updateLaunchDraft(const LaunchDraftChange& change) {
    const auto& presetID = controller_.selectedTimerPresetID().get();
    if (!controller_.isIdle() || !presetID) return;
    TimerPresetLaunchDraft draft;
    draft.presetID = *presetID;
    // Fields the change leaves open are filled with their present effective values, so the draft
    // holds the preset's project, world and tree even if only one of them was changed.
    draft.projectID = change.projectID.value_or(projectID());
    draft.worldID = change.worldID.value_or(worldID());
    draft.treeSpeciesID = change.treeSpeciesID.value_or(treeSpeciesID());
    draft.focusIntention = change.focusIntention.value_or(focusIntention());
    // Minutes are not filled in from the preset. With a 25-minute preset, changing just the world
    // leaves the draft's minutes empty, and focusMinutes() goes on reading 25 from the preset.
    if (change.focusMinutes) {
        draft.focusMinutes = clampedMinutes(*change.focusMinutes);
    } else if (const auto& current = controller_.timerPresetLaunchDraft().get(); current && current->focusMinutes) {
        draft.focusMinutes = clampedMinutes(*current->focusMinutes);
    }

    // A copy, not a reference, as the next call replaces the draft and this one may have to be put
    // back.
    auto previous = controller_.timerPresetLaunchDraft().get();
    // A blank world becomes the default world; a blank intention becomes none.
    controller_.setTimerPresetLaunchDraft(draft.normalized());
    if (!controller_.savePreferences()) controller_.setTimerPresetLaunchDraft(std::move(previous));
}

void TimerStartConfiguration::deselectForeignTask() {
    TaskSyncCoordinator& sync = controller_.taskSync();
    auto task = sync.selectedTask();
    if (!task) return;
    // A task whose list has no link, or a link to a project that is not found, stays selected.
    auto linked = knownProjectID(sync.linkedProject(task->listID));
    if (linked && *linked != projectID()) sync.selectTask(std::nullopt);
}

// Makes a link to a project that is not found count as no link, for both callers.
std::optional<UUID> TimerStartConfiguration::knownProjectID(const std::optional<UUID>& projectID) const {
    // Only active projects: an archived one cannot be chosen.
    if (projectWithID(controller_.projects().get(), projectID)) return projectID;
    return std::nullopt;
}

} // namespace orvane
