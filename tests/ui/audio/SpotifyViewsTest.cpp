/*
 * Checks the Spotify section of the Sound page and the small Spotify card on a real playback
 * controller, with a recording player in place of the app. The section tests type links or tap
 * switches and compare the saved settings with the text in the field. The playback tests act, run
 * the manual loop until idle and then compare the commands the player received, since commands go
 * out only as the loop runs. Successive reads of `commands()` expect just what was sent since the
 * read before.
 */
#include "ui/audio/SpotifyAudioControls.h"
#include "audio/SpotifyPlaybackController.h"
#include "ui/audio/SpotifySourceSettingsView.h"

#include "SoundControllerFixture.h"
#include "platform/display/InputEvent.h"
#include "platform/observe/Published.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvaneDesign.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;

// Shared by the canonical link and the expected `play` commands, which carry the bare id and not
// the link.
constexpr char playlistID[] = "37i9dQZF1DX8Uebhn9wzrS";
// What the section stores for any accepted spelling: no language part, no query and no trailing
// slash.
const std::string canonical = std::string("https://open.spotify.com/playlist/") + playlistID;
constexpr char fieldLabel[] = "Spotify playlist link";
constexpr char hint[] = "Enter a Spotify playlist link, for example open.spotify.com/playlist/\u2026";
constexpr char consentLabel[] = "Allow ORVANE to control Spotify";

// Compares the exact accessibility label over the whole tree; used to show that a control is
// absent.
bool shows(ViewDriver& d, const std::string& label) {
    return !d.findAll([&](const Node& n) { return n.accessibility.label == label; }).empty();
}

// "#RRGGBB" of a resolved colour.
std::string hex(const RGBA& c) { return Color(RGBA{c.r, c.g, c.b, 1}).hexString(); }

// The Spotify section inside a page that can be left, and the Spotify card, on the session
// controller with Spotify recorded.
struct SpotifyViews : testing::SoundControllerFixture {
    // `Page` observes this. Setting it to false makes the body return an empty view, so the
    // section leaves the tree as if the user had gone to another page.
    platform::Published<bool> onPage{true};

    // Each test starts with Spotify chosen and switched on, but with no playlist and no consent.
    SpotifyViews() { choose("", false); }

    SpotifyPlaybackController& playback() { return controller->sessionAudio().spotify(); }
    const SpotifySoundSettings& saved() { return savedSound().spotify; }
    // Replaces the playlist and the consent together, so a caller passes both even to change one.
    // It also zeroes `saves`, through `change`.
    void choose(const std::string& playlist, bool consent) {
        change([&](FocusSoundSettings& s) {
            s.isEnabled = true;
            s.source = FocusSoundSource::spotify;
            s.spotify = SpotifySoundSettings{playlist, consent};
        });
    }

    // Holds a bare pointer to the fixture, so its driver must not outlive the test.
    struct Page {
        SpotifyViews* test;
        View body(Context& context) const {
            context.observe(test->onPage);
            if (!test->onPage.get()) return View();
            // Where the Sound page puts it: in a row of the source card, on the page's background.
            View section = SpotifySourceSettingsView{*test->controller, test->playback()};
            return SettingsCard{{SettingsSection::rowChrome(section)}}
                .body()
                .padding(16)
                .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()})
                .background(OrvanePalette::canvas());
        }
    };
    std::unique_ptr<ViewDriver> page(Size size = {460, 520}) {
        return std::make_unique<ViewDriver>(Page{this}, size, Environment{}.withRunLoop(loop));
    }
    // The default retry does nothing; only the failure test passes its own.
    std::unique_ptr<ViewDriver> card(std::function<void()> retry = [] {}) {
        // On the companion panel's surface.
        return std::make_unique<ViewDriver>(
            View(SpotifyAudioControls{playback(), std::move(retry)}).frame(280, 84).padding(10).background(OrvanePalette::surface()),
            Size{300, 104}, Environment{}.withRunLoop(loop));
    }
    // Replaces what the field holds and saves it with Return or the button.
    void enter(ViewDriver& d, const std::string& text, bool withReturn) {
        d.tap(d.label(fieldLabel));
        // Select all and delete first, as typing would otherwise add to the text already in the
        // field.
        d.key('a', command);
        d.key(keys::backSpace);
        d.type(text);
        if (withReturn) d.key(keys::returnKey);
        else d.tap(d.text("Save Playlist"));
        loop.runUntilIdle();
    }
};

