/*
 * Drives the Sound settings page through a view driver and checks what its controls save, which
 * sentences it shows and which buttons it enables. Most page tests follow one path: `change`
 * stores the starting settings and zeroes `saves`, `page()` puts the view in a driver, a tap, key
 * or drag acts on it, and the test reads back `saved()`, the save count and the page. Where a test
 * alters settings or controller state directly, `d->update()` usually has to run before the page
 * is read again. The status sentence, the current level and the volume text are static functions
 * of the view, tested with plain values and no controller.
 */
#include "ui/audio/FocusSoundSettingsView.h"

#include "audio/FocusSoundController.h"
#include "audio/SpotifyPlaybackController.h"
#include "audio/YouTubePlaybackController.h"

#include "ProductLinks.h"
#include "SoundControllerFixture.h"
#include "SoundViewChecks.h"
#include "platform/display/InputEvent.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/OrvaneDesign.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvane {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;

// Already in the form the page stores, so a saved link can be compared with it directly. The
// youtu.be link typed in the link test comes out as this string.
constexpr char youtubeLink[] = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
constexpr char introductionTitle[] = "Set up Focus Sound";

// The Sound page on the session controller.
struct SoundPage : testing::SoundControllerFixture {
    // Gives the controller a current output before a test body runs. Levels are stored by output
    // id, so an entry under "speakers" counts as the current level only while this id matches it.
    SoundPage() { controller->focusSound().output.set(FocusSoundOutput{"speakers", "Speakers"}); }

    // Hands out a reference to the controller's settings. A test that needs the state from before
    // an action must copy it first, as the tile test does.
    const FocusSoundSettings& saved() { return savedSound(); }
    // Each call builds a new view in a new driver, on the same manual loop the controller runs on.
    // The view works on the fixture's controller, so the driver must go before the fixture does; a
    // local in the test body does that.
    std::unique_ptr<ViewDriver> page() {
        // On the settings pages' background.
        View sound = FocusSoundSettingsView{*controller, controller->focusSound(), controller->sessionAudio().youtube()};
        // Fills the window and pins the content to the top, so spare height falls below the page
        // and not above it.
        return std::make_unique<ViewDriver>(
            sound.padding(20)
                .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()})
                .background(OrvanePalette::canvas()),
            Size{560, 1080}, Environment{}.withRunLoop(loop));
    }
    // Leaves the driver in the dark appearance, because dark is taken last and the scheme is not
    // put back.
    void snapshots(ViewDriver& d, const std::string& name) { testing::snapshotsInBothAppearances(d, name); }
    // Reads what the switch shows, while `saved().isEnabled` reads what is stored. Tests check
    // both, since an open dialog or a refused save must leave the switch off as well.
    bool switchIsOn(ViewDriver& d) { return d.label("Focus Sound").accessibility().value == "on"; }
    std::vector<std::string> symbols(ViewDriver& d) { return testing::symbolNames(d); }
};

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The sentences form a list of rules in which the first match wins. Several cases also set up a
// later rule and still expect the earlier sentence: a level of 0 with a preview running gives the
// 0% sentence, not the preview one.
TEST(SoundStatusLine, TheFirstRuleThatHoldsWordsIt) {
    using Inputs = FocusSoundSettingsView::StatusInputs;
    // A focus session with nothing missing. Unedited, it falls past the other rules to "Sound
    // follows your timer", which the last case checks. The source stays at its default, ambient
    // sound, until a case switches it to YouTube.
    Inputs ready;
    ready.settings.isEnabled = true;
    ready.settings.noiseKind = FocusSoundKind::brown;
    ready.settings.youtube.link = youtubeLink;
    ready.settings.youtube.hasConsented = true;
    ready.hasOutput = true;
    ready.level = 0.5;
    ready.focusSessionActive = true;
    // Shown word for word, but only once `youtubePresented` is set. The case that merely selects
    // YouTube leaves that flag off and gets the "Choose Start Music" sentence despite this status.
    ready.youtubeStatus = "Playing";
    struct Case {
        std::function<void(Inputs&)> edit;
        std::string expected;
    };
    // Used inside other edits and also as a whole case of its own, where choosing YouTube is the
    // only change.
    auto youtube = [](Inputs& in) { in.settings.source = FocusSoundSource::youtube; };
    // Listed in the order the rules are tried. The first case lacks both consent and an output,
    // and consent wins; the third lacks an output with the switch off, and the output wins. A new
    // rule belongs at its place in this order, with an edit that also triggers a rule below it.
    const std::vector<Case> cases = {
        {[&](Inputs& in) { youtube(in); in.settings.youtube.hasConsented = false; in.hasOutput = false; },
         "Allow YouTube to test playback or use it during focus."},
        {[&](Inputs& in) { youtube(in); in.settings.youtube.link.clear(); },
         "Add a public YouTube video or playlist link."},
        // Before the switch: no output is said even with the sound off.
        {[](Inputs& in) { in.hasOutput = false; in.settings.isEnabled = false; },
         "Connect an audio output to set your volume."},
        {[](Inputs& in) { in.level = 0; in.noisePreviewing = true; },
         "Volume is at 0%. Raise it gradually to hear your selected sound."},
        {[&](Inputs& in) { youtube(in); in.youtubePresented = true; }, "Playing"},
        {[](Inputs& in) { in.noisePreviewing = true; },
         "Previewing Brown noise. Stops automatically after 10 seconds."},
        {[](Inputs& in) { in.settings.isEnabled = false; },
         "Your choices are saved. Enable Focus Sound to use them during focus."},
        {[](Inputs& in) { in.focusSessionActive = false; },
         "Ready for your next focus session. Your volume will stay the same."},
        {youtube, "Choose Start Music to play YouTube in Pibbet. Your timer keeps running independently."},
        {[](Inputs& in) { in.sessionPaused = true; }, "Your timer is paused, so the sound is quieter."},
        {[](Inputs&) {}, "Sound follows your timer. It fades in over 20 seconds and out before you finish."},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one edit cannot leak into the next.
        Inputs in = ready;
        c.edit(in);
        EXPECT_EQ(FocusSoundSettingsView::statusMessage(in), c.expected);
    }
}

