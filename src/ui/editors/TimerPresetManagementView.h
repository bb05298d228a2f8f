#pragma once

#include "model/presets/TimerPreset.h"
#include "model/settings/PomodoroSettings.h"

#include <cstddef>
#include <string_view>
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class FocusAppController;
class TimerPresetEditorState;

// The "Routines" block of the Timer page: the saved routines, each selectable (which only prepares
// it for the next start), editable, movable and deletable after a confirmation, and a "New routine"
// row. Editing happens in the routine sheet, shown while the editor state holds a draft. While a
// session or routine runs every control is disabled and a sentence says why.
struct TimerPresetManagementView {
    FocusAppController* controller = nullptr;
    TimerPresetEditorState* editorState = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // What "New routine" opens: "New Preset" with the timer's own lengths (kept within the
    // routine limits), 4 rounds, the selected project, the active world ("tannewyk" when blank),
    // the chosen species, last in the list, created now.
    static TimerPreset makeNewPresetDraft(FocusAppController& controller);
    // The same from the values it reads: the timer settings, the selected project, the active
    // world, the number of routines and the time.
    static TimerPreset makeNewPresetDraft(const PomodoroSettings& settings, const UUID& projectID, std::string_view activeWorldID,
                                          std::size_t presetCount, Date now);
};

} // namespace orvane