// Three accepted spellings end as the same link: a `spotify:` URI with spaces and a newline around
// it, a web link with a language part and a query, and one with a trailing slash.
TEST_F(SpotifyViews, SavedLinksAreStoredInTheirCanonicalForm) {
    auto d = page();
    const std::pair<std::string, bool> accepted[] = {
        {"  spotify:playlist:37i9dQZF1DX8Uebhn9wzrS \n", true},
        {"https://open.spotify.com/intl-de/playlist/37i9dQZF1DX8Uebhn9wzrS?si=abc", false},
        {"   https://open.spotify.com/playlist/37i9dQZF1DX8Uebhn9wzrS/  ", false},
    };
    for (const auto& [typed, withReturn] : accepted) {
        // Empties the stored playlist, so a round whose save did nothing cannot pass on the result
        // of the one before.
        choose("", false);
        enter(*d, typed, withReturn);
        EXPECT_EQ(saved().playlist, canonical) << typed;
        EXPECT_EQ(d->label(fieldLabel).accessibility().value, canonical) << typed;
    }
}

TEST_F(SpotifyViews, AnInvalidLinkShowsTheHintAndKeepsThePlaylistUntilASaveSucceeds) {
    choose(canonical, true);
    auto d = page();
    EXPECT_EQ(d->label(fieldLabel).accessibility().value, canonical);   // filled on appear
    // The id is the same, but this is an album link, so it must be refused and the earlier
    // playlist kept.
    enter(*d, "https://open.spotify.com/album/37i9dQZF1DX8Uebhn9wzrS", false);
    EXPECT_EQ(saved().playlist, canonical);
    Inspected shown = d->text(hint);
    ASSERT_TRUE(shown);
    // Read before a colour scheme is set for the pictures, so this is the hint's colour in the
    // driver's starting appearance.
    EXPECT_EQ(hex(*shown.fill()), "#D67E6F");
    d->setColorScheme(ColorScheme::light);
    snapshot(*d, "spotify-settings-invalid-light");
    d->setColorScheme(ColorScheme::dark);
    snapshot(*d, "spotify-settings-invalid-dark");

    // Typing alone does not clear it; a blank save does, and stores no playlist.
    enter(*d, "   ", false);
    EXPECT_EQ(saved().playlist, "");
    EXPECT_EQ(d->label(fieldLabel).accessibility().value, "");
    EXPECT_TRUE(d->texts(hint).empty());
    EXPECT_FALSE(d->text("Remove").isEnabled());
    // Clearing the playlist leaves consent alone.
    EXPECT_TRUE(saved().hasConsented);
}

// A refused save must not lose the user's input: the field keeps the text exactly as typed, not
// its canonical form, ready for another attempt.
TEST_F(SpotifyViews, AFailedSaveKeepsTheFieldAndShowsTheStoresSentence) {
    auto d = page();
    writesFail = true;
    enter(*d, "spotify:playlist:37i9dQZF1DX8Uebhn9wzrS", true);
    EXPECT_EQ(saved().playlist, "");
    EXPECT_EQ(d->label(fieldLabel).accessibility().value, "spotify:playlist:37i9dQZF1DX8Uebhn9wzrS");
    ASSERT_TRUE(d->text("ORVANE could not save wallpaper settings."));
}

