/*
 * Builds the list of saved routines from the controller's published values and turns clicks into
 * controller calls or into a draft in the editor state. Opening a draft is what brings up the
 * sheet, and emptying it takes the sheet away, so the two never need a separate flag. Deleting
 * takes two steps: the menu stores the routine in local state, which raises the alert, and the
 * alert's button does the removal. The row actions do not check for a running session themselves;
 * they rely on their controls being disabled.
 */
#include "ui/editors/TimerPresetManagementView.h"

#include "model/registry/WorldRegistry.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/editors/TimerPresetEditorSheet.h"
#include "ui/editors/TimerPresetEditorState.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

using namespace platform::ui;

// Gathers the current values from the controller and leaves the rules to the overload below. The
// count of routines is taken before the new one exists, so it can serve as the new one's position.
TimerPreset TimerPresetManagementView::makeNewPresetDraft(FocusAppController& controller) {
    return makeNewPresetDraft(controller.settings().get(), controller.selectedProjectID().get(), controller.activeWorldID().get(),
                              controller.timerPresets().get().size(), controller.timer().now());
}

// Works from its arguments alone, the time included, so two calls with the same arguments differ
// only in the random id. Nothing is stored here: the draft becomes a routine when the editor saves
// it.
TimerPreset TimerPresetManagementView::makeNewPresetDraft(const PomodoroSettings& settings, const UUID& projectID, std::string_view activeWorldID,
                                                          std::size_t presetCount, Date now) {
    TimerPreset draft;
    draft.id = UUID::random();
    draft.name = "New Preset";
    // The settings keep their own limits; a routine's are narrower for the break.
    draft.focusMinutes = std::clamp<std::int64_t>(settings.focusMinutes, 1, 180);
    // A setting of 5 passes unchanged, 0 becomes 1 and 90 becomes 60. The focus length is treated
    // the same way with 180 as its upper end.
    draft.breakMinutes = std::clamp<std::int64_t>(settings.shortBreakMinutes, 1, 60);
    draft.roundCount = 4;
    draft.projectID = projectID;
    draft.worldID = worldIDOrDefault(activeWorldID);
    draft.treeSpeciesID = settings.selectedTreeSpeciesID;
    draft.focusIntention = std::nullopt;
    // With three saved routines the draft gets 3, which is one past the last when the stored
    // orders count up from 0.
    draft.sortOrder = static_cast<std::int64_t>(presetCount);
    draft.createdAt = now;
    draft.updatedAt = now;
    return draft;
}

