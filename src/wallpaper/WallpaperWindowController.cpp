/*
 * Decides where the forest shows and keeps that decision current. Changes of settings, desktop
 * windows, Plasma's shell and output scales, failed backdrops and the refresh timers end in
 * `apply`, which reads the screens afresh and then either hands the targets to the backdrop or
 * brings one window per display number in line. What is learned on the way is stored in fields
 * before `apply` runs, since the choice is made from them. Windows and backdrop exclude each
 * other: one is taken down before the other is put up.
 */
#include "wallpaper/WallpaperWindowController.h"

#include "platform/foundation/CurrentDesktop.h"
#include "session/FocusAppController.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace orvane {

using platform::display::Screen;

WallpaperWindowController::WallpaperWindowController(FocusAppController& controller,
                                                     platform::display::DisplayHost& display, platform::RunLoop& loop)
    : WallpaperWindowController(controller, display, loop, Options{}) {}

WallpaperWindowController::WallpaperWindowController(FocusAppController& controller,
                                                     platform::display::DisplayHost& display, platform::RunLoop& loop,
                                                     Options options)
    : controller_(controller), display_(display), loop_(loop) {
    if (options.currentDesktop) {
        currentDesktop_ = *options.currentDesktop;
    } else if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) {
        currentDesktop_ = desktop;
    }
    bool wayland = options.waylandSession.value_or(platform::isWaylandSession());
    // Filled in before the options are moved into the backdrop; a loop set by the caller is kept.
    if (!options.backdrop.loop) options.backdrop.loop = &loop;
    backdrop_ = std::make_unique<WallpaperBackdrop>(controller, display, loop,
                                                    std::make_unique<platform::system::DesktopBackdrop>(std::move(options.backdrop)));
    // The kind is recorded before `apply`, whose call to `backdropKind` would otherwise pick the
    // same kind again instead of going on to the portal or to windows.
    backdrop_->onUnavailable = [this](platform::system::DesktopBackdrop::Kind kind) {
        // Plasma's shell came onto the bus while it was being asked: the answer is out of date.
        if (kind != platform::system::DesktopBackdrop::Kind::plasma || !plasmaShellRuns_) unavailableBackdrops_.insert(kind);
        apply(controller_.wallpaperSettings().get());
    };
    // The user chose a backdrop of their own: the forest wallpaper is off until they turn it on.
    backdrop_->onUsersOwnChoice = [this] {
        WallpaperSettings settings = controller_.wallpaperSettings().get();
        settings.isWallpaperHidden = true;
        // When the save fails, the changed copy is applied directly, so that the forest goes away
        // even though the stored settings don't say so.
        if (!controller_.saveWallpaperSettings(settings)) apply(settings);
    };
    // `observe` never delivers the value it starts with: only the changes after it apply.
    settingsSubscription_ = controller_.wallpaperSettings().observe([this](const WallpaperSettings& s) { apply(s); });
    desktopWindowsSubscription_ = display_.otherDesktopWindowsChanged.connect([this] { apply(controller_.wallpaperSettings().get()); });
    // Plasma's shell on Wayland has no X11 window to be seen by: it is looked for on the bus.
    if (wayland) {
        backdrop_->desktop().watchPlasmaShell([this](bool runs) {
            // A report that repeats the known state is dropped; otherwise it would apply again and
            // ask for the scales again without need.
            if (runs == plasmaShellRuns_) return;
            plasmaShellRuns_ = runs;
            // A shell that comes (back) answers: one that was not there when asked (the program
            // started first at login, or the shell restarted) is asked again.
            if (runs) unavailableBackdrops_.erase(platform::system::DesktopBackdrop::Kind::plasma);
            // Runs without waiting for the output scales, so the backdrop may first be drawn at
            // the scales known so far; the answer below applies once more if it differs.
            apply(controller_.wallpaperSettings().get());
            if (!runs) return;
            backdrop_->desktop().askOutputScales([this](std::vector<platform::system::DesktopBackdrop::OutputScale> scales) {
                if (scales.empty()) return;
                // Comparing the sizes first keeps the loop inside `outputScales_`: it runs only
                // when both lists are equally long. The comparison goes by position, so the same
                // outputs in another order count as a change. An empty answer has already returned
                // and leaves the earlier scales in place.
                bool changed = scales.size() != outputScales_.size();
                for (std::size_t i = 0; !changed && i < scales.size(); ++i)
                    changed = scales[i].frame != outputScales_[i].frame || scales[i].scale != outputScales_[i].scale;
                outputScales_ = std::move(scales);
                if (changed) apply(controller_.wallpaperSettings().get());
            });
        });
    }
}

WallpaperWindowController::~WallpaperWindowController() {
    // The handlers and timers call `apply`, which uses `backdrop_`, so they are cancelled before
    // the backdrop is destroyed.
    settingsSubscription_.cancel();
    desktopWindowsSubscription_.cancel();
    refreshTimers_.clear();
    backdrop_.reset();
}