// The switch saves directly in both directions, and the playlist stays as it was.
TEST_F(SpotifyViews, TheConsentSwitchSaves) {
    choose(canonical, false);
    auto d = page();
    d->tap(d->label(consentLabel));
    EXPECT_TRUE(saved().hasConsented);
    EXPECT_EQ(saved().playlist, canonical);
    d->tap(d->label(consentLabel));
    EXPECT_FALSE(saved().hasConsented);
}

TEST_F(SpotifyViews, TheTestButtonNeedsConsentAPlaylistAndNoSessionAndStopsWhenThePageGoes) {
    auto d = page();
    // The caption changes with the preview, so the button is looked up by the one that applies at
    // the moment of the call.
    auto testButton = [&] { return d->text(playback().isPreviewing.get() ? "Stop Test" : "Test Playback"); };
    // Each pair lacks one requirement: a good playlist without consent, then consent with text
    // that is not a playlist link.
    for (auto [playlist, consent] : {std::pair{canonical, false}, std::pair{std::string("not a link"), true}}) {
        choose(playlist, consent);
        EXPECT_FALSE(testButton().isEnabled()) << playlist << consent;
    }
    choose(canonical, true);
    EXPECT_TRUE(testButton().isEnabled());
    controller->startFocus();
    EXPECT_FALSE(testButton().isEnabled());
    // One second past the planned length, so the session completes and a break can start.
    loop.advance(controller->activeSession().get()->plannedDurationSeconds + 1);   // completed
    controller->startBreak();
    ASSERT_EQ(controller->activeSession().get()->kind, SessionKind::shortBreak);
    // A break counts as a session too, so the test stays unavailable until it is cancelled.
    EXPECT_FALSE(testButton().isEnabled());
    controller->cancelSession();
    // The focus session ran with consent and a playlist and may have left calls behind; only those
    // of the test button should be compared below.
    spotify->calls.clear();

    d->tap(testButton());
    loop.runUntilIdle();
    EXPECT_TRUE(playback().isPreviewing.get());
    EXPECT_TRUE(d->text("Stop Test").isEnabled());
    EXPECT_TRUE(d->text("Spotify follows your focus session"));
    EXPECT_EQ(spotify->commands(), std::vector<std::string>{std::string("play ") + playlistID});
    d->tap(d->text("Stop Test"));
    loop.runUntilIdle();
    EXPECT_FALSE(playback().isPreviewing.get());
    EXPECT_EQ(spotify->commands(), std::vector<std::string>{"pause"});

    d->tap(testButton());
    loop.runUntilIdle();
    // Takes the section away while the test plays. Nobody taps "Stop Test", yet the `pause` below
    // must be sent.
    onPage.set(false);
    d->update();
    loop.runUntilIdle();
    EXPECT_FALSE(playback().isPreviewing.get());
    EXPECT_EQ(spotify->commands(), (std::vector<std::string>{std::string("play ") + playlistID, "pause"}));
}

TEST_F(SpotifyViews, AFailureShowsItsSentenceAndTryAgainStartsTheTestAgain) {
    choose(canonical, true);
    // Makes the player fail when asked for its state, so the attempt ends before a `play` command
    // is sent.
    spotify->failures.emplace("state", SpotifyControlError::missingApp);
    auto d = page();
    d->tap(d->text("Test Playback"));
    loop.runUntilIdle();
    EXPECT_TRUE(d->text("Install the Spotify app and sign in to use this source."));
    ASSERT_TRUE(d->text("Try Again"));
    d->setColorScheme(ColorScheme::light);
    snapshot(*d, "spotify-settings-error-light");
    d->setColorScheme(ColorScheme::dark);
    snapshot(*d, "spotify-settings-error-dark");

    spotify->failures.clear();
    d->tap(d->text("Open Spotify"));
    d->tap(d->text("Try Again"));
    loop.runUntilIdle();
    EXPECT_TRUE(d->texts("Try Again").empty());
    EXPECT_TRUE(d->text("Spotify follows your focus session"));
    // The failed attempt left no command: the list holds the "Open Spotify" tap and the `play` of
    // the second attempt.
    EXPECT_EQ(spotify->commands(), (std::vector<std::string>{"open", std::string("play ") + playlistID}));
}

