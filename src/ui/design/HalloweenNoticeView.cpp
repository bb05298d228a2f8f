/*
 * Builds the Halloween invitation card and its pumpkin. The body watches the wallpaper settings
 * and picks either the card or an empty view, then attaches the same appear and change handlers to
 * whichever it picked. The card's buttons and those handlers meet in one shared flag, the
 * dismissal binding, which this code only ever sets to true. Turning the decorations on goes
 * through the controller's save, and the flag follows only if that succeeds.
 */
#include "ui/design/HalloweenNoticeView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneDesign.h"
#include "wallpaper/AssetSpriteView.h"

namespace orvane {

using namespace platform::ui;

namespace {

constexpr const char* pumpkinLanternAsset = "assets/focus-forest-cozy-v2/environment/halloween/pumpkin-lantern.png";

// Built on first use and shared by later calls.
const Color& systemOrange() {
    static const Color orange = Color::dynamic(Color::rgb(1.0, 0.624, 0.039), Color::rgb(1.0, 0.584, 0.0));
    return orange;
}

View card(FocusAppController& controller, const Binding<bool>& dismissed) {
    // The button's action keeps this pointer beyond the call, so the controller must outlive the
    // card.
    FocusAppController* shown = &controller;
    auto turnOn = [shown, dismissed] {
        // Changes one field of a local copy, so the other settings are saved back as they were
        // read.
        WallpaperSettings changed = shown->wallpaperSettings().get();
        changed.halloweenDecorationsEnabled = true;
        // A failed save leaves the card as it is; the controller says why.
        if (shown->saveWallpaperSettings(changed)) dismissed.set(true);
    };
    return HStack(VerticalAlignment::center, 14,
                  {
                      View(HalloweenPumpkinView{40}).accessibilityHidden(true),
                      VStack(HorizontalAlignment::leading, 3,
                             {
                                 Text("An autumn evening in your forest")
                                     .font(OrvaneFont::semibold14())
                                     .foreground(OrvanePalette::textPrimary()),
                                 Text("Twilight, autumn leaves and pumpkin lanterns. Turn on the Halloween atmosphere in Wallpaper & look.")
                                     .font(OrvaneFont::regular12())
                                     .foreground(OrvanePalette::textSecondary())
                                     .fixedSize(false, true),
                             }),
                      Spacer(8),
                      Button("Turn on", turnOn)
                          .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact})
                          .accessibilityLabel("Turn on Halloween atmosphere"),
                      Button(Image::symbol("xmark").foreground(OrvanePalette::textSecondary()).frame(28, 28).contentShape(Rectangle()),
                             [dismissed] { dismissed.set(true); })
                          .buttonStyle(ButtonStyle::plain())
                          .accessibilityLabel("Dismiss Halloween notice"),
                  })
        .padding(14)
        .background(RoundedRectangle(14).fill(OrvanePalette::surface()))
        .overlay(RoundedRectangle(14).stroke(OrvanePalette::hairline(), 1));
}

} // namespace

// Setting the flag more than once is harmless. After a click on "Turn on", both the button and the
// change handler may write it, and both write true.
View HalloweenNoticeView::body(Context& context) const {
    context.observe(controller.wallpaperSettings());
    const bool decorationsOn = controller.wallpaperSettings().get().halloweenDecorationsEnabled;
    FocusAppController* watched = &controller;
    Binding<bool> flag = dismissed;
    // Both conditions are needed: the flag hides a card the user closed, while the setting hides
    // it at once when decorations are on and the flag has yet to be written.
    View content = !dismissed.get() && !decorationsOn ? card(controller, dismissed) : View();
    // Empty while dismissed or decorated (no space, no spacing), yet watching either way.
    return content
        .onAppear([watched, flag] {
            // Covers decorations that were already on when the view appeared, where there is no
            // change to react to. It reads the setting again rather than using the value from when
            // the body was built.
            if (watched->wallpaperSettings().get().halloweenDecorationsEnabled) flag.set(true);
        })
        .onChange(decorationsOn, [flag](const bool&, const bool& now) {
            // Only switching on counts. Switching the decorations off later leaves the flag true,
            // so the card does not return.
            if (now) flag.set(true);
        });
}

View HalloweenPumpkinView::body() const {
    // The glow scales with the lantern: at a width of 40 it is 44 wide and 12.8 high, blurred by
    // 5.2, so it reaches slightly past both sides.
    View glow = Ellipse().fill(systemOrange().opacity(0.14)).frame(width * 1.1, width * 0.32).blur(width * 0.13);
    return View(AssetSpriteView{pumpkinLanternAsset, width, 1}).background(glow, Alignment::bottom());
}

} // namespace orvane
