// The companion in its own panel on the headless display: it draws only when a frame changes,
// and the snapshots of its looks.

#include "PetViewFixture.h"

#include "audio/SpotifyPlaybackController.h"
#include "session/FocusAppController.h"
#include "support/SnapshotSupport.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvane::testing {
namespace {

struct PetPanelTest : PetViewFixture {
    // The panel with its real content, the pointer resting on the pet (the eyes rest there too).
    void showPanel() {
        platform::UserDefaults::standard().set(orvaneAppearanceThemeKey, std::string("dark"));
        start();
        pet->makeContent = nullptr;
        pet->show();
        pointerAt(0, 0);
        engine.loop.advance(0.1);
    }
    int draws() { return pet->panel()->drawCount(); }
};

TEST_F(PetPanelTest, AtRestThePanelDrawsOncePerFrameChangeAndNeverInBetween) {
    showPanel();
    int before = draws();
    engine.loop.advance(1.68 + 0.66 + 0.66 + 0.84 + 0.84 + 1.92);   // one idle cycle: six frame changes
    EXPECT_EQ(draws() - before, 6);
    for (const auto& area : pet->panel()->lastDamage()) {
        EXPECT_LE(area.width, 144 + 2);   // only the sprite's rectangle
        EXPECT_LE(area.height, 156 + 2);
    }

    // A move inside the dead zone, and a publish that changes nothing the pet shows.
    before = draws();
    engine.loop.advance(1.0);   // frame 0 holds for 1.68 s: this second has no frame change
    pointerAt(5, 3);
    auto settings = c().wallpaperSettings().get();
    settings.displayMode = settings.displayMode == WallpaperDisplayMode::allScreens ? WallpaperDisplayMode::mainScreen : WallpaperDisplayMode::allScreens;
    c().saveWallpaperSettings(settings);
    engine.loop.advance(0.5);
    EXPECT_EQ(draws() - before, 0);
}

TEST_F(PetPanelTest, AHeldPoseDrawsNothingAndPointerMovesWithinASectorNeither) {
    showPanel();
    pointerAt(0, 200);   // the eyes look up: a still pose
    engine.loop.advance(0.2);
    int before = draws();
    engine.loop.advance(60);
    EXPECT_EQ(draws() - before, 0);
    pointerAt(5, 220);   // the same sector
    engine.loop.advance(0.2);
    EXPECT_EQ(draws() - before, 0);
    pointerAt(220, 0);   // another one
    engine.loop.advance(0.2);
    EXPECT_EQ(draws() - before, 1);
}

TEST_F(PetPanelTest, HiddenThePetStopsFollowingThePointerAndShownAgainFollowsIt) {
    showPanel();
    EXPECT_EQ(host->pointerTrackerCount(), 1u);
    // Hidden in the middle of a period, with an evaluation pending.
    pointerAt(220, 0);
    pet->hide();
    EXPECT_EQ(host->pointerTrackerCount(), 0u);
    // Nothing wakes for the pointer any more: no evaluation follows it up again.
    for (int i = 0; i < 20; ++i) {
        pointerAt(i % 2 ? 0 : 200, i % 2 ? 200 : 0);
        engine.loop.advance(0.05);
    }
    EXPECT_EQ(host->pointerTrackerCount(), 0u);

    pet->show();
    engine.loop.advance(0.1);
    EXPECT_EQ(host->pointerTrackerCount(), 1u);
    int before = draws();
    pointerAt(-220, 0);   // another sector
    engine.loop.advance(0.2);
    EXPECT_EQ(draws() - before, 1);
}

// ---- Snapshots (look at them: tests/companion/snapshots)

struct PetSnapshotTest : PetViewFixture {
    void shoot(const std::string& name) {
        follow();
        snapshot(*driver, name, 2);
    }
    void bothThemes(const std::string& name, const std::function<void()>& arrange) {
        for (std::string theme : {"dark", "cream"}) {
            // Each look starts from an empty store.
            startOver();
            startView(theme);
            pointerAt(0, 0);
            engine.loop.advance(0.1);
            arrange();
            shoot(name + (theme == "dark" ? "-dark" : "-light"));
        }
    }
};

TEST_F(PetSnapshotTest, Idle) {
    bothThemes("pet-idle", [] {});
}

TEST_F(PetSnapshotTest, IdleHovered) {
    bothThemes("pet-idle-hover", [this] {
        driver->hover({size().width / 2, size().height - 60});
        driver->advance(0.2);
    });
}

TEST_F(PetSnapshotTest, RunningFocusWithCapsuleAndBadge) {
    bothThemes("pet-focus", [this] {
        c().setFocusIntention("Draft the chapter");
        c().startFocus();
        engine.loop.advance(9 * 60);
    });
}

TEST_F(PetSnapshotTest, ActionCard) {
    bothThemes("pet-card", [this] {
        c().startFocus();
        engine.loop.advance(60);
        pet->toggleActions();
        engine.loop.advance(0.3);
    });
}

TEST_F(PetSnapshotTest, Completion) {
    bothThemes("pet-completed", [this] {
        c().startFocus();
        finishActiveSession();
        makeDriver();
    });
}

TEST_F(PetSnapshotTest, AudioCompanion) {
    bothThemes("pet-audio", [this] {
        c().sessionAudio().spotify().isOwned.set(true);
        pet->applyAudioPresentation({true, false});
        engine.loop.runUntilIdle();
    });
}

TEST_F(PetSnapshotTest, Halloween) {
    bothThemes("pet-halloween", [this] {
        auto settings = c().wallpaperSettings().get();
        settings.halloweenDecorationsEnabled = true;
        c().saveWallpaperSettings(settings);
        engine.loop.runUntilIdle();
    });
}

} // namespace
} // namespace orvane::testing