TEST_F(SpotifyViews, TheIdleSectionInBothAppearances) {
    choose(canonical, true);
    auto d = page();
    d->setColorScheme(ColorScheme::light);
    snapshot(*d, "spotify-settings-idle-light");
    d->setColorScheme(ColorScheme::dark);
    snapshot(*d, "spotify-settings-idle-dark");
    EXPECT_TRUE(d->text("Ready for your next focus session"));
    EXPECT_EQ(d->text("Ready for your next focus session").font(), OrvaneFont::regular12());
    EXPECT_TRUE(d->texts("Try Again").empty());
}

// The card shows Stop and Pause only while `isOwned` is set, which happens here once a focus
// session has started playback. Stopping also sends `pause`, but it ends ownership as well, so the
// buttons disappear, whereas after a pause the card offers Resume.
TEST_F(SpotifyViews, TheCardOffersStopAndPauseOnlyWhileTheProgramOwnsThePlayback) {
    auto d = card();
    EXPECT_TRUE(d->label("Open Spotify"));
    EXPECT_FALSE(shows(*d, "Stop Spotify audio"));
    EXPECT_FALSE(shows(*d, "Pause Spotify audio"));
    SpotifyAudioControls::togglePause(playback());   // nothing to pause
    EXPECT_FALSE(playback().userPaused);

    choose(canonical, true);
    controller->startFocus();
    loop.runUntilIdle();
    ASSERT_TRUE(playback().isOwned.get());
    d->setColorScheme(ColorScheme::light);
    snapshot(*d, "spotify-card-playing-light");
    d->setColorScheme(ColorScheme::dark);
    snapshot(*d, "spotify-card-playing-dark");
    spotify->calls.clear();

    d->tap(d->label("Pause Spotify audio"));
    // The flag changes with the tap itself; the command follows when the loop runs.
    EXPECT_TRUE(playback().userPaused);
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), std::vector<std::string>{"pause"});
    d->tap(d->label("Resume Spotify audio"));
    EXPECT_FALSE(playback().userPaused);
    // Still set, because the player stays paused until the loop runs and sends `resume`.
    EXPECT_TRUE(playback().pausedByUs);
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), std::vector<std::string>{"resume"});

    d->tap(d->label("Stop Spotify audio"));
    loop.runUntilIdle();
    EXPECT_EQ(spotify->commands(), std::vector<std::string>{"pause"});
    EXPECT_FALSE(shows(*d, "Stop Spotify audio"));
}

// A failed start leaves the playback owned, so the card stays in its active form but shows the
// error and Retry where Pause or Resume would be. The card only calls the callback it was given;
// what a retry does is up to its owner.
TEST_F(SpotifyViews, WithAFailureTheCardOffersRetryInPlaceOfPause) {
    int retries = 0;
    auto d = card([&] { ++retries; });
    choose(canonical, true);
    spotify->playStarts = false;
    // Stored before the session starts, so the first `play` already meets the failure.
    spotify->failures.emplace("play", SpotifyControlError::didNotStart);
    controller->startFocus();
    loop.runUntilIdle();
    ASSERT_TRUE(playback().isOwned.get());
    EXPECT_TRUE(d->text("Spotify did not start playback. Check the playlist and your Spotify account."));
    EXPECT_FALSE(shows(*d, "Resume Spotify audio"));
    d->setColorScheme(ColorScheme::light);
    snapshot(*d, "spotify-card-error-light");
    d->setColorScheme(ColorScheme::dark);
    snapshot(*d, "spotify-card-error-dark");
    d->tap(d->text("Retry"));
    EXPECT_EQ(retries, 1);
}

} // namespace
} // namespace orvane