View TimerPresetManagementView::body(Context& context) const {
    // The routine waiting for the delete question, or empty when no question is open. It holds a
    // whole routine, not an id, because the alert also needs the name.
    auto deletion = context.state<std::optional<TimerPreset>>(std::nullopt);
    FocusAppController* c = controller;
    TimerPresetEditorState* state = editorState;
    // Each published value that the rows, the messages or the disabled state depend on is observed
    // here. Project names are printed in the rows, so a change to the projects has to rebuild the
    // list too.
    context.observe(c->timerPresets());
    context.observe(c->selectedTimerPresetID());
    context.observe(c->timerPresetErrorMessage());
    context.observe(c->activeSession());
    context.observe(c->activeTimerPresetRun());
    context.observe(c->projects());
    // The block needs only whether a draft exists (the sheet follows it); edits in the sheet do
    // not rebuild the list.
    context.observeWith(&state->draft, [state](std::function<void()> changed) {
        // The flag is shared so that the handler can remember the last state between calls.
        // Opening an editor goes from false to true and reports a change, typing in the sheet
        // finds true equal to true and stops, and closing goes back to false and reports again.
        auto open = std::make_shared<bool>(state->draft.get().has_value());
        return state->draft.observe([changed, open](const std::optional<TimerPreset>& draft) {
            if (draft.has_value() == *open) return;
            *open = draft.has_value();
            // The flag is already up to date at this point, so whatever this call sets off
            // compares against the new state.
            changed();
        });
    });
    const bool idle = c->isIdle();
    const auto& presets = c->timerPresets().get();
    // No routine may be selected, so the id is optional and is tested before it is compared below.
    const auto& selectedID = c->selectedTimerPresetID().get();

    std::vector<View> rows;
    for (std::size_t index = 0; index < presets.size(); ++index) {
        const TimerPreset& preset = presets[index];
        bool selected = selectedID && *selectedID == preset.id;
        // `presets` refers to the controller's own list, which can change after this build. The
        // handlers below therefore capture copies, this id or the whole routine, and not
        // references into the list.
        UUID id = preset.id;

        std::vector<View> title{Text(preset.name).font(Font::named("Figtree-Bold", 14)).foreground(OrvanePalette::textPrimary()).lineLimit(1)};
        if (selected)
            title.push_back(Text("Selected")
                                .font(OrvaneFont::semibold11())
                                .foreground(OrvanePalette::heading())
                                .padding(Edges::horizontal, 7)
                                .frame({.height = 18})
                                .background(RoundedRectangle(5).fill(OrvanePalette::selectionFill())));
        // The text block is stretched to the full width and given a rectangular hit shape, so a
        // click beside the words selects the routine as well.
        View select = Button(VStack(HorizontalAlignment::leading, 3, {
                                                                         HStack(VerticalAlignment::center, 8, ViewList(std::move(title))),
                                                                         Text(std::to_string(preset.focusMinutes) + " min · " + std::to_string(preset.breakMinutes) + " min break")
                                                                             .font(OrvaneFont::regular13())
                                                                             .foreground(OrvanePalette::textSecondary()),
                                                                         Text(platform::text::counted(preset.roundCount, "round", "rounds") + " · " + c->projectName(preset.projectID))
                                                                             .font(OrvaneFont::regular12())
                                                                             .foreground(OrvanePalette::textTertiary())
                                                                             .lineLimit(1),
                                                                     })
                                 .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                                 .contentShape(Rectangle()),
                             [c, id] { c->selectTimerPreset(id); })
                          .buttonStyle(ButtonStyle::plain())
                          .disabled(!idle);
        // Gives assistive technology the same information that the "Selected" badge and the tinted
        // row give on screen.
        if (selected) select = select.accessibilityAddTraits(AccessibilityTrait::selected);

        // Shared by the Edit button and the menu entry. It passes false because the routine
        // already exists, and `begin` ignores the call when another draft is open.
        auto edit = [state, preset] { state->begin(preset, false); };
        View editButton = Button("Edit", edit)
                              .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact})
                              .disabled(!idle);
        // The ends of the list limit the moves. Of three routines the one at index 0 cannot move
        // earlier, and the one at index 2 cannot move later because 2 + 1 equals the size; a
        // single routine can do neither. Delete only fills `deletion` here, so nothing is removed
        // before the alert is answered.
        View options = Menu(Image::symbol("ellipsis").frame({.width = 28}),
                            {
                                MenuItem::button("Edit", edit),
                                MenuItem::button("Move Earlier", [c, preset] { c->reorderTimerPresets(preset, -1); }).disabled(index == 0),
                                MenuItem::button("Move Later", [c, preset] { c->reorderTimerPresets(preset, 1); }).disabled(index + 1 == presets.size()),
                                MenuItem::separator(),
                                MenuItem::button("Delete", [deletion, preset] { deletion.set(preset); }).destructive(),
                            })
                           .menuStyle(MenuStyle::borderlessButton)
                           .accessibilityLabel("Options for " + preset.name)
                           .disabled(!idle);

        // The row is identified by the routine's id and not by its index, since the index changes
        // when routines are moved or deleted.
        rows.push_back(SettingsSection::rowChrome(HStack(VerticalAlignment::center, 12, {select, editButton, options}))
                           .background(Rectangle().fill(selected ? OrvanePalette::selectionFill().opacity(0.45) : Color::clear()))
                           .id(ViewID(id)));
    }
    if (presets.empty())
        rows.push_back(SettingsSection::rowChrome(
            Text("No routines yet. Create one to get started.").font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary())));
    // The draft is made when the button is clicked, not when the row is built, so it takes the
    // settings, project, world, count and time of that moment.
    rows.push_back(Button(SettingsSection::rowChrome(Label("New routine", "plus")
                                                          .font(OrvaneFont::semibold14())
                                                          .foreground(OrvanePalette::accentText())
                                                          .frame({.maxWidth = infinity, .alignment = Alignment::leading()}))
                              .contentShape(Rectangle()),
                          [c, state] { state->begin(makeNewPresetDraft(*c), true); })
                       .buttonStyle(ButtonStyle::plain())
                       .disabled(!idle));

    // The content has three entries in every state: the card, the controller's error and the hint
    // about a running session. An empty view fills the place of a message that does not apply.
    std::vector<View> content{SettingsCard{ViewList(std::move(rows))}};
    content.push_back(c->timerPresetErrorMessage().get()
                          ? Text(*c->timerPresetErrorMessage().get()).font(OrvaneFont::regular12()).foreground(OrvanePalette::coral())
                          : View());
    content.push_back(!idle ? Text("Finish the current session or routine to manage routines.").font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary())
                            : View());

    // The sheet shows exactly while a draft exists; when the system closes it on its own, that is
    // the user closing the editor: the host's follow-up is dropped and unsaved changes are asked
    // about, the draft staying until answered.
    Binding<bool> sheetShown([state] { return state->draft.get().has_value(); }, [state](bool shown) {
        // Calling this after the draft has already gone is harmless: both copies are empty and
        // compare equal, so no question is asked and the dismissal has no follow-up to run.
        if (!shown) state->requestClose();
    });
    // The alert is open exactly while `deletion` holds a routine, so closing it by whatever route
    // has to empty the state; otherwise the binding would still read true.
    Binding<bool> confirming([deletion] { return deletion->has_value(); }, [deletion](bool shown) {
        if (!shown) deletion.set(std::nullopt);
    });
    // This copy is fixed for the current build. The alert's message and its Delete button use the
    // same routine, and the button still knows which one even if the binding has emptied
    // `deletion` before the action runs.
    std::optional<TimerPreset> pending = *deletion;
    return View(SettingsSection{"Routines", "Saved routines. Selecting one prepares it; nothing starts until you press Start.", View(),
                                ViewList(std::move(content))})
        .sheet(sheetShown, [c, state] { return View(TimerPresetEditorSheet{c, state}); })
        .alert("Delete timer preset?", confirming,
               {
                   AlertButton::destructive("Delete",
                                            [c, deletion, pending] {
                                                // Removal goes by id, so a routine that was renamed
                                                // or moved in the meantime is still the one meant.
                                                if (pending) c->deleteTimerPreset(pending->id);
                                                deletion.set(std::nullopt);
                                            }),
                   AlertButton::cancel("Cancel", [deletion] { deletion.set(std::nullopt); }),
               },
               pending ? "This permanently removes " + pending->name + "." : std::string());
}

} // namespace orvane
