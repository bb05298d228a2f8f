/*
 * Builds a wallpaper window controller on a headless display, so tests can change settings or
 * screens and look at the windows that result. The display passes its calls on to a headless host
 * and counts the reads of the screen list on the way. A test calls start first, which launches the
 * engine side, then makes the display and last the controller that uses it; until then both
 * pointers are null. Teardown runs the other way round.
 */
#pragma once

// A controller over a real store (the engine tests' fixture) with a headless display of given
// screens that counts how often the screens are read: every apply of the window controller reads
// them twice, so the count tells how many applies ran.

#include "WallpaperTestSupport.h"

#include "platform/display/HeadlessHost.h"
#include "session/ControllerFixture.h"
#include "wallpaper/WallpaperWindowController.h"

#include <memory>
#include <vector>

namespace orvane::testing {

namespace display = platform::display;

// The host does the real work. The wrapper exists because reads of the screen list are the one
// trace of an apply that can be counted from outside.
class CountingDisplay final : public display::DisplayHost {
public:
    CountingDisplay(platform::RunLoop& loop, std::vector<display::Screen> screens) : host(loop, std::move(screens)) {
        // The wrapper has a signal of its own, and listeners connect to that one, so the host's
        // signal has to be passed on or they would hear nothing.
        forwarded_ = host.otherDesktopWindowsChanged.connect([this] { otherDesktopWindowsChanged.emit(); });
    }

    bool isHeadless() const override { return true; }
    std::shared_ptr<display::Window> createWindow(const display::WindowOptions& options) override {
        return host.createWindow(options);
    }
    std::vector<display::Screen> screens() const override {
        ++screenReads;
        return host.screens();
    }
    display::Point pointerLocation() const override { return host.pointerLocation(); }
    platform::Subscription trackPointer(std::function<void(display::Point)> onMove) override {
        return host.trackPointer(std::move(onMove));
    }
    std::unique_ptr<display::StatusItem> createStatusItem() override { return host.createStatusItem(); }
    std::unique_ptr<display::GlobalHotKey> createHotKey(display::HotKeyCombo combo, std::function<void()> action) override {
        return host.createHotKey(combo, std::move(action));
    }
    bool isActive() const override { return host.isActive(); }
    display::Clipboard& clipboard() override { return host.clipboard(); }
    std::optional<int> currentDesktop() const override { return host.currentDesktop(); }
    std::vector<display::DesktopWindow> otherDesktopWindows() const override { return host.otherDesktopWindows(); }
    std::vector<std::shared_ptr<display::Window>> windows() const override { return host.windows(); }

    // Open to tests for what the interface lacks, such as writing the windows to pictures; reading
    // the screens through it does not count.
    display::HeadlessHost host;
    // Mutable because screens() is const and still has to count.
    mutable int screenReads = 0;

private:
    // Declared after the host, so it is destroyed before the host whose signal it listens to.
    platform::Subscription forwarded_;
};

// The default identifier ends in the last digit of the number, so screens 1 and 11 would share
// one; pass a uuid where that matters.
inline display::Screen screenAt(std::uint32_t number, display::Rect frame, bool primary = false,
                                std::optional<std::string> uuid = std::nullopt) {
    display::Screen s;
    s.displayNumber = number;
    s.name = "TEST-" + std::to_string(number);
    s.uuid = uuid ? uuid : std::optional<std::string>("00000000-0000-4000-8000-00000000000" + std::to_string(number % 10));
    s.frame = frame;
    s.visibleFrame = frame;
    s.isPrimary = primary;
    return s;
}

struct WallpaperFixture : ControllerFixture {
    // The left screen is the primary; the right one lies at the origin of screen space.
    display::Screen left = screenAt(1, {-1920, 0, 1920, 1080}, true);
    display::Screen right = screenAt(2, {0, 0, 2560, 1440});
    std::unique_ptr<CountingDisplay> display;
    std::unique_ptr<WallpaperWindowController> windows;

    void start(std::vector<display::Screen> screens, std::optional<WallpaperWindowController::Options> options = std::nullopt) {
        launch();
        display = std::make_unique<CountingDisplay>(engine.loop, std::move(screens));
        // Without options the shorter constructor is used, so the controller's own defaults apply.
        windows = options ? std::make_unique<WallpaperWindowController>(c(), *display, engine.loop, std::move(*options))
                          : std::make_unique<WallpaperWindowController>(c(), *display, engine.loop);
    }
    ~WallpaperFixture() override {
        // The controller was built on the display by reference, so it has to go first.
        windows.reset();
        display.reset();
    }

    // Returns a changed copy of the current settings and saves nothing; the caller applies or
    // stores it.
    WallpaperSettings settings(WallpaperDisplayMode mode, bool hidden = false) {
        WallpaperSettings s = c().wallpaperSettings().get();
        s.displayMode = mode;
        s.isWallpaperHidden = hidden;
        return s;
    }
    // Counts from the display's creation, so compare two readings; a test that calls screens() on
    // the wrapper itself shifts the result.
    int applies() const { return display->screenReads / 2; }
    // Null when the screen has no window. The controller keeps ownership, so the pointer must not
    // be held after the window is gone.
    WallpaperWindow* windowFor(std::uint32_t number) {
        auto found = windows->renderWindows().find(number);
        return found == windows->renderWindows().end() ? nullptr : found->second.get();
    }
};

} // namespace orvane::testing