// The level is looked up by output id in the map of the chosen source. No output, or an id without
// an entry, gives 0: headphones read 0 although speakers have 0.4. Choosing YouTube turns the
// speakers' 0.4 into 0.7, as the two maps are separate.
TEST(SoundLevel, TheChosenSourcesLevelOnTheCurrentOutput) {
    FocusSoundSettings s;
    s.levelsByOutput["speakers"] = 0.4;
    s.youtube.levelsByOutput["speakers"] = 0.7;
    const FocusSoundOutput speakers{"speakers", "Speakers"};
    EXPECT_EQ(FocusSoundSettingsView::currentLevel(s, std::nullopt), 0);
    EXPECT_EQ(FocusSoundSettingsView::currentLevel(s, speakers), 0.4);
    EXPECT_EQ(FocusSoundSettingsView::currentLevel(s, FocusSoundOutput{"headphones", "Headphones"}), 0);
    s.source = FocusSoundSource::youtube;
    EXPECT_EQ(FocusSoundSettingsView::currentLevel(s, speakers), 0.7);
}

// The first switch-on opens a dialog and stores nothing until it is answered. Cancel leaves both
// flags false after 0 saves; accepting stores the switch and the acknowledgement together in 1
// save, so one is never written without the other here.
TEST_F(SoundPage, SwitchingOnTheAmbientSoundPassesTheSetUpOnceInOneSave) {
    auto d = page();
    // No `change` call has zeroed the counter in this test, so counting starts here by hand.
    saves = 0;
    d->tap(d->label("Focus Sound"));
    EXPECT_TRUE(d->text(introductionTitle));
    // The switch must not run ahead of the answer while the dialog is open.
    EXPECT_FALSE(switchIsOn(*d));
    d->tap(d->label("Cancel"));
    EXPECT_FALSE(saved().isEnabled);
    EXPECT_FALSE(saved().hasAcknowledgedSetup);
    EXPECT_EQ(saves, 0);

    d->tap(d->label("Focus Sound"));
    d->tap(d->label("Enable Focus Sound"));
    EXPECT_TRUE(saved().isEnabled);
    EXPECT_TRUE(saved().hasAcknowledgedSetup);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(switchIsOn(*d));
    // Acknowledged: off and on again ask nothing.
    d->tap(d->label("Focus Sound"));
    // The first tap switched the sound off; this one switches it on, the step that opened the
    // dialog before the set-up was acknowledged.
    d->tap(d->label("Focus Sound"));
    EXPECT_TRUE(d->presentations().empty());
    EXPECT_TRUE(saved().isEnabled);
}

