#pragma once

// The forest as the desktop's own backdrop, where another program draws the desktop in a desktop
// window (Xfce's xfdesktop, MATE's caja, KDE's Plasma): a window of ours would hide its icons or
// be hidden by it. Each target screen's forest is drawn off screen, at the screen's scale, and
// handed to the desktop as a picture (`platform::system::DesktopBackdrop`), as often as the
// forest changes and the desktop can take:
// - a change of the forest (a tree planted, a session starting or ending, a setting) reaches the
//   desktop a second after it settles, and no sooner than five seconds after the last picture;
// - what only moves with time (the session's progress marker, the light of the day and the
//   season) at most once a minute.
// The user's own backdrop is remembered before the first picture and put back when the forest
// stops showing (the wallpaper turned off, the program quitting, a desktop window of our own taking
// over). A backdrop the user picks meanwhile stays theirs: the forest stops covering it. Main
// thread only.

#include "platform/display/DisplayHost.h"
#include "platform/display/Screen.h"
#include "platform/runloop/RunLoop.h"
#include "platform/system/DesktopBackdrop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class FocusAppController;
class WallpaperSceneDriver;

class WallpaperBackdrop {
public:
    using Kind = platform::system::DesktopBackdrop::Kind;

    static constexpr double settleDelay = 1;
    static constexpr double minimumInterval = 5;
    static constexpr double calmInterval = 60;
    // How often the desktop's setting is read for a backdrop the user picked.
    static constexpr double choiceCheckInterval = 10;

    WallpaperBackdrop(FocusAppController& controller, platform::display::DisplayHost& display, platform::RunLoop& loop,
                      std::unique_ptr<platform::system::DesktopBackdrop> desktop);
    ~WallpaperBackdrop();
    WallpaperBackdrop(const WallpaperBackdrop&) = delete;
    WallpaperBackdrop& operator=(const WallpaperBackdrop&) = delete;

    // Shows the forest of `targets` through `kind`'s setting; `screens` are all the monitors.
    // Asking again for the same changes nothing.
    void show(Kind kind, const std::vector<platform::display::Screen>& targets,
              const std::vector<platform::display::Screen>& screens);
    // Stops and puts the user's backdrop back (the first call of a run also puts back what an
    // earlier run left borrowed).
    void stop();
    // `stop`, waiting at most `budget` seconds for the desktop to have it: for quitting.
    void stopAndWait(double budget);

    bool isShowing() const { return kind_.has_value(); }
    std::optional<Kind> kind() const { return kind_; }
    // The pictures handed to the desktop so far.
    int handOvers() const { return handOvers_; }
    platform::system::DesktopBackdrop& desktop() { return *desktop_; }
    // The scene of each target screen, by display number.
    std::map<std::uint32_t, WallpaperSceneDriver*> scenes() const;

    // The desktop of that kind does not answer: the forest needs another way.
    std::function<void(Kind)> onUnavailable;
    // The user picked a backdrop of their own; the forest has stopped covering it.
    std::function<void()> onUsersOwnChoice;

private:
    struct Picture;

    void schedule(bool prompt);
    void handOver();
    void handed(platform::system::DesktopBackdrop::Outcome outcome);
    void checkUsersChoice();
    void dropPictures();

    FocusAppController& controller_;
    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::unique_ptr<platform::system::DesktopBackdrop> desktop_;

    std::optional<Kind> kind_;
    std::vector<platform::display::Screen> screens_;
    std::map<std::uint32_t, std::unique_ptr<Picture>> pictures_;
    bool putBackOnce_ = false;
    bool promptPending_ = false;
    bool inFlight_ = false;
    bool rendering_ = false;
    bool againAfterFlight_ = false;
    std::optional<double> lastHandOver_;
    double dueAt_ = 0;
    int handOvers_ = 0;
    platform::Timer handOverTimer_;
    platform::Timer choiceTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
