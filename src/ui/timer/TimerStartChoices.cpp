// The start panel's choices: plain focus or a timer preset, and the setup card of project, task,
// world element and intention.

#include "ui/timer/TimerStartView.h"

#include "model/registry/WorldRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/OrvaneSegmentedControl.h"
#include "ui/design/TimerLaunchMenu.h"
#include "ui/tasks/TimerTaskRow.h"
#include "ui/timer/PlantingTreePicker.h"
#include "ui/timer/QuickPanelComponents.h"
#include "ui/timer/TimerStartViewLocal.h"
#include "wallpaper/AssetSpriteView.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;
using Destination = DashboardNavigationState::Destination;

// Gives the presets that get a segment of their own: the first three, adjusted so that the
// selected one is among them. With presets A to E and E selected, the result is A, B, E; with B
// selected or nothing selected it is A, B, C.
std::vector<TimerPreset> TimerStartView::visiblePresets() const {
    const auto& presets = controller.timerPresets().get();
    // The smaller of the list's size and 3 keeps the end iterator inside a list that has fewer
    // than three presets.
    std::vector<TimerPreset> kept(presets.begin(), presets.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(presets.size(), 3)));
    auto selected = controller.selectedTimerPreset();
    if (!selected) return kept;
    if (std::any_of(kept.begin(), kept.end(), [&](const TimerPreset& p) { return p.id == selected->id; })) return kept;
    // The selected preset always has a segment, in the third place when it would be hidden.
    if (kept.size() == 3) kept.pop_back();
    // Reached with at most two presets kept, so the result never grows past three.
    kept.push_back(*selected);
    return kept;
}

// Lists "Custom Focus", then the presets in the controller's order, then the way to manage them.
// An empty selection marks the first entry and matches no preset, so the two kinds of mark exclude
// each other.
std::vector<TimerLaunchMenuEntry> TimerStartView::presetMenuEntries() const {
    auto* configuration = &controller.timerStartConfiguration();
    const auto& selectedID = controller.selectedTimerPresetID().get();
    std::vector<TimerLaunchMenuEntry> entries;
    entries.push_back({.title = "Custom Focus", .selected = !selectedID, .action = [configuration] { configuration->selectTimerPreset(std::nullopt); }});
    // Unlike the segments, the menu leaves no preset out. Each action keeps its own copy of the
    // id, since the loop's reference is gone by the time the user picks an entry.
    for (const auto& preset : controller.timerPresets().get())
        entries.push_back({.title = preset.name,
                           .selected = selectedID == preset.id,
                           .action = [configuration, id = preset.id] { configuration->selectTimerPreset(id); }});
    // The callback is copied because the entry outlives this call, and it is tested only when
    // chosen, so a host without navigation gets an entry that does nothing.
    auto navigate = onNavigate;
    entries.push_back({.title = "Manage Presets…", .action = [navigate] {
                           if (navigate) navigate(Destination::timerSettings);
                       }});
    return entries;
}

// Searches all definitions, including worlds that are not available, so a chosen world keeps its
// name even when the menu no longer offers it. The fallback text appears only when the id matches
// no definition.
std::string TimerStartView::worldName() const {
    std::string id = controller.timerStartConfiguration().worldID();
    for (const auto& world : controller.worldRegistry().definitions)
        if (world.id == id) return world.displayName;
    return "Unavailable world";
}

// Builds one menu from two groups, the tree species and the worlds. The entries titled "Tree" and
// "World" carry no action and serve as headings.
std::vector<TimerLaunchMenuEntry> TimerStartView::worldElementMenuEntries() const {
    auto* configuration = &controller.timerStartConfiguration();
    std::vector<TimerLaunchMenuEntry> entries{{.title = "Tree"}};
    for (auto& entry : configuration->treeSpeciesMenuEntries()) entries.push_back(std::move(entry));
    // These pointers refer to the registry's own definitions and are used only while the menu is
    // being built; the actions below copy the id instead.
    std::vector<const WorldDefinition*> available;
    for (const auto& world : controller.worldRegistry().definitions)
        if (world.availability == WorldAvailability::available) available.push_back(&world);
    // With fewer than two available worlds there is nothing to choose between, so the menu ends
    // after the species.
    if (available.size() < 2) return entries;
    const std::string worldID = configuration->worldID();
    // An entry with neither title nor action stands between the two groups.
    entries.push_back({});
    entries.push_back({.title = "World"});
    for (const auto* world : available)
        entries.push_back({.title = world->displayName,
                           .selected = world->id == worldID,
                           .action = [configuration, id = world->id] { configuration->selectWorld(id); }});
    return entries;
}