// Spotify can be on without the ambient set-up, so moving to Ambient with the switch still on
// would skip the set-up dialog. The page therefore stores the new source and the switched-off
// state together, which the count of 1 save proves.
TEST_F(SoundPage, ChoosingAmbientBeforeTheSetUpSwitchesTheSoundOffInTheSameSave) {
    change([](FocusSoundSettings& s) {
        s.source = FocusSoundSource::spotify;
        s.isEnabled = true;
    });
    auto d = page();
    // This sentence stands for the status block: absent with Spotify, back as soon as Ambient is
    // chosen.
    EXPECT_FALSE(d->text("Start with a low, comfortable volume and keep your surroundings audible."));
    // Either the visible text or the accessibility label is enough to show that the Spotify
    // section is there.
    EXPECT_TRUE(d->text("Spotify playlist link") || d->label("Spotify playlist link"));
    d->tap(d->text("Ambient"));
    EXPECT_EQ(saved().source, FocusSoundSource::noise);
    EXPECT_FALSE(saved().isEnabled);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(d->text("Start with a low, comfortable volume and keep your surroundings audible."));

    // Acknowledged: the switch keeps its value across source changes.
    change([](FocusSoundSettings& s) {
        s.hasAcknowledgedSetup = true;
        s.isEnabled = true;
        s.source = FocusSoundSource::spotify;
    });
    // Brings the page to the settings just stored, so the tap on Ambient really is a change away
    // from Spotify.
    d->update();
    d->tap(d->text("Ambient"));
    EXPECT_TRUE(saved().isEnabled);
    // Spotify asks nothing when switched on.
    d->tap(d->text("Spotify"));
    // The sound is on at this point, so the first tap switches it off and the second is the one
    // that could raise a dialog.
    d->tap(d->label("Focus Sound"));
    d->tap(d->label("Focus Sound"));
    EXPECT_TRUE(d->presentations().empty());
    EXPECT_TRUE(saved().isEnabled);
}

// A preview belongs to the settings it was started with, so both actions must end it. The flag is
// read straight after the action, before the settings are touched again.
TEST_F(SoundPage, SwitchOrSourceChangesStopARunningPreviewFirst) {
    change([](FocusSoundSettings& s) {
        s.source = FocusSoundSource::youtube;
        s.youtube.link = youtubeLink;
        s.youtube.hasConsented = true;
        s.youtube.levelsByOutput["speakers"] = 0.5;
    });
    auto& youtube = controller->sessionAudio().youtube();
    auto d = page();
    // The lambdas have different types, so both are wrapped in `std::function` to fit in one list.
    for (auto act : {std::function<void()>([&] { d->tap(d->label("Focus Sound")); }),
                     std::function<void()>([&] { d->tap(d->text("Ambient")); })}) {
        // An assertion that ends the test, because a preview that never started would let the
        // check after the action pass without proving anything.
        ASSERT_TRUE(youtube.startPreview(saved().youtube, "speakers"));
        d->update();
        act();
        EXPECT_FALSE(youtube.isPreviewing.get());
        // Puts the YouTube source back after each action, so one that changes the source, as the
        // Ambient tap does, cannot affect an action that follows it.
        change([](FocusSoundSettings& s) { s.source = FocusSoundSource::youtube; });
        d->update();
    }
}

// The symbol follows the level and not the switch: with the sound on, level 0 shows the
// crossed-out speaker and 0.3 the one with waves. Forgetting empties the noise and YouTube maps
// and switches the sound off, all in 1 save.
TEST_F(SoundPage, TheSymbolSaysWhetherThereIsALevelAndForgettingVolumesSwitchesOff) {
    change([](FocusSoundSettings& s) {
        s.hasAcknowledgedSetup = true;
        s.isEnabled = true;
        s.levelsByOutput["speakers"] = 0;
    });
    auto d = page();
    EXPECT_TRUE(contains(symbols(*d), "speaker.slash"));
    EXPECT_TRUE(d->text("Volume is at 0%. Raise it gradually to hear your selected sound."));
    change([](FocusSoundSettings& s) {
        s.levelsByOutput["speakers"] = 0.3;
        s.youtube.levelsByOutput["speakers"] = 0.6;
    });
    d->update();
    EXPECT_TRUE(contains(symbols(*d), "speaker.wave.2"));
    // The level is above 0, the switch is on and nothing is previewing, so the status falls
    // through to the rule for no running session.
    EXPECT_TRUE(d->text("Ready for your next focus session. Your volume will stay the same."));

    d->tap(d->label("Forget Saved Volumes"));
    EXPECT_TRUE(saved().levelsByOutput.empty());
    EXPECT_TRUE(saved().youtube.levelsByOutput.empty());
    EXPECT_FALSE(saved().isEnabled);
    EXPECT_EQ(saves, 1);
    // With both maps empty there is nothing left to forget, and the button goes away.
    EXPECT_FALSE(d->label("Forget Saved Volumes"));
}

