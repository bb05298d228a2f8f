/*
 * Keeps one window and refills it at each presentation. present() makes the window if there is
 * none, reads the notice's version and the wallpaper settings, builds a WhatsNewView from them and
 * sizes the window to the result. The view's buttons come back into the controller through
 * callbacks that first check lifetime_, and lead to close(), the release notes or
 * turnOnHalloween().
 */
#include "app/notices/WhatsNewWindowController.h"

#include "app/notices/WhatsNewView.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/Window.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneDesign.h"
#include "updates/ReleaseNotice.h"

namespace orvane {

namespace display = platform::display;
namespace ui = platform::ui;

namespace {
constexpr display::Size fallbackSize{440, 320};
} // namespace

WhatsNewWindowController::WhatsNewWindowController(FocusAppController& controller, ReleaseNotice& notice, display::DisplayHost& display)
    : controller_(controller), notice_(notice), display_(display) {}

WhatsNewWindowController::~WhatsNewWindowController() {
    // Closed rather than hidden: the window is shared, and another holder could otherwise keep it
    // alive after the controller.
    if (window_) window_->close();
}

void WhatsNewWindowController::present() {
    // A window closed for good (at quit) is made again like a first one.
    bool isNew = !window_ || window_->isClosed();
    if (isNew) {
        auto options = display::WindowOptions::normal("What's New", fallbackSize);
        options.resizable = false;
        window_ = display_.createWindow(options);
        // The close button only hides the window; it is kept for the next presentation.
        std::weak_ptr<int> alive = lifetime_;
        window_->shouldClose = [this, alive] {
            if (alive.lock()) close();
            return false;
        };
    }
    window_->setTitle("What's New");
    window_->setAppearance(windowAppearance(storedOrvaneAppearanceTheme()));

    const WhatsNewNotes::Release* release = WhatsNewNotes::release(notice_.version());
    std::optional<WhatsNewNotes::Action> action;
    // The action is offered while the decorations are off; with them on, the button is left out.
    if (release && release->action && !controller_.wallpaperSettings().get().halloweenDecorationsEnabled) action = release->action;

    std::weak_ptr<int> alive = lifetime_;
    WhatsNewView view{
        .version = notice_.version(),
        .release = release ? std::optional<WhatsNewNotes::Release>(*release) : std::nullopt,
        .action = action,
        .moreInfoTitle = "Full changelog",
        .onAction = [this, alive](WhatsNewNotes::Action) {
            if (alive.lock()) turnOnHalloween();
        },
        .onMoreInfo = [this, alive] {
            if (alive.lock()) notice_.openReleaseNotes();
        },
        .onContinue = [this, alive] {
            if (alive.lock()) close();
        },
    };
    ui::View root = ui::View(view).background(ui::View(OrvanePalette::canvas())).modifier(OrvaneAppearanceModifier{});
    auto content = std::make_shared<ui::ViewContent>(root);
    window_->setContent(content);

    // Equal minimum and maximum fix the window at the content's size; 440 by 320 is used when the
    // content reports none. The limits are replaced at each presentation, since the content may
    // have become taller or shorter.
    display::Size size = content->preferredSize().value_or(fallbackSize);
    window_->setMinSize(size);
    window_->setMaxSize(size);
    window_->setContentSize(size);
    if (isNew) window_->center();
    window_->showAndActivate();
}

void WhatsNewWindowController::turnOnHalloween() {
    // Changes a copy of the current settings, so the other wallpaper choices are saved as they
    // were.
    WallpaperSettings changed = controller_.wallpaperSettings().get();
    changed.halloweenDecorationsEnabled = true;
    // On failure the window stays open; the controller has published why.
    if (controller_.saveWallpaperSettings(changed)) close();
}

void WhatsNewWindowController::close() {
    if (window_) window_->hide();
}

} // namespace orvane
