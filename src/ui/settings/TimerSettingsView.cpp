/*
 * Builds the timer page from the controller's published values and sends each edit back to it. The
 * body observes those values, and the helpers turn them into number cells, menus and switches.
 * Number and switch edits pass through `fieldBinding`, which saves a whole settings record, while
 * menu picks call the controller's select methods. No value is cached between the two directions,
 * so a control shows a change once the controller has published it.
 */
#include "ui/settings/TimerSettingsView.h"

#include "model/species/TreeSpecies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/EvenColumnsLayout.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/design/TimerLaunchMenu.h"
#include "ui/design/TimerNumberControl.h"
#include "ui/editors/TimerPresetManagementView.h"
#include "wallpaper/AssetSpriteView.h"
#include "world/theme/ForestTheme.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {

// Both closures hold the controller and a pointer to the member, not a record, so each read and
// each write starts from the settings of that moment. The controller has to outlive the binding.
template <class T> Binding<T> fieldBinding(FocusAppController* controller, T PomodoroSettings::*field) {
    return Binding<T>([controller, field] { return controller->settings().get().*field; },
                      [controller, field](T value) {
                          // Copying at the time of the write keeps changes made to other fields
                          // since the page was built. With 25 focus minutes and 5 short break
                          // minutes stored, writing 30 to `focusMinutes` passes on 30 and 5.
                          PomodoroSettings copy = controller->settings().get();
                          copy.*field = value;
                          controller->saveTimerSettings(copy);
                      });
}

View caption(const std::string& title) {
    return Text(title).font(OrvaneFont::semibold12()).foreground(OrvanePalette::textSecondary()).lineLimit(1);
}

// Cells share the row equally, each from its leading edge.
View cell(const std::string& title, View control) {
    return VStack(HorizontalAlignment::leading, 6, {caption(title), control}).frame({.maxWidth = infinity, .alignment = Alignment::leading()});
}

// The range handed to the number control starts at 1, so zero lies outside it, and `upper` counts
// in the unit that `suffix` names: 180 for minutes of focus, 12 for rounds before a long break.
View durationCell(FocusAppController* c, const std::string& title, std::int64_t PomodoroSettings::*field, std::int64_t upper,
                  const std::string& suffix) {
    return cell(title, TimerNumberControl{title, TimerSettingsView::settingsBinding(c, field), {1, upper}, suffix});
}

// The text on the picker is passed separately from the entries, so it can name something that no
// entry is marked for. `leading` is the small picture in the label, or nullopt for a picker
// without one.
View pickerCell(const std::string& title, const std::string& value, std::vector<TimerLaunchMenuEntry> entries,
                std::optional<View> leading) {
    View label = View(SettingsMenuLabel{value, std::move(leading)}).frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    return cell(title, TimerLaunchMenu{title, value, std::move(entries), label});
}

View startChoices(FocusAppController* c) {
    FocusProject project = c->selectedProject();
    std::vector<TimerLaunchMenuEntry> projects;
    for (const FocusProject& p : c->projects().get())
        projects.push_back({.title = p.name, .selected = p.id == c->selectedProjectID().get(), .action = [c, id = p.id] {
                                // The action runs long after this loop, when the project list may
                                // have changed, so it holds its own copy of the id and no
                                // reference to `p`.
                                c->selectProject(id, false, false);
                            }});

    const std::string& speciesID = c->settings().get().selectedTreeSpeciesID;
    const TreeSpecies& species = TreeSpecies::resolve(speciesID);
    auto trees = TimerSettingsView::treeEntries(ForestTheme::active().treeSpecies, speciesID,
                                                [c](const std::string& id) { c->selectTreeSpecies(id); });

    // "Custom focus" always leads, so the menu is never empty.
    const auto& chosenID = c->selectedTimerPresetID().get();
    // Having no chosen id is what stands for custom focus: this entry is marked while the id is
    // empty, and picking it clears the id with nullopt.
    std::vector<TimerLaunchMenuEntry> routines{
        {.title = "Custom focus", .selected = !chosenID, .action = [c] { c->selectTimerPreset(std::nullopt); }}};
    // The id is tested before it is dereferenced. While it is empty, no preset is marked and the
    // mark stays on the first entry alone.
    for (const TimerPreset& preset : c->timerPresets().get())
        routines.push_back({.title = preset.name, .selected = chosenID && preset.id == *chosenID, .action = [c, id = preset.id] {
                                c->selectTimerPreset(id);
                            }});
    // The picker's text follows the preset itself, not the id, and reads "Custom focus" when no
    // preset comes back.
    auto chosen = c->selectedTimerPreset();

    // The entries are moved into their pickers, so the three vectors must not be read after this
    // point.
    return HStack(VerticalAlignment::top, 16, {
                                                  pickerCell("Project", project.name, std::move(projects), View(ProjectDot{project.colorHex, 9})),
                                                  pickerCell("Tree", species.name, std::move(trees), TimerSettingsView::treeArtwork(species)),
                                                  pickerCell("Routine on launch", chosen ? chosen->name : "Custom focus", std::move(routines), std::nullopt),
                                              });
}

} // namespace

