#include "ui/editors/ProjectEditorState.h"

#include "model/projects/ProjectFolderStatus.h"

#include <algorithm>

namespace orvane {

namespace {

// `edited` with each field it still has as `opened` taken from `stored`. Every field of the
// project is listed: one left out would keep its opened value over a newer stored one.
FocusProject rebased(const FocusProject& opened, FocusProject edited, const FocusProject& stored) {
    auto follow = [&](auto field) {
        if (edited.*field == opened.*field) edited.*field = stored.*field;
    };
    follow(&FocusProject::id);
    follow(&FocusProject::name);
    follow(&FocusProject::colorHex);
    follow(&FocusProject::preferredObjectFamily);
    follow(&FocusProject::iconName);
    follow(&FocusProject::projectDescription);
    follow(&FocusProject::folderLink);
    follow(&FocusProject::nameMode);
    follow(&FocusProject::preferredFocusMinutes);
    follow(&FocusProject::createdAt);
    follow(&FocusProject::archivedAt);
    return edited;
}

} // namespace

bool ProjectEditorState::hasUnsavedChanges() const { return draft.get() != originalDraft.get(); }

void ProjectEditorState::runOrConfirmDiscard(std::function<void()> action) {
    if (!hasUnsavedChanges()) {
        if (action) action();
        return;
    }
    pendingAction = std::move(action);
    showDiscard.set(true);
}

void ProjectEditorState::discardChanges() {
    std::function<void()> action = std::move(pendingAction);
    pendingAction = nullptr;
    draft.set(originalDraft.get());
    showDiscard.set(false);
    if (action) action();
}

void ProjectEditorState::keepEditing() {
    pendingAction = nullptr;
    showDiscard.set(false);
}

void ProjectEditorState::follow(const platform::Published<std::vector<FocusProject>>& projects) {
    rebase(projects.get());
    following_ = projects.observe([this](const std::vector<FocusProject>& now) { rebase(now); });
}

void ProjectEditorState::rebase(const std::vector<FocusProject>& projects) {
    const std::optional<ProjectDraft>& original = originalDraft.get();
    if (!original || original->isNew || !draft.get()) return;
    auto stored = std::find_if(projects.begin(), projects.end(), [&](const FocusProject& p) { return p.id == original->project.id; });
    // Archived meanwhile: saving says it is gone.
    if (stored == projects.end() || *stored == original->project) return;

    ProjectDraft edited = *draft.get();
    edited.project = rebased(original->project, std::move(edited.project), *stored);
    // Switched to the folder's name in this editor before the folder was renamed: the name is
    // the folder's new one, as "Folder Name" would give now.
    bool switchedToFolderName = edited.project.nameMode == ProjectNameMode::linkedFolder &&
                                original->project.nameMode != ProjectNameMode::linkedFolder;
    if (switchedToFolderName && !edited.pendingFolderURL && edited.project.folderLink)
        edited.project.name = lastPathComponent(edited.project.folderLink->lastKnownPath);
    ProjectDraft followed = *original;
    followed.project = *stored;
    originalDraft.set(std::move(followed));
    draft.set(std::move(edited));
}

} // namespace orvane
