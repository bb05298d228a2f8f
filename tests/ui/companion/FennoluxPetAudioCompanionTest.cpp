#include "PetWindowFixture.h"

#include "companion/PibbetVideoAvailability.h"
#include "platform/foundation/UserDefaults.h"
#include "session/SystemFocusIntervalScheduler.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using display::Rect;
using display::Size;
using Pet = FennoluxPetWindowController;
using Audio = Pet::AudioPresentation;

TEST(FennoluxPetAudioPresentation, FromTheSessionAudio) {
    EXPECT_EQ(Pet::audioPresentation(false, false, false), (Audio{false, false}));
    EXPECT_EQ(Pet::audioPresentation(true, false, false), (Audio{true, true}));
    EXPECT_EQ(Pet::audioPresentation(true, false, true), (Audio{true, false}));
    EXPECT_EQ(Pet::audioPresentation(true, true, false), (Audio{true, false}));
    EXPECT_EQ(Pet::audioPresentation(false, true, false), (Audio{true, false}));
    // A Spotify failure alone shows the companion with its retry.
    EXPECT_EQ(Pet::audioPresentation(false, false, true), (Audio{true, false}));
}

struct AudioCompanionTest : PetWindowFixture {};

TEST_F(AudioCompanionTest, YouTubeWidensThePanelForTheVideoAndSpotifyNarrowsIt) {
    start();
    pet->show();
    panel().setFrame({400, 100, 220, 260});
    youtube().isPresented.set(true);
    EXPECT_FALSE(pet->showsAudioControls());  // delivered on a later turn
    engine.loop.runUntilIdle();
    EXPECT_TRUE(pet->showsAudioControls());
    EXPECT_TRUE(pet->showsVideo());
    EXPECT_EQ(frame(), (Rect{314, 100, 392, 523}));
    EXPECT_EQ(panel().options().minSize, (Size{392, 523}));

    spotify().errorMessage.set(std::string("Spotify could not start the playlist."));
    engine.loop.runUntilIdle();
    EXPECT_TRUE(pet->showsAudioControls());
    EXPECT_FALSE(pet->showsVideo());
    EXPECT_EQ(frame().size(), (Size{340, 356}));

    // The same value again changes nothing.
    panel().setFrame({10, 10, 340, 356});
    pet->applyAudioPresentation({true, false});
    EXPECT_EQ(frame(), (Rect{10, 10, 340, 356}));

    spotify().errorMessage.set(std::nullopt);
    youtube().isPresented.set(false);
    spotify().isOwned.set(true);
    engine.loop.runUntilIdle();
    EXPECT_TRUE(pet->showsAudioControls());
    EXPECT_FALSE(pet->showsVideo());
}

TEST_F(AudioCompanionTest, AHiddenPetComesForTheMusicAndGoesAgainAfterwards) {
    start();
    pet->show();
    panel().setFrame({100, 200, 220, 260});
    pet->toggleActions();
    engine.loop.advance(1);
    Rect normal = frame();
    pet->hide();
    EXPECT_FALSE(pet->showsActions());
    normal = frame();

    pet->show();
    pet->toggleActions();
    engine.loop.advance(1);
    pet->hide();
    pet->showsActions.set(true);  // the chrome open as the music starts
    youtube().isPresented.set(true);
    engine.loop.runUntilIdle();
    EXPECT_TRUE(pet->isVisible());
    EXPECT_FALSE(pet->showsActions());
    EXPECT_EQ(frame().size(), (Size{392, 523}));

    youtube().isPresented.set(false);
    engine.loop.runUntilIdle();
    EXPECT_FALSE(pet->showsAudioControls());
    EXPECT_FALSE(pet->isVisible());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_EQ(frame(), normal);
    EXPECT_EQ(defaults.doubleArray(Pet::frameAutosaveName), (std::vector<double>{normal.x, normal.y, 220, 260}));
    EXPECT_FALSE(pet->frameBeforeAudio());
}

TEST_F(AudioCompanionTest, TheNormalPetReturnsWhereTheAudioCompanionWasDragged) {
    start();
    pet->show();
    panel().setFrame({500, 100, 220, 260});
    pet->beginDrag();
    pet->endDrag();
    auto saved = defaults.doubleArray(Pet::frameAutosaveName);
    spotify().isOwned.set(true);
    engine.loop.runUntilIdle();
    ASSERT_TRUE(pet->showsAudioControls());

    Rect companion = frame();
    pet->beginDrag();
    panel().setFrame({companion.x + 50, companion.y, companion.width, companion.height});
    pet->endDrag();
    EXPECT_EQ(defaults.doubleArray(Pet::audioCompanionOriginKey), (std::vector<double>{550, 100}));
    EXPECT_EQ(defaults.doubleArray(Pet::frameAutosaveName), saved);

    spotify().isOwned.set(false);
    engine.loop.runUntilIdle();
    EXPECT_EQ(frame(), (Rect{550, 100, 220, 260}));
    EXPECT_TRUE(pet->isVisible());
    EXPECT_FALSE(defaults.contains(Pet::audioCompanionOriginKey));

    // A normal drag saves the frame and forgets any audio origin.
    defaults.set(Pet::audioCompanionOriginKey, std::vector<double>{1, 2});
    pet->beginDrag();
    panel().setFrame({600, 120, 220, 260});
    pet->endDrag();
    EXPECT_EQ(defaults.doubleArray(Pet::frameAutosaveName), (std::vector<double>{600, 120, 220, 260}));
    EXPECT_FALSE(defaults.contains(Pet::audioCompanionOriginKey));
}

