#pragma once

#include "model/settings/PomodoroSettings.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/TimerLaunchMenuEntry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;
class TimerPresetEditorState;
struct TreeSpecies;

// The Timer page of the settings: the routines, the durations of Custom Focus and its breaks,
// what new sessions start with (project, tree, routine) and the automatic transitions between
// rounds. It keeps nothing: every control shows the controller's value and every change is saved
// at once, on its own. The durations and the start choices wait while a session or routine is
// active; the transitions wait only while a routine runs.
struct TimerSettingsView {
    FocusAppController* controller = nullptr;
    // Handed on to the routines, which edit in a sheet while it holds a draft.
    TimerPresetEditorState* editorState = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // One field of the timer settings: reading gives the published value, writing saves a copy of
    // the whole record with that field replaced (the controller clamps it, and drops it while a
    // routine runs).
    static platform::ui::Binding<std::int64_t> settingsBinding(FocusAppController* controller, std::int64_t PomodoroSettings::*field);
    static platform::ui::Binding<bool> settingsBinding(FocusAppController* controller, bool PomodoroSettings::*field);

    // The Tree menu: one entry per species in the theme's order, the stored one marked. A stored
    // id the theme lacks marks none (the picker then shows the species it resolves to).
    static std::vector<TimerLaunchMenuEntry> treeEntries(const std::vector<TreeSpecies>& species, const std::string& selectedID,
                                                         const std::function<void(const std::string&)>& choose);
    // The species' picture as the Tree picker shows it, 16 points square.
    static platform::ui::View treeArtwork(const TreeSpecies& species);
};

} // namespace orvane
