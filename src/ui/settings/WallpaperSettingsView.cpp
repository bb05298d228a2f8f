/*
 * Builds the wallpaper page from the controller's published settings. The switches, the display
 * picker and the rendering control share one route: `wallpaperBinding` reads a field from the
 * controller and saves the whole record when it changes. The body observes the settings and the
 * backdrop problems, so it is built again when either changes. Problem sentences become extra
 * rows, put in at a position counted from the first row.
 */
#include "ui/settings/WallpaperSettingsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/OrvaneSegmentedControl.h"
#include "ui/design/SettingsBlocks.h"

namespace orvane {

using namespace platform::ui;

namespace {

// Joined to the end of each problem sentence. "That file" relies on the sentence before it to say
// which file is meant, so a new sentence has to name one.
constexpr const char* backdropAdvice = "To end this, choose your backdrop in the desktop's settings, then remove that file.";

// One field of the wallpaper settings, saved with every other field as it is. The page keeps no
// copy and does not look whether the value changed: the controller skips an equal record.
template <class T> Binding<T> wallpaperBinding(FocusAppController* c, T WallpaperSettings::*field) {
    return Binding<T>([c, field] { return c->wallpaperSettings().get().*field; },
                      [c, field](T value) {
                          // Copied when the write happens, so a field that another control changed
                          // after the page was built is not set back to its older value.
                          WallpaperSettings changed = c->wallpaperSettings().get();
                          changed.*field = value;
                          c->saveWallpaperSettings(changed);
                      });
}

} // namespace

View WallpaperSettingsView::body(Context& context) const {
    FocusAppController* c = controller;
    context.observe(c->wallpaperSettings());
    const WallpaperSettings& settings = c->wallpaperSettings().get();

    Binding<bool> hidden = wallpaperBinding(c, &WallpaperSettings::isWallpaperHidden);
    // The record stores "hidden" while the switch says "shown", so reading and writing are both
    // negated: turning the switch on writes false to `isWallpaperHidden`. With just one negation
    // the switch would show the opposite of what was chosen.
    Binding<bool> shown([hidden] { return !hidden.get(); }, [hidden](bool on) { hidden.set(!on); });
    // Hiding the world disables this picker but leaves `displayMode` as it is, so the earlier
    // choice is still there when the world is shown again.
    View displays = Picker("Display", wallpaperBinding(c, &WallpaperSettings::displayMode),
                           {{WallpaperDisplayMode::allScreens, "All Displays"}, {WallpaperDisplayMode::mainScreen, "Main Display"}})
                        .labelsHidden()
                        .frame({.width = 160})
                        .disabled(settings.isWallpaperHidden);
    View rendering = View(OrvaneSegmentedControl<WallpaperPerformanceMode>{
                              {{WallpaperPerformanceMode::automatic, "Automatic"}, {WallpaperPerformanceMode::reduced, "Reduced"}},
                              wallpaperBinding(c, &WallpaperSettings::performanceMode),
                              "Rendering"})
                         .frame({.width = 210});
    // The closure holds a copy of the callback and tests it first, because calling an empty
    // std::function throws.
    View setArea = Button("Set Area\u2026", [define = onDefineWallpaperArea] {
                           if (define) define();
                       })
                       .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact})
                       .accessibilityLabel("Define Display Area")
                       .disabled(true);

    // The order matters: the insertion below counts on "Show world on desktop" being the second
    // row. A row added or moved above it needs the offset there changed as well.
    std::vector<View> rows{
        View(SettingsRow{"Halloween atmosphere",
                         "Autumn leaves, twilight and warm pumpkin lanterns for your forest and Pibbet. Available all year.",
                         settingsSwitch("Halloween atmosphere", wallpaperBinding(c, &WallpaperSettings::halloweenDecorationsEnabled))}),
        View(SettingsRow{"Show world on desktop",
                         "Turn off to hide your world from the desktop. ORVANE keeps running, and focus sessions still plant trees.",
                         settingsSwitch("Show world on desktop", shown)}),
        View(SettingsRow{"Show your world on", "Choose which screens show your world.", displays}),
        View(SettingsRow{"Rendering", "Reduced eases the load on older computers and on battery.", rendering}),
        View(SettingsRow{"Celebrate a planted tree", "A short visual effect when a focus session completes.",
                         settingsSwitch("Celebrate a planted tree", wallpaperBinding(c, &WallpaperSettings::completionEffectsEnabled))}),
        View(SettingsRow{"Reduce motion", "Calmer wind, water and camera movement.",
                         settingsSwitch("Reduce motion", wallpaperBinding(c, &WallpaperSettings::reduceMotion))}),
        View(SettingsRow{"Define display area", "Choose a custom area for your world. Coming soon.", setArea}),
    };
    // Where the user's own backdrop could not be put back, under the switch they turned off to get
    // it back: why, and what to do.
    context.observe(c->desktopBackdropProblems());
    // Points just past the second row. An insertion can move the vector's storage, so the iterator
    // that `insert` returns replaces the old one, and adding 1 steps past the new row to keep the
    // sentences in order. Two problems land at indexes 2 and 3 and push "Show your world on" from
    // 2 to 4; with none, the rows stay as they are.
    auto under = rows.begin() + 2;
    for (const std::string& sentence : c->desktopBackdropProblems().get())
        under = 1 + rows.insert(under, SettingsSection::rowChrome(Text(sentence + " " + backdropAdvice)
                                                                     .font(OrvaneFont::regular13())
                                                                     .foreground(OrvanePalette::coral())
                                                                     .fixedSize(false, true)));
    return SettingsSection{"Wallpaper", "Your world grows behind your windows and desktop icons.", {}, {SettingsCard{ViewList(std::move(rows))}}};
}

} // namespace orvane