// Whatever the order of the music coming and going, the pet hidden and shown, a resize in flight
// and what the window system made of the hidden panel's frame meanwhile, the pet shown again
// stands where it stood, at its own size. Steps: h hide, s show, + and - YouTube presented or
// not, S and E Spotify owned or not, r the audio delivered, a the actions toggled (animated), t a
// moment of an animation, T its end, w the hidden panel's frame kept at the audio size (a window
// manager that drops the size of a request made while the window is withdrawn).
TEST_F(AudioCompanionTest, ThePetShownAgainStandsWhereItStoodAtItsOwnSize) {
    start();
    const Rect normal{100, 200, 220, 260};
    struct Order {
        const char* steps;
    };
    const Order orders[] = {
        {"h+r-rs"},     {"h+r-rws"},   {"hSr-rEr ws"}, {"+rh-rws"},  {"h+-rs"},  {"h+r-srs"},
        {"h+rs-rs"},     {"ath s"},     {"aTatsh s"},   {"aTath s"},  {"aTatw s"}, {"h+rh-rwss"},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.steps);
        pet->show();
        panel().setFrame(normal);
        engine.loop.runUntilIdle();
        for (const char* c = order.steps; *c; ++c) {
            switch (*c) {
            case 'h': pet->hide(); break;
            case 's': pet->show(); break;
            case '+': youtube().isPresented.set(true); break;
            case '-': youtube().isPresented.set(false); break;
            case 'S': spotify().isOwned.set(true); break;
            case 'E': spotify().isOwned.set(false); break;
            case 'r': engine.loop.runUntilIdle(); break;
            case 'a': pet->toggleActions(); break;
            case 't': engine.loop.advance(0.05); break;
            case 'T': engine.loop.advance(1); break;
            case 'w':
                if (!panel().isVisible()) panel().setFrame({frame().x, frame().y, 340, 356});
                break;
            }
        }
        EXPECT_TRUE(panel().isVisible());
        EXPECT_FALSE(pet->showsAudioControls());
        EXPECT_EQ(frame(), normal);
        engine.loop.advance(1);
        EXPECT_EQ(frame(), normal) << "after a moment";
        EXPECT_FALSE(pet->frameBeforeAudio());
    }
}

TEST(PibbetVideoAvailability, CoveredForTwoSecondsStopsTheVideo) {
    EngineClock engine;
    std::vector<bool> changes;
    PibbetVideoAvailability availability(std::make_unique<SystemFocusIntervalScheduler>(&engine.loop),
                                         [&](bool available) { changes.push_back(available); });
    availability.update(true, true);
    engine.loop.advance(1.5);
    availability.update(true, false);
    engine.loop.advance(5);
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(availability.isAvailable());

    availability.update(true, true);
    engine.loop.advance(1.9);
    EXPECT_TRUE(changes.empty());
    engine.loop.advance(1.1);
    EXPECT_EQ(changes, (std::vector<bool>{false}));
    EXPECT_FALSE(availability.isWaiting());
    engine.loop.advance(10);  // fires once
    EXPECT_EQ(changes.size(), 1u);

    availability.update(true, false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    availability.update(false, false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true, false}));
    availability.update(true, true);  // shown but covered: stays unavailable, nothing to wait for
    availability.update(true, false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true, false, true}));
}

TEST_F(AudioCompanionTest, AnUnseenPetStopsTheVideoAndSavesItsPlace) {
    start();
    pet->show();
    audioCalls.clear();
    pet->hide();
    EXPECT_FALSE(youtube().playbackAvailable);
    EXPECT_EQ(audioCalls, (std::vector<std::string>{"youtube.reconcile", "youtube.checkpoint"}));
    pet->show();
    EXPECT_TRUE(youtube().playbackAvailable);
    EXPECT_EQ(count("youtube.reconcile"), 2);
    EXPECT_EQ(count("youtube.checkpoint"), 1);

    host->setCovered(panel(), true);
    engine.loop.advance(1.5);
    EXPECT_TRUE(youtube().playbackAvailable);
    engine.loop.advance(1);
    EXPECT_FALSE(youtube().playbackAvailable);
    host->setCovered(panel(), false);
    EXPECT_TRUE(youtube().playbackAvailable);
    pet->setDisplayAwake(false);
    EXPECT_FALSE(youtube().playbackAvailable);
}

} // namespace
} // namespace orvane::testing
