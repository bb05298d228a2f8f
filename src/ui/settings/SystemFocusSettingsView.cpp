/*
 * Builds the Do Not Disturb block from the controller's published state and sends each change back
 * as a whole settings copy. The source decides the middle rows: the user's own pair of shortcuts,
 * or the program's shortcut, either already listed or still to be added. Whether the setup is
 * ready then governs the main switch and the test button. Once shown, and again whenever the
 * program becomes active, the block refreshes the shortcut list and the availability check, since
 * both can change outside the program. The bindings and buttons keep the controller's pointer, so
 * it must outlive the view.
 */
#include "ui/settings/SystemFocusSettingsView.h"

#include "focusmode/SystemFocusController.h"
#include "platform/shortcuts/ShortcutFolder.h"
#include "platform/ui/ApplicationActivation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"

#include <algorithm>
#include <vector>

namespace orvane {

using namespace platform::ui;
using Source = SystemFocusSettings::Source;
using ButtonSize = OrvanePrimaryButtonStyle::Size;

namespace {

// Exact, case-sensitive match; a renamed shortcut counts as not listed.
bool lists(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

ButtonStyle quietButton() { return OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), ButtonSize::compact}; }

// "None", then the listed names; a stored name that is not listed (the shortcut is gone, or the
// list is not loaded yet) stays visible as the last entry.
View shortcutPicker(const std::string& title, SystemFocusController* focus, std::optional<std::string> SystemFocusSettings::*field) {
    // A copy, so that adding the stored name below changes the picker only and not the
    // controller's published list.
    std::vector<std::string> names = focus->availableShortcuts().get();
    const auto& chosen = focus->settings().get().*field;
    // With A and B listed and C stored, the options become None, A, B, C. Without C the picker
    // would have no entry for its current value.
    if (chosen && !lists(names, *chosen)) names.push_back(*chosen);
    // An empty optional is the value behind "None", so choosing it clears the stored name.
    std::vector<PickerOption<std::optional<std::string>>> options{{std::nullopt, "None"}};
    for (const std::string& name : names) options.push_back({name, name});
    return Picker(title, SystemFocusSettingsView::settingBinding(focus, field), std::move(options)).labelsHidden().frame({.width = 200});
}

} // namespace

// Ready means that a session would have shortcuts to run. It decides whether the main switch can
// be turned on and whether the test can be pressed.
bool SystemFocusSettingsView::isConfigured(const SystemFocusController& focus) {
    const SystemFocusSettings& s = focus.settings().get();
    // For the user's own pair, both names must be chosen; one alone is not enough, as the other
    // half of the switching would be missing. The names aren't looked up in the list, so this also
    // holds before the list has loaded.
    if (s.source == Source::custom) return s.onShortcut && s.offShortcut;
    // The program's own shortcut must be in the list, and the desktop must not have reported that
    // it can't switch Do Not Disturb.
    return lists(focus.availableShortcuts().get(), SystemFocusController::focusShortcutName) && !isUnavailable(focus);
}

bool SystemFocusSettingsView::isUnavailable(const SystemFocusController& focus) {
    // Applies to the program's own shortcut only: with the custom source this is false whatever
    // the desktop check found.
    return focus.settings().get().source == Source::orvane && focus.isDoNotDisturbAvailable().get() == false;
}

Binding<bool> SystemFocusSettingsView::settingBinding(SystemFocusController* focus, bool SystemFocusSettings::*field) {
    return Binding<bool>([focus, field] { return focus->settings().get().*field; },
                         [focus, field](bool value) {
                             // Settings are replaced as a whole, so the setter copies the current
                             // ones at the moment of the change and alters one field. A copy taken
                             // when the view was drawn could overwrite a change made since.
                             SystemFocusSettings copy = focus->settings().get();
                             copy.*field = value;
                             focus->updateSettings(copy);
                         });
}