// Covers two failures with different outcomes: a sound that could not start, which "Try Again"
// clears, and a store that refuses to write, which must leave both the setting and the switch
// unchanged.
TEST_F(SoundPage, AnErrorOffersTryAgainAndAFailedStoreKeepsTheSwitch) {
    change([](FocusSoundSettings& s) {
        s.hasAcknowledgedSetup = true;
        s.levelsByOutput["speakers"] = 0.5;
    });
    auto d = page();
    // In a focus session "Try Again" forgets the failure so the session audio starts again.
    controller->startFocus();
    auto& noise = controller->focusSound();
    // Sets the failure by hand, the flag and the sentence together, so the test needs no real
    // audio error.
    noise.failed = true;
    noise.errorMessage.set("Focus Sound could not start. Check your audio output and try again.");
    d->update();
    ASSERT_TRUE(d->label("Try Again"));
    d->tap(d->label("Try Again"));
    EXPECT_FALSE(noise.errorMessage.get());
    EXPECT_FALSE(d->label("Try Again"));
    controller->cancelSession();

    // From here the store's write check throws. The set-up is already acknowledged, so the tap
    // goes straight to a save, which is refused, and not to the dialog.
    writesFail = true;
    d->tap(d->label("Focus Sound"));
    EXPECT_FALSE(saved().isEnabled);
    EXPECT_FALSE(switchIsOn(*d));
    // Must hold before the next line, which dereferences the message.
    ASSERT_TRUE(controller->persistenceErrorMessage().get());
    EXPECT_TRUE(d->text(*controller->persistenceErrorMessage().get()));
}

// Places the block by comparing frames: its top must lie below the bottom edge of whatever
// precedes it, the status sentence for ambient sound or the source picker for Spotify.
TEST_F(SoundPage, TheSignalsBlockClosesThePageAndSavesThroughTheController) {
    auto d = page();
    const double statusEnd = d->text("Start with a low, comfortable volume and keep your surroundings audible.").frame().maxY();
    EXPECT_GT(d->text("SIGNALS").frame().y, statusEnd);

    // Without the status block (Spotify) it follows the source card.
    change([](FocusSoundSettings& s) { s.source = FocusSoundSource::spotify; });
    d->update();
    EXPECT_TRUE(d->texts("Start with a low, comfortable volume and keep your surroundings audible.").empty());
    EXPECT_GT(d->text("SIGNALS").frame().y, d->label("Focus Sound source").frame().maxY());

    // Compared with the value before the tap, so the test does not depend on the default.
    const bool before = controller->settings().get().completionSoundEnabled;
    // Matches the node kind as well as the label, so the tap lands on the toggle itself and not on
    // another node with the same label.
    d->tap(d->root().find([](const Node& n) {
        return std::string_view(n.kindName()) == "Toggle" && n.accessibility.label == "Sound when a session ends";
    }));
    EXPECT_EQ(controller->settings().get().completionSoundEnabled, !before);
}

// 0.355 is 35.5% and reads 36%, while 0.354 is 35.4% and reads 35%. Without an output the name
// gives way to a fixed phrase.
TEST(SoundVolumeText, RoundsHalvesAwayFromZeroAndNamesTheOutput) {
    const FocusSoundOutput desk{"desk", "Desk Speakers"};
    EXPECT_EQ(FocusSoundSettingsView::volumeText(0.355, desk), "36% \u00B7 Desk Speakers");
    EXPECT_EQ(FocusSoundSettingsView::volumeText(0.354, desk), "35% \u00B7 Desk Speakers");
    EXPECT_EQ(FocusSoundSettingsView::volumeText(0, std::nullopt), "0% \u00B7 No audio output");
}

