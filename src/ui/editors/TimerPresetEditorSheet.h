#pragma once

#include "model/presets/TimerPreset.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

class FocusAppController;
class TimerPresetEditorState;

// The sheet in which the user creates or edits a routine: name, focus and break lengths, rounds,
// project, world and world element, an intention and a summary line, with Cancel and the save
// button. It edits the editor state's draft, saves through it and closes only through its own
// controls (Cancel and Escape, the close button and Ctrl+W ask before dropping changes). While a
// session or routine runs the form and the save button are disabled; the draft is kept.
struct TimerPresetEditorSheet {
    FocusAppController* controller = nullptr;
    TimerPresetEditorState* editorState = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // The close button, Ctrl+W, Cancel and Escape.
    void requestClose() const;
    // "Keep Editing" in the discard question.
    void keepEditing() const;

    // "25/5 × 4 · 120 min total": a break counts after every round, the last one included.
    static std::string summaryLine(const TimerPreset& draft);
    // The main screen's visible height less 100, at most 680 (680 without a screen), and never
    // less than the 200 points the header and footer need: the form scrolls.
    static double sheetHeight(std::optional<double> visibleHeight);

    static constexpr std::size_t nameLimit = 30;
    static constexpr std::size_t intentionLimit = 120;
};

} // namespace orvane