// Shows the presets as segments, with an empty id standing for "Custom". The row stores no
// selection: it reads the controller's, and a tap goes through the configuration.
View TimerStartView::presetRow() const {
    auto* configuration = &controller.timerStartConfiguration();
    using Control = OrvaneSegmentedControl<std::optional<UUID>>;
    std::vector<Control::Option> options{{std::nullopt, "Custom", "once"}};
    const auto visible = visiblePresets();
    // The caption gives focus and break minutes, so 25 and 5 read "25 · 5".
    for (const auto& preset : visible)
        options.push_back({preset.id, preset.name, std::to_string(preset.focusMinutes) + " · " + std::to_string(preset.breakMinutes)});
    FocusAppController* c = &controller;
    Binding<std::optional<UUID>> selection([c] { return c->selectedTimerPresetID().get(); },
                                           [configuration](std::optional<UUID> id) { configuration->selectTimerPreset(id); });
    std::vector<View> row{Control{options, selection, "Routine"}};
    // The menu button appears only when some preset has no segment: five presets show three
    // segments and the button, while three presets show no button.
    if (visible.size() < controller.timerPresets().get().size()) {
        auto selected = controller.selectedTimerPreset();
        auto tile = RoundedRectangle(10);
        View label = Image::symbol("chevron.down")
                         .font(Font::system(11, FontWeight::semibold))
                         .foreground(OrvanePalette::textSecondary())
                         .frame(28, 48)
                         .background(tile.fill(OrvanePalette::controlFill()));
        row.push_back(View(TimerLaunchMenu{"All routines", selected ? selected->name : "Custom Focus", presetMenuEntries(), label})
                          .frame(28, 48)
                          .help("All routines"));
    }
    return HStack(VerticalAlignment::center, 6, ViewList(row));
}

// Builds the card from what the configuration holds now. A project that can't be found still gets
// a row, with a fallback name and dot colour, so the user can pick another one from its menu.
View TimerStartView::setupCard(const Local& local) const {
    auto* configuration = &controller.timerStartConfiguration();
    auto navigate = onNavigate;
    const auto project = currentProject();
    const std::string projectName = project ? project->name : "Unavailable project";
    View projectRow = TimerLaunchMenu{"Project", projectName, configuration->projectMenuEntries([navigate] {
                                          if (navigate) navigate(Destination::newProject);
                                      }),
                                      QuickPanelListRowLabel{projectName, !project, "Project", ProjectDot{project ? project->colorHex : "#DD7777", 10}}};

    const TreeSpecies& species = TreeSpecies::resolve(configuration->treeSpeciesID());
    const std::string element = species.name + " in " + worldName();
    View elementRow = TimerLaunchMenu{"World element", element, worldElementMenuEntries(),
                                      QuickPanelListRowLabel{element, false, "Tree", View(AssetSpriteView{plantingImagePath(species), 18, 1}).frame(18, 18)}};

    std::vector<View> rows{projectRow};
    // The task row brings its own divider, so leaving both out keeps single dividers between the
    // remaining rows.
    if (usesTaskIntegration()) {
        auto picker = local.showsTaskPicker;
        rows.push_back(QuickPanelListDivider{});
        rows.push_back(View(TimerTaskRow{
                                .sync = &controller.taskSync(),
                                .configuration = configuration,
                                .projectID = project ? std::optional(project->id) : std::nullopt,
                                .height = std::nullopt,
                                .onOpenPicker = [picker] { picker.set(true); },
                            })
                           .disabled(!configuration->isIdle()));
    }
    rows.push_back(QuickPanelListDivider{});
    rows.push_back(elementRow);
    rows.push_back(QuickPanelListDivider{});
    rows.push_back(intentionRow(local));

    auto card = RoundedRectangle(12);
    return VStack(HorizontalAlignment::center, 0, ViewList(rows))
        .background(card.fill(OrvanePalette::fieldFill()))
        .overlay(card.stroke(OrvanePalette::border(), 1));
}

// Submitting drops the focus, and body answers the loss of focus by clearing the pending edit, so
// the field goes back to the configuration's text. The heights of 38 and 44 repeat the row height
// that body puts in the environment, and must change with it for the card's rows to match.
View TimerStartView::intentionRow(const Local& local) const {
    auto focused = local.noteFocused;
    return HStack(VerticalAlignment::center, 10,
                  {
                      Image::symbol("pencil").font(Font::system(13)).foreground(OrvanePalette::textTertiary()).frame({.width = 18}),
                      TextField("Intention (optional)", intentionFieldText(controller.timerStartConfiguration(), local.intentionEdit))
                          .accessibilityLabel("Focus intention, optional")
                          .textFieldStyle(TextFieldStyle::plain)
                          .font(OrvaneFont::regular14())
                          .lineLimit(1)
                          .focused(focused.binding())
                          .onSubmit([focused] { focused.set(false); }),
                  })
        .padding(EdgeInsets{0, 12, 0, 12})
        .frame({.height = isHeightConstrained() ? 38.0 : 44.0});
}

} // namespace orvane