TEST_F(SoundPage, ATileSavesOnlyTheNoiseKind) {
    change([](FocusSoundSettings& s) { s.levelsByOutput["speakers"] = 0.5; });
    // A copy and not a reference, since the tap below changes what `saved()` refers to.
    FocusSoundSettings before = saved();
    auto d = page();
    d->tap(d->text("Brown noise"));
    EXPECT_EQ(saves, 1);
    before.noiseKind = FocusSoundKind::brown;
    // Compares the whole settings with the old copy in which only the noise kind differs, so a
    // tile that also touched the switch or a level would fail here.
    EXPECT_EQ(saved(), before);
    d->tap(d->text("Brown noise"));   // unchanged: nothing stored
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(d->label("Focus Sound type"));
}

// The button needs an output, a level above 0 and no running session. The test takes these away
// one at a time and restores the rest in between, so each disabled state has a single cause. The
// switch stays off throughout, as a preview does not need it.
TEST_F(SoundPage, ThePreviewButtonFollowsTheSessionTheOutputAndTheLevel) {
    change([](FocusSoundSettings& s) { s.levelsByOutput["speakers"] = 0.5; });
    auto d = page();
    EXPECT_TRUE(d->label("Preview Sound").isEnabled());
    EXPECT_TRUE(d->text("Listen for 10 seconds without starting a session, even when Focus Sound is off."));

    change([](FocusSoundSettings& s) { s.levelsByOutput["speakers"] = 0; });
    d->update();
    EXPECT_FALSE(d->label("Preview Sound").isEnabled());

    change([](FocusSoundSettings& s) { s.levelsByOutput["speakers"] = 0.5; });
    controller->focusSound().output.set(std::nullopt);
    d->update();
    EXPECT_FALSE(d->label("Preview Sound").isEnabled());
    EXPECT_FALSE(d->label("Focus Sound volume").isEnabled());
    // The stored 0.5 for speakers is still there, but without a current output the level reads 0.
    EXPECT_TRUE(d->text("0% \u00B7 No audio output"));

    // The output returns before the session starts, leaving the session as the only reason for the
    // disabled button.
    controller->focusSound().output.set(FocusSoundOutput{"speakers", "Speakers"});
    controller->startFocus();
    d->update();
    EXPECT_FALSE(d->label("Preview Sound").isEnabled());
    EXPECT_TRUE(d->text("During focus, changes apply to your session. Preview is available between focus sessions."));
    controller->cancelSession();

    // A running preview can always be stopped, even at level 0.
    controller->focusSound().isPreviewing.set(true);
    change([](FocusSoundSettings& s) { s.levelsByOutput["speakers"] = 0; });
    d->update();
    EXPECT_TRUE(d->label("Stop Preview").isEnabled());
    // Takes back the flag set by hand, as no real preview stands behind it.
    controller->focusSound().isPreviewing.set(false);
}

TEST_F(SoundPage, NoiseAndYouTubeKeepTheirOwnLevelOnOneOutput) {
    change([](FocusSoundSettings& s) { s.hasAcknowledgedSetup = true; });
    auto d = page();
    // Looked up again at each use, so it finds the slider of the page as it is now, after the
    // source or level has changed.
    auto slider = [&] { return d->label("Focus Sound volume"); };
    // Dragging to the right end saves on every step.
    Rect frame = slider().frame();
    // Starts 2 points inside the left edge and ends on the right edge at mid height. The end of
    // the track must give exactly 1.
    d->drag({frame.x + 2, frame.y + frame.height / 2}, {frame.x + frame.width, frame.y + frame.height / 2});
    EXPECT_DOUBLE_EQ(saved().levelsByOutput.at("speakers"), 1);
    // How many steps the drag has is left open; two saves or more show that it stores along the
    // way and not just at the end.
    EXPECT_GE(saves, 2);
    EXPECT_EQ(slider().accessibility().value, "100 percent");

    d->tap(d->text("YouTube"));
    EXPECT_EQ(slider().accessibility().value, "0 percent");
    EXPECT_TRUE(d->text("YouTube remembers its own volume for each audio output, separately from ambient sound."));
    // Showing the YouTube slider at 0 must not write a 0 for this output.
    EXPECT_TRUE(saved().youtube.levelsByOutput.empty());
    // The call names the output but no source. The 0.25 goes to YouTube because that is the chosen
    // source, and the noise level stays at 1.
    controller->updateFocusSoundSettings("speakers", 0.25);
    d->update();
    EXPECT_EQ(slider().accessibility().value, "25 percent");
    EXPECT_DOUBLE_EQ(saved().levelsByOutput.at("speakers"), 1);
}

