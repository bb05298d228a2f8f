#pragma once

// A controller over a real store with the companion's window controller on a headless display
// (one 1280 × 800 screen whose visible frame ends 24 points below the top).

#include "platform/display/HeadlessHost.h"
#include "session/ControllerFixture.h"
#include "support/ProcessSettings.h"
#include "support/ScopedAppearance.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <memory>

namespace orvane::testing {

namespace display = platform::display;

struct PetWindowFixture : ControllerFixture {
    // The companion's views read the stored theme from the standard defaults, as the program's do.
    ScopedStandardDefaults standard{defaults};
    // The panel applies the stored theme to the whole application.
    ScopedAppearance appearance;
    std::unique_ptr<display::HeadlessHost> host;
    std::unique_ptr<FennoluxPetWindowController> pet;
    int quickFocusRequests = 0;
    int timerConfigurationRequests = 0;

    void start() {
        launch();
        host = std::make_unique<display::HeadlessHost>(engine.loop);
        pet = std::make_unique<FennoluxPetWindowController>(
            c(), defaults, *host, engine.loop, [this] { ++quickFocusRequests; }, [this] { ++timerConfigurationRequests; });
        pet->makeContent = [] { return platform::ui::View(platform::ui::Color::rgb(0.4, 0.6, 0.3)); };
        engine.loop.runUntilIdle();
    }
    ~PetWindowFixture() override {
        pet.reset();
        host.reset();
    }

    display::Window& panel() { return *pet->panel(); }
    display::Rect frame() { return pet->panel()->frame(); }
    RecordingSpotify& spotify() { return static_cast<RecordingSpotify&>(c().sessionAudio().spotify()); }
    YouTubePlaybackController& youtube() { return c().sessionAudio().youtube(); }
    int count(const std::string& call) const { return static_cast<int>(std::count(audioCalls.begin(), audioCalls.end(), call)); }
};

} // namespace orvane::testing