// `fieldBinding` is a template local to this source file, so callers elsewhere get one overload
// per field type. The type of the member pointer picks the overload; a setting of another type
// needs a further one.
Binding<std::int64_t> TimerSettingsView::settingsBinding(FocusAppController* controller, std::int64_t PomodoroSettings::*field) {
    return fieldBinding(controller, field);
}

Binding<bool> TimerSettingsView::settingsBinding(FocusAppController* controller, bool PomodoroSettings::*field) {
    return fieldBinding(controller, field);
}

// Each action holds its own copy of `choose` and of the id, so the entries stay usable after the
// arguments are gone. `choose` must not be empty: calling an empty std::function throws, and that
// would happen when the user picks an entry.
std::vector<TimerLaunchMenuEntry> TimerSettingsView::treeEntries(const std::vector<TreeSpecies>& species, const std::string& selectedID,
                                                                const std::function<void(const std::string&)>& choose) {
    std::vector<TimerLaunchMenuEntry> entries;
    for (const TreeSpecies& s : species)
        entries.push_back({.title = s.name, .selected = s.id == selectedID, .action = [choose, id = s.id] { choose(id); }});
    return entries;
}

View TimerSettingsView::treeArtwork(const TreeSpecies& species) {
    // The mature picture is preferred, and a species that has none falls back to its `assetPath`.
    return View(AssetSpriteView{species.matureAssetPath.value_or(species.assetPath), 16, 1}).frame(16, 16);
}

View TimerSettingsView::body(Context& context) const {
    FocusAppController* c = controller;
    // Observing a value is what gets the page built again when it changes. A helper that starts to
    // read another published value needs it observed here too, or its control could go on showing
    // the old one.
    context.observe(c->settings());
    context.observe(c->persistenceErrorMessage());
    // The session is not read below; it is observed for the sake of `isIdle`.
    context.observe(c->activeSession());
    context.observe(c->activeTimerPresetRun());
    context.observe(c->projects());
    context.observe(c->selectedProjectID());
    context.observe(c->timerPresets());
    context.observe(c->selectedTimerPresetID());

    // The two flags differ during a session without a routine: `idle` and `routineRuns` are both
    // false, so the durations and start choices are disabled while the switches between rounds
    // still work.
    const bool idle = c->isIdle();
    const bool routineRuns = c->activeTimerPresetRun().get().has_value();
    const auto& warning = c->persistenceErrorMessage().get();

    // A page too narrow for the four side by side (a small screen's) puts them in two rows rather
    // than squeezing a number's unit.
    View durations = SettingsSection::rowChrome(CustomLayout(std::make_shared<EvenColumnsLayout>(16, 16), {
        durationCell(c, "Focus", &PomodoroSettings::focusMinutes, 180, "min"),
        durationCell(c, "Short break", &PomodoroSettings::shortBreakMinutes, 60, "min"),
        durationCell(c, "Long break", &PomodoroSettings::longBreakMinutes, 90, "min"),
        durationCell(c, "Long break after", &PomodoroSettings::longBreakInterval, 12, "rounds"),
    }));

    // An empty View takes the warning's place when there is no message, so the sections after it
    // keep their positions among the children.
    return VStack(HorizontalAlignment::leading, 24, {
        TimerPresetManagementView{c, editorState},
        warning ? Label(*warning, "exclamationmark.triangle").font(OrvaneFont::regular12()).foreground(OrvanePalette::coral()) : View(),
        View(SettingsSection{"Custom focus", "Durations for Custom Focus and its breaks.", {}, {SettingsCard{{durations}}}}).disabled(!idle),
        View(SettingsSection{"New sessions start with", std::nullopt, {}, {SettingsCard{{SettingsSection::rowChrome(startChoices(c))}}}})
            .disabled(!idle),
        View(SettingsSection{"Between rounds",
                             "Automatic transitions for Custom Focus. Routines keep their own rhythm.",
                             {},
                             {SettingsCard{{
                                 SettingsRow{"Start breaks automatically", "After a five-second countdown you can cancel.",
                                             settingsSwitch("Start breaks automatically", settingsBinding(c, &PomodoroSettings::autoStartBreak))},
                                 SettingsRow{"Start the next focus after a break", "Otherwise ORVANE waits until you are ready.",
                                             settingsSwitch("Start the next focus after a break", settingsBinding(c, &PomodoroSettings::autoStartFocus))},
                             }}}})
            .disabled(routineRuns),
        Label("The completion sound, gentle chime and repeated alert are in Sound.", "speaker.wave.2")
            .font(OrvaneFont::regular12())
            .foreground(OrvanePalette::textTertiary()),
    });
}

} // namespace orvane
