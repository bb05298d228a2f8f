#pragma once

#include "model/projects/ProjectDraft.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// The one project being edited in the dashboard window: the draft, the draft as it was opened or
// last saved, and the question whether to throw unsaved changes away. Every action that would
// drop the draft (another project, a new one, archiving, closing the editor, another page, a
// navigation request, closing the window) goes through `runOrConfirmDiscard`, which runs it at
// once or parks it until the user answers. The dashboard shows the question while `showDiscard`
// is true. Main thread only.
//
// Callers keep the invariants: opening sets both drafts to one value, closing clears both, a
// successful save sets both to the saved project; only the editor changes `draft` in between,
// and `follow` whenever the stored project changes.
class ProjectEditorState {
public:
    platform::Published<std::optional<ProjectDraft>> draft;
    platform::Published<std::optional<ProjectDraft>> originalDraft;
    platform::Published<bool> showDiscard{false};
    // The action to run once the user agrees to discard; at most one, a later one replaces it.
    std::function<void()> pendingAction;

    // Exactly one draft present, or both present and different.
    bool hasUnsavedChanges() const;
    // Runs `action` now when nothing would be lost; otherwise parks it and asks.
    void runOrConfirmDiscard(std::function<void()> action);
    // "Discard Changes": the draft goes back to the original (possibly none) before the parked
    // action runs.
    void discardChanges();
    // "Keep Editing": the parked action is dropped, the draft kept.
    void keepEditing();

    // Keeps an open stored project's drafts in step with the project as stored from now on. The
    // program changes a project while its editor is open (a linked folder renamed gives it a new
    // link and, when the name follows the folder, a new name): the original becomes the stored
    // project, and the draft takes every field the user has not changed in this editor, so that
    // saving it neither undoes what changed meanwhile nor loses the user's own edits.
    void follow(const platform::Published<std::vector<FocusProject>>& projects);

private:
    void rebase(const std::vector<FocusProject>& projects);

    platform::Subscription following_;
};

} // namespace orvane