// The same read, copy and update as for the switches, for an optional name; an empty value clears
// the field.
Binding<std::optional<std::string>> SystemFocusSettingsView::settingBinding(SystemFocusController* focus,
                                                                            std::optional<std::string> SystemFocusSettings::*field) {
    return Binding<std::optional<std::string>>([focus, field] { return focus->settings().get().*field; },
                                               [focus, field](std::optional<std::string> value) {
                                                   SystemFocusSettings copy = focus->settings().get();
                                                   copy.*field = std::move(value);
                                                   focus->updateSettings(copy);
                                               });
}

// Shows the two-valued source as a switch: on is the user's own pair, off the program's shortcut.
// Only the source changes in the copy, so the chosen names stay in it and are there again when the
// user switches back.
Binding<bool> SystemFocusSettingsView::sourceBinding(SystemFocusController* focus) {
    return Binding<bool>([focus] { return focus->settings().get().source == Source::custom; },
                         [focus](bool custom) {
                             SystemFocusSettings copy = focus->settings().get();
                             copy.source = custom ? Source::custom : Source::orvane;
                             focus->updateSettings(copy);
                         });
}

View SystemFocusSettingsView::body(Context& context) const {
    SystemFocusController* f = focus;
    // Each value read while drawing is observed here, directly or through the helpers. One left
    // out could change without a redraw, for example leaving the test spinner on screen after the
    // test ended.
    context.observe(f->settings());
    context.observe(f->availableShortcuts());
    context.observe(f->isLoadingShortcuts());
    context.observe(f->isTesting());
    context.observe(f->isAwaitingInstall());
    context.observe(f->errorMessage());
    context.observe(f->isDoNotDisturbAvailable());

    // The user's shortcuts are files in a folder of their own, which the desktop's file manager
    // shows; it is made on first use so there is somewhere to put them.
    auto openURL = context.environment().openURL;
    // The opener is captured by value because the button runs this after the body has returned.
    // The folder is made before it is opened, as on first use there may be none to show.
    auto openShortcuts = [openURL] {
        auto folder = SystemFocusController::shortcutsFolder();
        platform::shortcuts::ensureShortcutsDirectory(folder);
        if (openURL) openURL(folder.string());
    };

    const SystemFocusSettings& settings = f->settings().get();
    // Computed once per draw and used for both the main switch and the test button, so the two
    // agree on whether the setup is ready.
    const bool configured = isConfigured(*f);
    // Nothing on this desktop switches Do Not Disturb for the program's own shortcut: the block
    // says so, and offers neither to add it nor to switch or test it. The user's own pair stays.
    const bool unavailable = isUnavailable(*f);
    const std::string unavailableDetail = "Not available on this desktop: nothing here can switch Do Not Disturb for this "
                                          "Shortcut. Your own Shortcuts still can.";
    std::vector<View> rows;
    // If the switch is on and its shortcut then disappears, configured is false but isEnabled is
    // true, so the row stays usable and can be turned off. After that both are false and it is
    // greyed out.
    rows.push_back(View(SettingsRow{"Turn on Do Not Disturb during sessions",
                                    "On while a session runs. Off when you pause, take a break, finish or cancel.",
                                    settingsSwitch("Turn on Do Not Disturb during sessions", settingBinding(f, &SystemFocusSettings::isEnabled))})
                       // Switching off is always possible; switching on waits for a ready shortcut.
                       .disabled(!configured && !settings.isEnabled));

    // Three cases, tested in this order: the custom source shows its two pickers even when the
    // program's shortcut is also listed; otherwise a listed shortcut gets an edit row, and a
    // missing one the row that adds it.
    if (settings.source == Source::custom) {
        rows.push_back(SettingsRow{"Turn-on Shortcut", std::nullopt, shortcutPicker("Turn-on Shortcut", f, &SystemFocusSettings::onShortcut)});
        rows.push_back(SettingsRow{"Turn-off Shortcut", std::nullopt, shortcutPicker("Turn-off Shortcut", f, &SystemFocusSettings::offShortcut)});
        rows.push_back(SettingsRow{
            "Create in Shortcuts", "Add two programs to the Shortcuts folder: one that turns Do Not Disturb on and one that turns it off.",
            HStack(VerticalAlignment::center, 8, {
                                                     Button("Open Shortcuts", openShortcuts).buttonStyle(quietButton()),
                                                     Button("Refresh", "arrow.clockwise", [f] { f->refreshShortcuts(); })
                                                         .buttonStyle(quietButton())
                                                         .disabled(f->isLoadingShortcuts().get()),
                                                 })});
    } else if (lists(f->availableShortcuts().get(), SystemFocusController::focusShortcutName)) {
        // A listed shortcut can still be unavailable on this desktop. The detail text then
        // changes, but the button to open the folder remains.
        rows.push_back(SettingsRow{"ORVANE Focus Shortcut", unavailable ? unavailableDetail : "Added. It uses Do Not Disturb.",
                                   Button("Edit in Shortcuts", openShortcuts).buttonStyle(quietButton())});
    } else {
        // Unavailability wins over waiting: the spinner and the "Adding" text are held back when
        // the desktop can't switch Do Not Disturb, even if an install is still awaited.
        const bool awaiting = f->isAwaitingInstall().get() && !unavailable;
        // The button stays enabled while waiting: a second press starts the watch again.
        rows.push_back(SettingsRow{
            "ORVANE Focus Shortcut",
            unavailable ? unavailableDetail
            : awaiting  ? "Adding the Shortcut to your Shortcuts folder. ORVANE turns this on once it's added."
                        : "Adds the Shortcut that switches Do Not Disturb to your Shortcuts folder.",
            HStack(VerticalAlignment::center, 8, {
                                                     awaiting ? ProgressView().controlSize(ControlSize::small) : View(),
                                                     Button("Add Shortcut", [f] { f->installShortcut(); })
                                                         .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, ButtonSize::compact})
                                                         .disabled(unavailable),
                                                 })});
    }

    // Added after all three cases, so the user can change source from any of them, also when the
    // program's own shortcut is unavailable.
    rows.push_back(SettingsRow{"Use my own Shortcuts", "Pick one Shortcut that turns Do Not Disturb on and one that turns it off.",
                               settingsSwitch("Use my own Shortcuts", sourceBinding(f))});

    // A running test shows the spinner and disables its button, so a second test can't be started
    // from here until the first has ended.
    const bool testing = f->isTesting().get();
    // The seconds come from the controller's constant, so the text follows a change of the
    // duration. The cast drops any fraction: 5.0 would read "5".
    rows.push_back(SettingsRow{
        "Test",
        "Turns Do Not Disturb on for " + std::to_string(static_cast<int>(SystemFocusController::testDuration)) + " seconds, then off.",
        HStack(VerticalAlignment::center, 8, {
                                                 testing ? ProgressView().controlSize(ControlSize::small) : View(),
                                                 Button("Test", "play.fill", [f] { f->testFocus(); })
                                                     .buttonStyle(quietButton())
                                                     .accessibilityLabel("Test Do Not Disturb")
                                                     .disabled(!configured || testing),
                                             })});

    // The row exists only while the controller holds an error, and goes at the next draw after the
    // message is cleared.
    if (const auto& error = f->errorMessage().get())
        rows.push_back(SettingsSection::rowChrome(Text(*error).font(OrvaneFont::regular13()).foreground(OrvanePalette::coral()).fixedSize(false, true)));

    // Looked up while the body runs and handed to the task below. It may be null, in which case
    // the block refreshes only when the task starts.
    auto* activation = context.environment().get<ApplicationActivationKey>();
    return View(SettingsSection{"Do Not Disturb", "Turn on Do Not Disturb while a session runs.", {},
                                {SettingsCard{ViewList(std::move(rows))}}})
        .task([f, activation](TaskToken token) {
            // The first refresh doesn't wait for an activation, as the program is usually already
            // active when the page opens.
            f->refreshShortcuts();
            f->checkDoNotDisturb();
            if (activation)
                token.keep(activation->connect([f](bool active) {
                    // Only becoming active matters: the user may be returning from the Shortcuts
                    // folder with files added or removed. Leaving the program triggers nothing.
                    if (!active) return;
                    f->refreshShortcuts();
                    f->checkDoNotDisturb();
                }));
        });
}

} // namespace orvane