// Takes the kind that suits the surroundings unless it was found unavailable. For example, with
// Plasma marked unavailable the result is the portal if the display takes no desktop windows, and
// no kind if it does, on which `apply` opens windows. With the portal marked as well there is no
// kind in either case.
std::optional<platform::system::DesktopBackdrop::Kind> WallpaperWindowController::backdropKind() const {
    using Kind = platform::system::DesktopBackdrop::Kind;
    platform::system::DesktopBackdrop::Surroundings surroundings{.others = display_.otherDesktopWindows(),
                                                                 .currentDesktop = currentDesktop_,
                                                                 .plasmaShellRuns = plasmaShellRuns_,
                                                                 .takesDesktopWindows = display_.takesDesktopWindows()};
    auto kind = platform::system::DesktopBackdrop::kindFor(surroundings);
    if (!kind || !unavailableBackdrops_.count(*kind)) return kind;
    // A desktop that took no picture: a window of ours where the window manager keeps it below,
    // else the portal's backdrop while it answers.
    if (!surroundings.takesDesktopWindows && !unavailableBackdrops_.count(Kind::portal)) return Kind::portal;
    return std::nullopt;
}

std::vector<Screen> WallpaperWindowController::targetScreens(const std::vector<Screen>& screens,
                                                             const WallpaperSettings& settings) {
    if (settings.displayMode == WallpaperDisplayMode::allScreens) return screens;
    if (auto main = mainDisplayScreen(screens)) return {*main};
    if (!screens.empty()) return {screens.front()};
    return {};
}

std::optional<Screen> WallpaperWindowController::mainDisplayScreen(const std::vector<Screen>& screens) {
    // The origin is compared exactly, and of several screens placed there, as with mirrored
    // displays, the first in the list wins.
    for (const Screen& screen : screens)
        if (screen.frame.x == 0 && screen.frame.y == 0) return screen;
    return platform::display::primaryScreen(screens);
}

std::uint32_t WallpaperWindowController::displayNumber(const Screen& screen) { return screen.displayNumber; }

std::string WallpaperWindowController::displayIdentifier(const Screen& screen) {
    std::uint32_t number = displayNumber(screen);
    // Number 0 counts as no number, so such a screen is named "display-0" even if it has a UUID. A
    // screen numbered 7 without a UUID becomes "display-7".
    if (number != 0 && screen.uuid && !screen.uuid->empty()) return *screen.uuid;
    return "display-" + std::to_string(number);
}

namespace {

// `targets` with the scale the compositor draws each at, where it names one for the screen's frame
// (both arrangements taken with their top left corner at the origin, y down; ours is y up).
std::vector<Screen> atOutputScales(std::vector<Screen> targets, const std::vector<Screen>& screens,
                                   const std::vector<platform::system::DesktopBackdrop::OutputScale>& outputs) {
    // Without screens or outputs there is no corner to measure from, and the infinities below
    // would stay in the arithmetic.
    if (outputs.empty() || screens.empty()) return targets;
    double top = -std::numeric_limits<double>::infinity(), left = std::numeric_limits<double>::infinity();
    // The corner comes from all the screens, not just the targets: a lone target would otherwise
    // be measured from its own corner and match an output in the wrong place.
    for (const Screen& s : screens) {
        top = std::max(top, s.frame.maxY());
        left = std::min(left, s.frame.x);
    }
    double theirTop = std::numeric_limits<double>::infinity(), theirLeft = std::numeric_limits<double>::infinity();
    for (const auto& o : outputs) {
        theirTop = std::min(theirTop, o.frame.y);
        theirLeft = std::min(theirLeft, o.frame.x);
    }
    for (Screen& screen : targets) {
        for (const auto& o : outputs) {
            // Each difference must stay under 1, which absorbs rounding. Example: two screens at y
            // 0 are 1440 and 1080 high, so `top` is 1440; the lower one has its top edge 1440 -
            // 1080 = 360 below that and matches an output 360 below the outputs' top, provided x
            // and size agree too.
            bool same = std::abs(o.frame.x - theirLeft - (screen.frame.x - left)) < 1 &&
                        std::abs(o.frame.y - theirTop - (top - screen.frame.maxY())) < 1 && std::abs(o.frame.width - screen.frame.width) < 1 &&
                        std::abs(o.frame.height - screen.frame.height) < 1;
            // The scale is only ever raised, and where several outputs match one screen the
            // largest scale wins.
            if (same && o.scale > screen.backingScale) screen.backingScale = o.scale;
        }
    }
    return targets;
}

} // namespace

