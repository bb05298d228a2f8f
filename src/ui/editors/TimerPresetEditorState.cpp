/*
 * Carries one draft from opening to closing: a filled `draft` means the editor is open, and
 * `original` is the copy that unsaved changes are measured against. A successful save and an
 * agreed close both end in `dismiss`, which empties the two copies. A save turned down for a
 * running session, a blank name or a controller failure leaves the draft as it was, with the
 * reason in `error`.
 */
#include "ui/editors/TimerPresetEditorState.h"

#include "platform/foundation/Text.h"
#include "session/FocusAppController.h"

namespace orvane {

void TimerPresetEditorState::begin(const TimerPreset& preset, bool newPreset) {
    if (draft.get()) return;
    original.set(preset);
    draft.set(preset);
    isNew.set(newPreset);
    error.set(std::nullopt);
}

bool TimerPresetEditorState::save(FocusAppController& controller) {
    if (!draft.get()) return false;
    if (!controller.isIdle()) {
        error.set("Finish the current session or routine before saving this preset.");
        return false;
    }
    const TimerPreset preset = *draft.get();
    if (platform::text::characterPrefix(platform::text::trimmed(preset.name), 30).empty()) {
        error.set("Enter a preset name.");
        return false;
    }
    if (controller.createTimerPreset(preset)) {
        dismiss();
        return true;
    }
    error.set(controller.timerPresetErrorMessage().get().value_or("The preset could not be saved. Please try again."));
    return false;
}

bool TimerPresetEditorState::hasUnsavedChanges() const { return draft.get() != original.get(); }

void TimerPresetEditorState::dismiss() {
    // The follow-up is moved out first and called last, so it runs once, finds the editor already
    // closed and may itself open a new draft or set another follow-up without this method wiping
    // it.
    std::function<void()> followUp = std::move(afterDismiss);
    afterDismiss = nullptr;
    showDiscard.set(false);
    draft.set(std::nullopt);
    original.set(std::nullopt);
    error.set(std::nullopt);
    if (followUp) followUp();
}

void TimerPresetEditorState::requestClose() {
    afterDismiss = nullptr;
    if (hasUnsavedChanges()) showDiscard.set(true);
    else dismiss();
}

void TimerPresetEditorState::keepEditing() {
    showDiscard.set(false);
    afterDismiss = nullptr;
}

void TimerPresetEditorState::closeBefore(std::function<void()> followUp) {
    if (!draft.get()) {
        if (followUp) followUp();
        return;
    }
    afterDismiss = std::move(followUp);
    if (hasUnsavedChanges()) showDiscard.set(true);
    else dismiss();
}

} // namespace orvane
