#pragma once

// The session controller over a store in a temporary folder, on a manual run loop, with Spotify
// on a recording player and YouTube on a fake player: what the sound views are tested against.

#include "audio/FakeSpotify.h"
#include "audio/YouTubeDoubles.h"

#include "audio/SpotifyPlaybackController.h"
#include "diagnostics/AppDiagnostics.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "session/FocusAppController.h"
#include "support/ScopedAppearance.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace orvane::testing {

struct SoundControllerFixture : ::testing::Test {
    // Windows apply the stored theme to the whole application.
    ScopedAppearance appearance;
    platform::ManualRunLoop loop;
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, false, &loop.fakeClock(), &log};
    TempDirectory folder;
    platform::UserDefaults defaults;
    bool writesFail = false;
    int saves = 0;   // every write the store attempts
    std::unique_ptr<WorldStore> store;
    FakeSpotify* spotify = nullptr;
    std::unique_ptr<FocusAppController> controller;

    SoundControllerFixture() {
        WorldStoreEnvironment environment;
        environment.diagnostics = &diagnostics;
        environment.clock = &loop.fakeClock();
        environment.setupDefaults = &defaults;
        environment.writeValidator = [this] {
            ++saves;
            if (writesFail) throw std::runtime_error("disk full");
        };
        store = std::make_unique<WorldStore>(folder.path(), std::move(environment));
        FocusAppController::Collaborators c;
        c.loop = &loop;
        c.diagnostics = &diagnostics;
        auto fake = std::make_unique<FakeSpotify>(loop);
        spotify = fake.get();
        c.spotify = std::make_unique<SpotifyPlaybackController>(std::move(fake), true, &loop);
        c.youtube = makeYouTubeController(loop);
        controller = std::make_unique<FocusAppController>(*store, std::move(c));
    }
    ~SoundControllerFixture() override {
        controller.reset();
        store.reset();
    }

    const FocusSoundSettings& savedSound() { return controller->wallpaperSettings().get().focusSound; }
    // Saves the sound settings as `edit` changes them, then counts saves afresh.
    void change(const std::function<void(FocusSoundSettings&)>& edit) {
        WallpaperSettings settings = controller->wallpaperSettings().get();
        edit(settings.focusSound);
        ASSERT_TRUE(controller->saveWallpaperSettings(settings));
        saves = 0;
    }
};

} // namespace orvane::testing
