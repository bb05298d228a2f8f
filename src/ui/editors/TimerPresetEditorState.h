#pragma once

#include "model/presets/TimerPreset.h"
#include "platform/observe/Published.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

// The one routine being created or edited in the dashboard window: the working copy the sheet
// changes, the copy editing began from, whether it is new, the discard question, the message of
// the last refused save, and a one-shot follow-up that runs once the editor has closed. The
// routines list opens drafts here and shows the sheet while a draft exists. Main thread only.
//
// Closing follows one protocol. The user closing (Cancel, Escape, the close button, Ctrl+W, the
// system closing the sheet) drops any follow-up and asks only when something changed. A host that
// must close the editor first (a navigation, closing the window) hands its work to `closeBefore`.
class TimerPresetEditorState {
public:
    platform::Published<std::optional<TimerPreset>> draft;
    platform::Published<std::optional<TimerPreset>> original;
    platform::Published<bool> isNew{false};
    platform::Published<bool> showDiscard{false};
    platform::Published<std::optional<std::string>> error;
    std::function<void()> afterDismiss;

    // Opens the editor on `preset`; does nothing while a draft is open.
    void begin(const TimerPreset& preset, bool isNew);
    // Stores the draft through the controller; true when stored, which closes the editor. A
    // refusal or failure keeps the draft and sets `error`.
    bool save(FocusAppController& controller);
    bool hasUnsavedChanges() const;
    // Closes the editor (the follow-up, if any, runs last). `isNew` keeps its value.
    void dismiss();

    // The user closes the editor: the follow-up is dropped; with unsaved changes the question is
    // asked, else the editor closes.
    void requestClose();
    // "Keep Editing": the question goes, the follow-up is dropped, editing goes on.
    void keepEditing();
    // A host closes the editor before `followUp`: with no editor open `followUp` runs now; else it
    // waits for the editor to close (at once when nothing changed, after "Discard Changes"
    // otherwise) and is dropped when the user keeps editing.
    void closeBefore(std::function<void()> followUp);
};

} // namespace orvane