// Can be called any number of times: windows that are still wanted are reused and only get their
// frame again. With the wallpaper hidden or no screen present the targets are empty, which closes
// the windows and stops the backdrop by the same path.
void WallpaperWindowController::apply(const WallpaperSettings& settings) {
    std::vector<Screen> screens = display_.screens();
    std::vector<Screen> targets = settings.isWallpaperHidden ? std::vector<Screen>{} : targetScreens(screens, settings);
    auto kind = targets.empty() ? std::nullopt : backdropKind();
    // No window of ours where the window manager would frame it and raise it over the user's.
    if (!kind && !display_.takesDesktopWindows()) targets.clear();
    // Stays empty when a backdrop kind was chosen, so that `closeWindowsExcept` closes every
    // forest window before the backdrop is shown.
    std::set<std::uint32_t> wanted;
    if (!kind)
        for (const Screen& screen : targets) wanted.insert(displayNumber(screen));

    bool closedAny = closeWindowsExcept(wanted);
    if (kind) {
        if (*kind == platform::system::DesktopBackdrop::Kind::plasma) targets = atOutputScales(targets, screens, outputScales_);
        backdrop_->show(*kind, targets, screens);
    } else {
        backdrop_->stop();
        for (const Screen& screen : targets) {
            std::uint32_t number = displayNumber(screen);
            auto found = renderWindows_.find(number);
            if (found == renderWindows_.end()) found = renderWindows_.emplace(number, makeWindow(screen)).first;
            WallpaperWindow& window = *found->second;
            window.setFrame(screen.frame);
            window.orderFront();
        }
    }

    // The caches are emptied only when this pass closed the last window and no backdrop took over;
    // with either still up, its textures would have to be made again.
    if (closedAny && renderWindows_.empty() && !backdrop_->isShowing()) ForestRenderingCacheCoordinator::purgeAll();

    // The hidden flag plays no part here, so area editor windows keep following their screens
    // while the forest itself is hidden.
    syncAreaEditorWindows(targetScreens(display_.screens(), settings));
}

bool WallpaperWindowController::closeWindowsExcept(const std::set<std::uint32_t>& wanted) {
    bool closedAny = false;
    for (auto it = renderWindows_.begin(); it != renderWindows_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // The window is taken out of the map before it is torn down, and `erase` returns the next
        // valid position for the loop.
        std::unique_ptr<WallpaperWindow> window = std::move(it->second);
        it = renderWindows_.erase(it);
        // The content goes first, so that its scene is emptied before the window closes.
        window->setContentView(nullptr);
        window->close();
        closedAny = true;
    }
    return closedAny;
}

std::unique_ptr<WallpaperWindow> WallpaperWindowController::makeWindow(const Screen& screen) {
    auto window = std::make_unique<WallpaperWindow>(display_, screen);
    // The view keeps a reference to the platform window, so the window has to exist first; it then
    // owns the view and drops it before closing.
    window->setContentView(
        std::make_unique<WallpaperView>(controller_, displayIdentifier(screen), window->window(), display_, loop_));
    return window;
}

void WallpaperWindowController::refresh() {
    apply(controller_.wallpaperSettings().get());
    // Only timers that have fired are dropped. Those still pending from an earlier refresh stay,
    // so two refreshes in quick succession can leave up to 20 waiting. Each reads the settings
    // when it fires, not when it was set.
    std::erase_if(refreshTimers_, [](const platform::Timer& timer) { return !timer.isScheduled(); });
    for (double delay : {0.02, 0.05, 0.1, 0.2, 0.35, 0.5, 0.75, 1.0, 1.5, 2.0})
        refreshTimers_.push_back(loop_.oneShot(delay, [this] { apply(controller_.wallpaperSettings().get()); }));
}

void WallpaperWindowController::closeAllWindows() {
    for (auto& [number, window] : renderWindows_) {
        window->setContentView(nullptr);
        window->close();
    }
    renderWindows_.clear();
    // Waits here, unlike the `stop` in `apply`, so the call can hold up the main thread for as
    // long as the budget. The caches are emptied after it, once the views are gone.
    backdrop_->stopAndWait(backdropBudget);
    ForestRenderingCacheCoordinator::purgeAll();
    closeAreaEditorWindows();
}

void WallpaperWindowController::syncAreaEditorWindows(const std::vector<Screen>& targets) {
    if (!isDefiningArea_) return;
    std::map<std::uint32_t, Screen> byNumber;
    // `emplace` keeps the first screen of a number; a later one with the same number doesn't
    // change the frame.
    for (const Screen& screen : targets) byNumber.emplace(displayNumber(screen), screen);
    for (auto it = areaEditorWindows_.begin(); it != areaEditorWindows_.end();) {
        auto screen = byNumber.find(it->first);
        if (screen == byNumber.end()) {
            it->second->close();
            it = areaEditorWindows_.erase(it);
        } else {
            it->second->setFrame(screen->second.frame);
            ++it;
        }
    }
    if (areaEditorWindows_.empty()) isDefiningArea_ = false;
}

void WallpaperWindowController::closeAreaEditorWindows() {
    isDefiningArea_ = false;
    for (auto& [number, panel] : areaEditorWindows_) panel->close();
    areaEditorWindows_.clear();
}

} // namespace orvane