// Starts on the YouTube source with a usable level, but without a link or consent, so each test
// adds just what it is about.
struct YouTubeSection : SoundPage {
    YouTubeSection() {
        change([](FocusSoundSettings& s) {
            s.source = FocusSoundSource::youtube;
            s.youtube.levelsByOutput["speakers"] = 0.5;
        });
    }
    // Replaces the field's text: select all, delete, then type, since typing alone would add to
    // what is there. "Use Link" is disabled for text that does not parse, so with such text the
    // tap has no effect.
    void enter(ViewDriver& d, const std::string& text, bool withReturn) {
        d.tap(d.label("YouTube link"));
        d.key('a', command);
        d.key(keys::backSpace);
        d.type(text);
        if (withReturn) d.key(keys::returnKey);
        else d.tap(d.label("Use Link"));
        loop.runUntilIdle();
    }
    // Reads the text in the field, which can differ from the saved link while something invalid is
    // typed.
    std::string field(ViewDriver& d) { return d.accessibilityElement("YouTube link").value; }
};

// The short link with spaces around it is trimmed and stored as the full watch address, and the
// field is rewritten to match. The playback position belongs to the link, so removing the link by
// button or by an empty Return must clear both.
TEST_F(YouTubeSection, LinksAreAppliedInTheirCanonicalFormAndRemovedWithTheirPosition) {
    auto d = page();
    enter(*d, "nonsense", false);
    EXPECT_FALSE(d->label("Use Link").isEnabled());
    EXPECT_TRUE(d->text("Paste a video or playlist link from youtube.com or youtu.be."));
    d->key(keys::returnKey);   // Return with text that does not parse changes nothing
    EXPECT_TRUE(saved().youtube.link.empty());

    enter(*d, "  https://youtu.be/dQw4w9WgXcQ  ", true);
    EXPECT_EQ(saved().youtube.link, youtubeLink);
    EXPECT_EQ(field(*d), youtubeLink);
    EXPECT_FALSE(d->label("Use Link").isEnabled());   // already saved
    saves = 0;
    d->tap(d->label("YouTube link"));
    d->key(keys::returnKey);   // harmless
    EXPECT_EQ(saves, 0);

    // Gives the link a position, so the test can see it go together with the link.
    change([](FocusSoundSettings& s) { s.youtube.progress = YouTubeProgress{"dQw4w9WgXcQ", 0, 42}; });
    d->tap(d->label("Remove Link"));
    EXPECT_TRUE(saved().youtube.link.empty());
    EXPECT_FALSE(saved().youtube.progress);
    EXPECT_EQ(field(*d), "");
    EXPECT_FALSE(d->label("Remove Link"));

    // An emptied field with Return removes the link like the button.
    enter(*d, youtubeLink, false);
    // The removal above cleared the position, so a new one is stored once the link is back.
    change([](FocusSoundSettings& s) { s.youtube.progress = YouTubeProgress{"dQw4w9WgXcQ", 0, 42}; });
    enter(*d, "", true);
    EXPECT_TRUE(saved().youtube.link.empty());
    EXPECT_FALSE(saved().youtube.progress);
}

// Four things must hold in a focus session: the switch, consent, a link and a level above 0.
// Outside a session the button is not there at all; inside one, a missing requirement only
// disables it.
TEST_F(YouTubeSection, StartMusicShowsOnlyInAFocusSessionAndNeedsEverything) {
    auto d = page();
    EXPECT_FALSE(d->label("Start Music"));
    change([](FocusSoundSettings& s) {
        s.isEnabled = true;
        s.youtube.hasConsented = true;
        s.youtube.link = youtubeLink;
    });
    controller->startFocus();
    d->update();
    EXPECT_TRUE(d->label("Start Music").isEnabled());
    // The test is for the time between sessions, so it is disabled while the same settings enable
    // "Start Music".
    EXPECT_FALSE(d->label("Test Playback").isEnabled());
    const std::vector<std::function<void(FocusSoundSettings&)>> missing = {
        [](FocusSoundSettings& s) { s.isEnabled = false; },
        [](FocusSoundSettings& s) { s.youtube.hasConsented = false; },
        [](FocusSoundSettings& s) { s.youtube.link.clear(); },
        [](FocusSoundSettings& s) { s.youtube.levelsByOutput["speakers"] = 0; },
    };
    // A copy that each round starts from again, so exactly one requirement is missing at a time.
    FocusSoundSettings complete = saved();
    for (const auto& take : missing) {
        change([&](FocusSoundSettings& s) {
            s = complete;
            take(s);
        });
        d->update();
        EXPECT_FALSE(d->label("Start Music").isEnabled());
    }
}

