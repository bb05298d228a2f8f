#include "ui/editors/ProjectEditorState.h"

namespace orvane {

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

} // namespace orvane
