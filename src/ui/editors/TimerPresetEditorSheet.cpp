/*
 * Builds the sheet for creating or editing a timer preset: a fixed header, a scrolling form and a
 * fixed footer. The controls write through bindings into the draft held by the editor state, and
 * each write replaces the whole draft. The editor state also holds the error, the discard question
 * and the saving, so this view only reads them and passes clicks on. The controller supplies the
 * choices, the fallbacks and whether it is idle; while it is not, the form and saving are disabled
 * but closing still works.
 */
#include "ui/editors/TimerPresetEditorSheet.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/design/TimerNumberControl.h"
#include "ui/design/TimerPrimaryButtonStyle.h"
#include "ui/design/TimerSettingRow.h"
#include "ui/editors/RoundedCardBackground.h"
#include "ui/editors/TimerPresetEditorState.h"
#include "world/theme/ForestTheme.h"

#include <algorithm>
#include <cstdio>

namespace orvane {

using namespace platform::ui;
namespace text = platform::text;

namespace {

// Bindings to one field of the editor's draft. While the sheet closes there is a moment without a
// draft: reads then give `fallback` and writes are dropped.
template <class T>
Binding<T> draftField(TimerPresetEditorState* state, T TimerPreset::*field, T fallback, std::function<T(T)> limit = nullptr) {
    // The getter runs at every read, so controls see the current draft and not the one from when
    // the binding was made.
    return Binding<T>([state, field, fallback] { return state->draft.get() ? (*state->draft.get()).*field : fallback; },
                      [state, field, limit](T value) {
                          if (!state->draft.get()) return;
                          // Changes a copy and sets it as a whole, so the change passes through
                          // the observed state and the sheet is built again. The limit is applied
                          // before storing, so an overlong value never reaches the draft.
                          TimerPreset copy = *state->draft.get();
                          copy.*field = limit ? limit(std::move(value)) : std::move(value);
                          state->draft.set(std::move(copy));
                      });
}

// Pop-up menus keep their own width; they line up on the trailing edge of their 220 points.
View picker(View control) { return control.labelsHidden().frame({.width = 220, .alignment = Alignment::trailing()}); }

// The intention field grows with its lines, from two to four; longer text scrolls inside it.
double intentionHeight(const std::string& text) {
    constexpr double lineHeight = 16, insets = 10;
    // Counts line breaks, so empty text is one line and is raised to two: 2 × 16 + 10 = 42 points.
    // Four or more lines give 4 × 16 + 10 = 74.
    auto lines = static_cast<double>(std::count(text.begin(), text.end(), '\n') + 1);
    return std::clamp(lines, 2.0, 4.0) * lineHeight + insets;
}

} // namespace

std::string TimerPresetEditorSheet::summaryLine(const TimerPreset& d) {
    // Every round counts with its break, the last one included: 25 and 5 minutes over 4 rounds
    // give (25 + 5) × 4 = 120, shown as "25/5 × 4 · 120 min total".
    long long total = static_cast<long long>((d.focusMinutes + d.breakMinutes) * d.roundCount);
    char line[96];
    std::snprintf(line, sizeof line, "%lld/%lld × %lld · %lld min total", static_cast<long long>(d.focusMinutes),
                  static_cast<long long>(d.breakMinutes), static_cast<long long>(d.roundCount), total);
    return line;
}

double TimerPresetEditorSheet::sheetHeight(std::optional<double> visibleHeight) {
    constexpr double tallest = 680, floor = 200;
    // An unknown or NaN height gives the tallest sheet. NaN has to be caught here, as it would
    // make the comparisons below meaningless.
    if (!visibleHeight || std::isnan(*visibleHeight)) return tallest;
    // Leaves 100 points of the screen free within the two limits: 900 visible gives 680, 700 gives
    // 600, and 250 would give 150 but is raised to 200. The lower limit is applied last, so it
    // wins on a very small screen.
    return std::max(floor, std::min(*visibleHeight - 100, tallest));
}

// The close button in the header and Cancel both come through here, so leaving the sheet behaves
// the same from either.
void TimerPresetEditorSheet::requestClose() const { editorState->requestClose(); }

void TimerPresetEditorSheet::keepEditing() const { editorState->keepEditing(); }

View TimerPresetEditorSheet::body(Context& context) const {
    FocusAppController* c = controller;
    TimerPresetEditorState* state = editorState;
    context.observe(state->draft);
    context.observe(state->isNew);
    context.observe(state->showDiscard);
    context.observe(state->error);
    // The session and the preset run are not read here themselves; observing them has `isIdle()`
    // asked again when either changes, so the form unlocks without the sheet being reopened.
    context.observe(c->activeSession());
    context.observe(c->activeTimerPresetRun());
    context.observe(c->projects());
    const bool idle = c->isIdle();
    const bool isNew = state->isNew.get();
    const TimerPresetEditorSheet self = *this;

    View header = HStack(VerticalAlignment::center, 8, {
                                                           Text(isNew ? "Create timer preset" : "Edit timer preset")
                                                               .font(Font::named("Caprasimo-Regular", 24))
                                                               .accessibilityAddTraits(AccessibilityTrait::header),
                                                           Spacer(),
                                                           Button(Image::symbol("xmark"), [self] { self.requestClose(); })
                                                               .buttonStyle(ButtonStyle::plain())
                                                               .accessibilityLabel("Close preset editor")
                                                               .keyboardShortcut(KeyEquivalent::character('w'), command),
                                                       })
                      .padding(24);

    // --- The form
    using Minutes = std::int64_t;
    // The limit works on every change to the text, so a paste is cut just like typing. Counting
    // and cutting both go by the text helpers' characters and not by bytes, which keeps the two in
    // agreement.
    auto name = draftField<std::string>(state, &TimerPreset::name, "", [](std::string typed) {
        return text::characterCount(typed) > nameLimit ? text::characterPrefix(typed, nameLimit) : typed;
    });
    // The fallback of 1 is the lowest value all three number controls accept. No limit is passed,
    // so the ranges are given only to the controls below.
    auto number = [state](Minutes TimerPreset::*field) { return draftField<Minutes>(state, field, 1); };

    std::vector<PickerOption<UUID>> projects;
    for (const auto& p : c->projects().get()) projects.push_back({p.id, p.name});
    std::vector<PickerOption<std::string>> worlds;
    // Worlds that are not available are left out of the choices.
    for (const auto& w : c->worldRegistry().definitions)
        if (w.availability == WorldAvailability::available) worlds.push_back({w.id, w.displayName});
    std::vector<PickerOption<std::string>> species;
    for (const auto& s : ForestTheme::active().treeSpecies) species.push_back({s.id, s.name});

    // The number ranges allow at most (180 + 60) × 12 = 2880 minutes in total. The pickers fall
    // back to the controller's current project, world and element, so they still hold a real
    // selection while the sheet closes without a draft.
    View card = SettingsCard{{
        TimerSettingRow{"leaf", "Focus", "", TimerNumberControl{"Focus", number(&TimerPreset::focusMinutes), {1, 180}, "min"}},
        TimerSettingRow{"cup.and.saucer", "Break", "", TimerNumberControl{"Break", number(&TimerPreset::breakMinutes), {1, 60}, "min"}},
        TimerSettingRow{"repeat", "Rounds", "", TimerNumberControl{"Rounds", number(&TimerPreset::roundCount), {1, 12}, "rounds"}},
        TimerSettingRow{"folder", "Project", "",
                        picker(Picker("Project", draftField<UUID>(state, &TimerPreset::projectID, c->selectedProjectID().get()), std::move(projects)))},
        TimerSettingRow{"globe", "World", "",
                        picker(Picker("World", draftField<std::string>(state, &TimerPreset::worldID, c->activeWorldID().get()), std::move(worlds)))},
        TimerSettingRow{"tree", "World element", "",
                        picker(Picker("World element",
                                      draftField<std::string>(state, &TimerPreset::treeSpeciesID, c->settings().get().selectedTreeSpeciesID),
                                      std::move(species)))},
    }};

    // Written out instead of using `draftField`, because the intention is optional in the preset:
    // none reads as empty text, whereas clearing the field stores empty text and not none.
    Binding<std::string> intention([state] { return state->draft.get() ? state->draft.get()->focusIntention.value_or("") : std::string(); },
                                   [state](std::string typed) {
                                       if (!state->draft.get()) return;
                                       TimerPreset copy = *state->draft.get();
                                       // Kept as typed (an empty text stays text): the controller
                                       // normalises it when it saves.
                                       copy.focusIntention = text::characterPrefix(typed, intentionLimit);
                                       state->draft.set(std::move(copy));
                                   });
    // The intention's height is taken from the text at build time, and the summary from the
    // current draft, so both follow each edit through the observed draft.
    std::vector<View> form{
        Text("Name").font(Font::named("Figtree-SemiBold", 12)),
        TextField("Preset name", name).textFieldStyle(TextFieldStyle::roundedBorder),
        card,
        Text("Intention (optional)"),
        TextEditor(intention, "What will you focus on?")
            .textFieldStyle(TextFieldStyle::roundedBorder)
            .accessibilityLabel("Focus intention, optional")
            .frame({.height = intentionHeight(intention.get())}),
        // Present only while a draft exists; an empty view keeps the form's shape meanwhile.
        state->draft.get() ? Text(summaryLine(*state->draft.get()))
                                 .font(Font::named("Figtree-SemiBold", 13))
                                 .padding(12)
                                 .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                                 .modifier(RoundedCardBackground{})
                           : View(),
    };
    // Only the scrolling part is disabled while a session runs. The header and footer lie outside
    // it, so the sheet can still be closed.
    View scroll = ScrollView(VStack(HorizontalAlignment::leading, 12, ViewList(std::move(form)))
                                 .padding(EdgeInsets{0, 24, 20, 24})
                                 .disabled(!idle))
                      .scrollIndicators(ScrollIndicatorVisibility::visible);

    // --- The footer
    std::vector<View> footer;
    // Both optional lines leave an empty view when absent, so the button row is always the
    // footer's third child and keeps its place as messages come and go.
    footer.push_back(!idle ? Text("Finish the current session or routine before saving. Your draft is kept here.").foreground(OrvanePalette::textSecondary())
                           : View());
    if (const auto& error = state->error.get())
        footer.push_back(Text(*error).foreground(OrvanePalette::coral()).accessibilityLabel(*error));
    else
        footer.push_back(View());
    // Saving is handed to the editor state along with the controller. The button does nothing with
    // the outcome itself; an error appears through the observed `error` above.
    footer.push_back(HStack(VerticalAlignment::center, 8, {
                                                              Spacer(),
                                                              Button("Cancel", [self] { self.requestClose(); }).keyboardShortcut(KeyboardShortcut::cancelAction()),
                                                              Button(isNew ? "Create Preset" : "Save Changes", [c, state] { state->save(*c); })
                                                                  .buttonStyle(TimerPrimaryButtonStyle{})
                                                                  .keyboardShortcut(KeyboardShortcut::defaultAction())
                                                                  .disabled(!idle),
                                                          }));
    View foot = VStack(HorizontalAlignment::leading, 10, ViewList(std::move(footer))).font(Font::named("Figtree-Regular", 12)).padding(20);

    // Bound both ways, so the alert can also lower the flag itself when it goes away.
    Binding<bool> asking([state] { return state->showDiscard.get(); }, [state](bool on) { state->showDiscard.set(on); });
    // The height comes from the screen's visible height at build time, with the width fixed at
    // 520, so on a low screen the form scrolls between header and footer. Discarding calls
    // `dismiss` directly and not `requestClose`, as the question has just been answered.
    return VStack(HorizontalAlignment::leading, 0, {header, scroll, Divider(), foot})
        .frame(520, sheetHeight(context.environment().get<MainScreenVisibleHeightKey>()), Alignment::top())
        .foreground(OrvanePalette::textPrimary())
        .background(OrvanePalette::canvas())
        .modifier(OrvaneAppearanceModifier{})
        .alert("Discard unsaved changes?", asking,
               {
                   AlertButton::destructive("Discard Changes", [state] { state->dismiss(); }),
                   AlertButton::cancel("Keep Editing", [self] { self.keepEditing(); }),
               },
               "Your preset changes have not been saved.");
}

} // namespace orvane