// The checkbox and the switch open the same dialog, but accepting it does different things: from
// the switch it grants consent and turns the sound on in 1 save, from the checkbox it grants
// consent alone. Withdrawing consent needs no dialog.
TEST_F(YouTubeSection, ConsentIsGivenOnlyInTheDialog) {
    auto d = page();
    // The checkbox opens the dialog; Cancel leaves consent and the switch as they were.
    d->tap(d->label("Allow YouTube playback"));
    EXPECT_TRUE(d->text("Allow YouTube playback?"));
    EXPECT_EQ(saves, 0);
    d->tap(d->label("Cancel"));
    EXPECT_FALSE(saved().youtube.hasConsented);
    EXPECT_FALSE(saved().isEnabled);

    // The switch without consent: allowing grants both in one save.
    d->tap(d->label("Focus Sound"));
    EXPECT_TRUE(d->text("Allow YouTube playback?"));
    d->tap(d->label("Allow YouTube"));
    EXPECT_TRUE(saved().youtube.hasConsented);
    EXPECT_TRUE(saved().isEnabled);
    EXPECT_EQ(saves, 1);

    // Withdrawing consent keeps the sound on and asks for consent again.
    d->tap(d->label("Allow YouTube playback"));
    EXPECT_FALSE(saved().youtube.hasConsented);
    EXPECT_TRUE(saved().isEnabled);
    EXPECT_TRUE(d->text("Allow YouTube to test playback or use it during focus."));
    EXPECT_FALSE(d->label("Test Playback").isEnabled());

    // From the checkbox, allowing grants consent only.
    change([](FocusSoundSettings& s) { s.isEnabled = false; });
    d->update();
    d->tap(d->label("Allow YouTube playback"));
    d->tap(d->label("Allow YouTube"));
    EXPECT_TRUE(saved().youtube.hasConsented);
    EXPECT_FALSE(saved().isEnabled);
}

// Builds its own driver because `page()` offers no way to set `openURL`.
TEST_F(YouTubeSection, ThePrivacyLinksOpenInTheBrowser) {
    std::vector<std::string> opened;
    View sound = FocusSoundSettingsView{*controller, controller->focusSound(), controller->sessionAudio().youtube()};
    Environment environment = Environment{}.withRunLoop(loop);
    // Records the address in place of opening a browser.
    environment.openURL = [&](const std::string& url) { opened.push_back(url); };
    ViewDriver d(sound, Size{560, 900}, environment);
    d.tap(d.text("Playback privacy"));
    d.tap(d.text("Google Privacy Policy"));
    // Compares the whole list, so an extra, missing or swapped link fails.
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(productlinks::webHost) + "/privacy/#youtube-playback",
                                                "https://policies.google.com/privacy"}));
}

TEST_F(SoundPage, Snapshots) {
    change([](FocusSoundSettings& s) {
        s.hasAcknowledgedSetup = true;
        s.isEnabled = true;
        s.noiseKind = FocusSoundKind::pink;
        s.levelsByOutput["speakers"] = 0.35;
    });
    auto d = page();
    snapshots(*d, "sound-page-noise");
    // Setting the flag is enough for the picture and starts no sound.
    controller->focusSound().isPreviewing.set(true);
    d->update();
    snapshots(*d, "sound-page-noise-previewing");
    controller->focusSound().isPreviewing.set(false);
    change([](FocusSoundSettings& s) { s.source = FocusSoundSource::spotify; });
    d->update();
    snapshots(*d, "sound-page-spotify");

    change([](FocusSoundSettings& s) {
        s.source = FocusSoundSource::youtube;
        s.youtube.link = youtubeLink;
        s.youtube.levelsByOutput["speakers"] = 0.5;
    });
    // A new driver, so no view state from the earlier pictures carries over into the YouTube ones.
    d = page();
    snapshots(*d, "sound-page-youtube-no-consent");
    d->tap(d->label("Allow YouTube playback"));
    snapshots(*d, "sound-page-youtube-consent-dialog");
}

} // namespace
} // namespace orvane
