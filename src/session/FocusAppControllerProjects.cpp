// Projects: looking them up and naming them, the project of the next focus, creating, editing and
// archiving, and keeping projects linked to a folder in step with that folder.

#include "session/FocusAppController.h"

#include "model/projects/ProjectColor.h"
#include "model/projects/ProjectFolderAccessError.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Text.h"
#include "session/SystemProjectFolderAccess.h"
#include "world/theme/ForestTheme.h"

#include <exception>

namespace orvane {

namespace {
// Looks up, selects, edits and archives projects, keeping projects_, the active ones, and
// projectCatalog_, which lookups by id search first, in step with the store. Edits are stored
// first and then go through reloadProjects(), which rebuilds both lists, settles the selection and
// saves the preferences. The project in use also feeds the timer settings: its species and
// preferred minutes are carried over through saveTimerSettings(). Projects in linked-folder mode
// take their name from the folder, both when saved and when refreshProjectFolders() runs.
// Selecting, editing and archiving need isIdle(); refreshing and opening folders do not check it.
constexpr const char* projectsBusyMessage = "Finish or cancel the current session before changing projects.";
constexpr const char* defaultColor = "#4F8EF7";

// The result depends on the active theme. Comparisons of a setting with a project's species go
// through here, so that both sides are resolved ids.
std::string resolvedSpecies(const FocusProject& project) {
    return ForestTheme::active().resolvedTreeSpeciesID(project.preferredObjectFamily);
}

std::string folderName(const std::filesystem::path& folder) { return lastPathComponent(folder.string()); }

// The pointer leads into the list itself and is null when nothing matches. It must not be used
// after that list is replaced, which is why callers copy the project before they change anything.
const FocusProject* findIn(const std::vector<FocusProject>& list, const UUID& id) {
    for (const auto& p : list)
        if (p.id == id) return &p;
    return nullptr;
}
} // namespace

// Returns a copy, so it stays usable across a reload. The active list is the fallback for an id
// the catalog lacks.
std::optional<FocusProject> FocusAppController::project(const UUID& projectID) const {
    if (auto found = findIn(projectCatalog_, projectID)) return *found;
    if (auto found = findIn(projects_.get(), projectID)) return *found;
    return std::nullopt;
}

std::string FocusAppController::projectName(const std::optional<UUID>& projectID) const {
    if (!projectID) return "Unassigned";
    auto found = project(*projectID);
    return found ? found->name : "Unavailable Project";
}

// Gives a project in every case: the selected one, else the first active one, else the first
// default. Its id can therefore differ from selectedProjectID_. The last step relies on
// defaultProjects() not being empty.
FocusProject FocusAppController::selectedProject() const {
    if (auto found = findIn(projects_.get(), selectedProjectID_.get())) return *found;
    if (!projects_.get().empty()) return projects_.get().front();
    return FocusProject::defaultProjects().front();
}

// Changes only the settings passed in; saving is left to the caller. "oak" counts as not chosen.
// If the previous project resolves to "pine", a current "pine" or "oak" is replaced, while a
// "birch" is kept.
void FocusAppController::applyProjectSpecies(PomodoroSettings& settings, const FocusProject& project,
                                             const FocusProject& previous) const {
    const std::string& current = settings.selectedTreeSpeciesID;
    // A species the user chose, one the previous project did not give, stays theirs.
    bool usersOwnChoice = current != "oak" && current != resolvedSpecies(previous);
    if (!usersOwnChoice) settings.selectedTreeSpeciesID = resolvedSpecies(project);
}

// The two flags keep a species or minutes the caller has just set from being replaced by the
// project's own. An id that is not among the active projects is ignored.
void FocusAppController::selectProject(const UUID& projectID, bool minutesChosenExplicitly,
                                       bool speciesChosenExplicitly) {
    if (!isIdle()) return;
    const FocusProject* chosen = findIn(projects_.get(), projectID);
    if (!chosen) return;
    FocusProject target = *chosen;
    // Read before the selection moves, because selectedProject() follows it. Afterwards this would
    // be the new project, and the old project's species would pass for the user's own choice.
    FocusProject previous = selectedProject();

    UUID previousSelection = selectedProjectID_.get();
    selectedProjectID_.set(projectID);
    // The selection is saved before the timer settings are touched, so a failed save leaves both
    // as they were.
    if (!savePreferences()) {
        selectedProjectID_.set(previousSelection);
        return;
    }
    PomodoroSettings changed = settings_.get();
    if (!speciesChosenExplicitly) applyProjectSpecies(changed, target, previous);
    if (!minutesChosenExplicitly && target.preferredFocusMinutes) changed.focusMinutes = *target.preferredFocusMinutes;
    if (!(changed == settings_.get())) saveTimerSettings(changed);
}

// Returns the stored project's id, or nothing with the reason in projectErrorMessage_. New
// projects are written here; existing ones are handed to updateProject().
std::optional<UUID> FocusAppController::saveProject(const ProjectDraft& draft) {
    if (!isIdle()) {
        projectErrorMessage_.set(projectsBusyMessage);
        return std::nullopt;
    }
    FocusProject p = draft.project;
    if (auto message = p.validationMessage()) {
        projectErrorMessage_.set(*message);
        return std::nullopt;
    }
    if (draft.pendingFolderURL) {
        try {
            // The link is made before anything is stored, so a folder that cannot be linked leaves
            // the store unchanged.
            p.folderLink = SystemProjectFolderAccess::makeLink(*draft.pendingFolderURL);
        } catch (const std::exception&) {
            projectErrorMessage_.set("Could not save project. Check the linked folder and try again.");
            return std::nullopt;
        }
        if (p.nameMode == ProjectNameMode::linkedFolder) p.name = folderName(*draft.pendingFolderURL);
    }
    // Without a link there is no folder to take a name from, so the mode goes back to custom.
    if (!p.folderLink) p.nameMode = ProjectNameMode::custom;

    if (draft.isNew) {
        p.name = platform::text::trimmed(p.name);
        p.colorHex = normalizedProjectColorHex(p.colorHex).value_or(defaultColor);
        if (p.projectDescription && p.projectDescription->empty()) p.projectDescription.reset();
        try {
            store_.upsertProject(p);
            store_.save();
        } catch (const std::exception&) {
            projectErrorMessage_.set("Could not save project. Check the linked folder and try again.");
            return std::nullopt;
        }
        // Passing the new id selects the new project, provided the store returns it among the
        // active ones.
        reloadProjects(p.id);
        projectErrorMessage_.set(std::nullopt);
        return p.id;
    }
    // Checked against the active list, not the catalog, so being found by project() is not enough
    // to be edited here.
    if (!findIn(projects_.get(), p.id)) {
        projectErrorMessage_.set("This project is no longer available.");
        return std::nullopt;
    }
    updateProject(p);
    // updateProject() returns nothing and reports through this message. Each of its early returns
    // sets it and its last line clears it, so a text left from an earlier attempt is not mistaken
    // for a failure.
    if (projectErrorMessage_.get()) return std::nullopt;
    return p.id;
}

// Resolves the linked folder, stores the project, reloads the lists and, if the project is the
// selected one, brings the timer settings in line with the edit.
void FocusAppController::updateProject(const FocusProject& edited) {
    if (!isIdle()) {
        projectErrorMessage_.set(projectsBusyMessage);
        return;
    }
    if (auto message = edited.validationMessage()) {
        projectErrorMessage_.set(*message);
        return;
    }
    std::string name = platform::text::trimmed(edited.name);
    if (name.empty()) {
        projectErrorMessage_.set("Project name cannot be empty.");
        return;
    }
    FocusProject q = edited;
    if (q.nameMode == ProjectNameMode::linkedFolder && q.folderLink) {
        try {
            auto resolved = folderAccess_->resolve(*q.folderLink);
            q.folderLink = resolved.refreshedLink;
            name = folderName(resolved.url);
        } catch (const std::exception&) {
            // An unreachable folder keeps the name and the link as they are.
        }
    }
    q.name = name;
    if (!q.folderLink) q.nameMode = ProjectNameMode::custom;
    if (q.projectDescription && q.projectDescription->empty()) q.projectDescription.reset();
    q.colorHex = normalizedProjectColorHex(edited.colorHex).value_or(defaultColor);

    // Fetched before the reload replaces both lists; the species the project gave before the edit
    // is needed further down.
    std::optional<FocusProject> old = project(q.id);
    try {
        store_.upsertProject(q);
        store_.save();
    } catch (const std::exception&) {
        projectErrorMessage_.set("Could not save project.");
        return;
    }
    reloadProjects(selectedProjectID_.get());
    if (selectedProjectID_.get() == q.id) {
        PomodoroSettings changed = settings_.get();
        // The species moves with the edit only if the current one came from the project before it,
        // so another choice stays. "oak" needs no case here, as reloadProjects() has already dealt
        // with it.
        if (old && changed.selectedTreeSpeciesID == resolvedSpecies(*old)) changed.selectedTreeSpeciesID = resolvedSpecies(q);
        if (q.preferredFocusMinutes) changed.focusMinutes = *q.preferredFocusMinutes;
        if (!(changed == settings_.get())) saveTimerSettings(changed);
    }
    projectErrorMessage_.set(std::nullopt);
}

// Selects the preferred project if it is active, else keeps the current selection, else takes the
// first. The preferences are saved even when the selection did not change.
void FocusAppController::reloadProjects(const std::optional<UUID>& preferredProjectID) {
    projectCatalog_ = store_.loadProjects(true);
    auto active = store_.loadProjects(false);
    // Both lists fall back to the defaults together, so lookups and the active list agree and
    // front() below has an element to return.
    if (active.empty()) {
        active = FocusProject::defaultProjects();
        projectCatalog_ = FocusProject::defaultProjects();
    }
    projects_.set(std::move(active));
    if (preferredProjectID && findIn(projects_.get(), *preferredProjectID)) selectedProjectID_.set(*preferredProjectID);
    else if (!findIn(projects_.get(), selectedProjectID_.get())) selectedProjectID_.set(projects_.get().front().id);
    savePreferences();
    // "oak" is replaced by the selected project's species. If that resolves to "oak" as well,
    // saveTimerSettings() sees equal settings and returns; it also returns while a preset is
    // running.
    if (settings_.get().selectedTreeSpeciesID == "oak") {
        PomodoroSettings changed = settings_.get();
        changed.selectedTreeSpeciesID = resolvedSpecies(selectedProject());
        saveTimerSettings(changed);
    }
}

void FocusAppController::archiveProject(const UUID& projectID) {
    if (!isIdle()) {
        projectErrorMessage_.set(projectsBusyMessage);
        return;
    }
    // Refuses before looking at the id, so with a single active project nothing is archived,
    // whichever id is passed.
    if (projects_.get().size() < 2) {
        projectErrorMessage_.set("Keep at least one active project.");
        return;
    }
    try {
        store_.archiveProject(projectID, now());
    } catch (const std::exception&) {
        projectErrorMessage_.set("Could not archive project.");
        return;
    }
    std::optional<UUID> preferred = selectedProjectID_.get();
    if (selectedProjectID_.get() == projectID) {
        // When the selected project is the one being archived, the first other active project
        // takes over. Otherwise the selection is passed on unchanged.
        preferred.reset();
        for (const auto& p : projects_.get())
            if (p.id != projectID) {
                preferred = p.id;
                break;
            }
    }
    reloadProjects(preferred);
    projectErrorMessage_.set(std::nullopt);
}

// Walks a copy of the active list, stores each project whose folder has moved or been renamed, and
// reloads once at the end. A folder that cannot be resolved is only noted, and its project stays
// as it is.
void FocusAppController::refreshProjectFolders() {
    bool savedAny = false;
    const auto snapshot = projects_.get();
    std::set<UUID> unreachable;
    for (auto p : snapshot) {
        if (!p.folderLink) continue;
        ResolvedProjectFolder resolved;
        try {
            resolved = folderAccess_->resolve(*p.folderLink);
        } catch (const std::exception&) {
            unreachable.insert(p.id);
            continue;
        }
        // A project with the same link data, path and name is skipped, so a refresh that finds
        // nothing new writes nothing.
        bool linkChanged = resolved.refreshedLink.bookmarkData != p.folderLink->bookmarkData ||
                           resolved.refreshedLink.lastKnownPath != p.folderLink->lastKnownPath;
        std::string name = folderName(resolved.url);
        bool nameChanged = p.nameMode == ProjectNameMode::linkedFolder && p.name != name;
        if (!linkChanged && !nameChanged) continue;
        p.folderLink = resolved.refreshedLink;
        if (nameChanged) p.name = name;
        try {
            // Each project is saved on its own, so one failure does not hold back the others.
            store_.upsertProject(p);
            store_.save();
            savedAny = true;
        } catch (const std::exception&) {
            // Counted as unchanged; the next refresh tries again.
        }
    }
    if (savedAny) reloadProjects(selectedProjectID_.get());
    // The counter moves only when the set itself changes: a folder that stays unreachable over
    // several refreshes is announced once, and again when it comes back.
    if (unreachable != unreachableFolders_) {
        unreachableFolders_ = std::move(unreachable);
        projectFolderChanges_.set(projectFolderChanges_.get() + 1);
    }
}

void FocusAppController::openProjectFolder(const UUID& projectID) {
    auto p = project(projectID);
    // A project without a link is passed over silently, and a message already showing stays.
    if (!p || !p->folderLink) return;
    try {
        folderAccess_->open(*p->folderLink);
    } catch (const ProjectFolderAccessError& error) {
        projectErrorMessage_.set(std::string(error.description()));
        return;
    } catch (const std::exception& error) {
        projectErrorMessage_.set(std::string(error.what()));
        return;
    }
    projectErrorMessage_.set(std::nullopt);
}

std::optional<ProjectFolderStatus> FocusAppController::resolvedProjectFolder(const UUID& projectID) {
    auto p = project(projectID);
    if (!p) return std::nullopt;
    // A project without a linked folder still goes to make(); only an unknown id gives nothing.
    return ProjectFolderStatus::make(*p, *folderAccess_);
}

} // namespace orvane
