#include "audio/SpotifyAutomationPlayer.h"

#include "MprisStandIn.h"
#include "platform/dbus/DesktopApplication.h"
#include "platform/runloop/MainRunLoop.h"
#include "support/AwaitedAnswer.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orvane::spotify_automation_player_test {
namespace {

using platform::dbus::DesktopApplication;
using Strings = std::vector<std::string>;
using CommandResult = std::optional<SpotifyControlError>;

const SpotifyPlaylist playlist{"37i9dQZF1DX8Uebhn9wzrS"};
const std::string openPlaylist = "OpenUri spotify:playlist:37i9dQZF1DX8Uebhn9wzrS";
const std::string readStatus = "Get PlaybackStatus";

// An empty result stands for success, so comparing with std::nullopt asserts that the command went
// through.
std::optional<SpotifyControlError::Code> codeOf(const CommandResult& result) {
    if (!result) return std::nullopt;
    return result->code();
}

// The player against a stand-in Spotify on a private bus, with the limits cut down so that a
// silent Spotify is given up quickly.
struct SpotifyOverMpris : ::testing::Test {
    testing::MprisStandIn spotify;
    platform::MainRunLoop loop;
    bool installed = true;
    int launches = 0;
    // What a launch does: by default Spotify comes up on the bus a moment later.
    std::function<void()> onLaunch = [this] { arrival = loop.oneShot(0.3, [this] { spotify.claim(); }); };
    // Kept in the fixture so that the pending claim outlives the launcher call that scheduled it.
    platform::Timer arrival;
    // Declared last and so destroyed first, while the loop its options point to and the flags its
    // callbacks read still exist.
    std::unique_ptr<SpotifyAutomationPlayer> player;

    void SetUp() override {
        // Skipping in SetUp also skips the test body, so no test meets the null player left behind
        // here.
        if (spotify.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
        SpotifyAutomationPlayer::Options options;
        options.loop = &loop;
        options.busAddress = spotify.address();
        options.callTimeout = 0.5;
        // The limit covers a whole operation, launch included: the default arrival after 0.3
        // seconds fits well inside 1.5.
        options.operationTimeout = 1.5;
        // Reads the flag at the time of the lookup, so a test may clear `installed` after the
        // player has been built.
        options.installation = [this]() -> std::optional<DesktopApplication> {
            if (!installed) return std::nullopt;
            return DesktopApplication{"/usr/share/applications/spotify.desktop", {}};
        };
        options.launcher = [this](const DesktopApplication&) {
            ++launches;
            if (onLaunch) onLaunch();
        };
        player = std::make_unique<SpotifyAutomationPlayer>(SpotifyAutomationPlayer::defaultBundleID, options);
    }

    // Runs the loop until `done` holds; the 20-second guard fails a lost answer instead of hanging.
    template <class F> bool spin(F done) {
        bool gaveUp = false;
        auto guard = loop.oneShot(20, [&] { gaveUp = true; });
        bool met = false;
        // `done` is evaluated before the guard flag, so an answer found in the same check as the
        // expiry still counts as met.
        loop.runUntil([&] { return (met = done()) || gaveUp; });
        return met;
    }
    SpotifyPlaying::StateResult state() {
        testing::AwaitedAnswer<SpotifyPlaying::StateResult> answer;
        player->state(answer.receiver());
        EXPECT_TRUE(spin([&] { return answer.has_value(); }));
        return answer.value_or(SpotifyControlError(SpotifyControlError::failed));
    }
    CommandResult command(const std::function<void(SpotifyPlaying::Completion)>& send) {
        testing::AwaitedAnswer<CommandResult> answer;
        send(answer.receiver());
        EXPECT_TRUE(spin([&] { return answer.has_value(); }));
        // The outer optional says whether an answer came, the inner one whether it was an error. A
        // lost answer must become `failed`, because an empty inner value would read as success.
        return answer.value_or(SpotifyControlError(SpotifyControlError::failed));
    }
    CommandResult play() { return command([&](auto done) { player->play(playlist, done); }); }
    CommandResult pause() { return command([&](auto done) { player->pause(done); }); }
    CommandResult resume() { return command([&](auto done) { player->resume(done); }); }
};

// Flattens both alternatives of the result into one text, such as "paused" or "error 2", so that a
// table can hold states and error codes side by side.
std::string describe(const SpotifyPlaying::StateResult& result) {
    if (auto* error = std::get_if<SpotifyControlError>(&result)) return std::string("error ") + std::to_string(error->code());
    return std::string(toString(std::get<SpotifyPlayerState>(result)));
}

TEST_F(SpotifyOverMpris, NotInstalledIsMissingAppWithoutAnyTraffic) {
    installed = false;
    // Spotify is on the bus here, so the empty call log below shows that the installation check
    // comes before any bus call.
    spotify.claim();
    EXPECT_EQ(describe(state()), "error 0");
    for (auto result : {play(), pause(), resume()}) EXPECT_EQ(codeOf(result), SpotifyControlError::missingApp);
    player->openApp();
    // This check reports by throwing, unlike the requests above, which hand their error to a
    // completion.
    EXPECT_THROW(player->ensureInstalled(), SpotifyControlError);
    loop.runUntil([] { return true; });
    EXPECT_TRUE(spotify.calls().empty());
    EXPECT_EQ(launches, 0);
}

TEST_F(SpotifyOverMpris, NotOnTheBusIsStoppedAndNothingIsAskedOfIt) {
    EXPECT_EQ(describe(state()), "stopped");
    EXPECT_EQ(codeOf(pause()), std::nullopt);   // nothing to pause
    EXPECT_EQ(codeOf(resume()), SpotifyControlError::failed);   // nothing to continue
    EXPECT_TRUE(spotify.calls().empty());
    EXPECT_EQ(launches, 0);
    // Being absent from the bus does not count as missing: the installation lookup still finds an
    // entry.
    EXPECT_NO_THROW(player->ensureInstalled());
}

TEST_F(SpotifyOverMpris, PlaybackStatusMapsOnlyTheThreeExactTexts) {
    spotify.claim();
    // The lower-case "playing" and the empty text show that matching is case-sensitive and that an
    // unknown status becomes an error instead of a guess.
    const std::pair<const char*, const char*> cases[] = {
        {"Playing", "playing"}, {"Paused", "paused"}, {"Stopped", "stopped"}, {"playing", "error 2"}, {"", "error 2"}};
    for (auto [status, expected] : cases) {
        spotify.script([&](auto& s) { s.status = status; });
        EXPECT_EQ(describe(state()), expected) << status;
    }
    // Read afresh every time.
    EXPECT_EQ(spotify.calls(), Strings(5, readStatus));
}

TEST_F(SpotifyOverMpris, BusErrorsAndSilenceMapToTheirKinds) {
    spotify.claim();
    spotify.script([](auto& s) { s.errors["Get"] = "org.freedesktop.DBus.Error.AccessDenied"; });
    EXPECT_EQ(describe(state()), "error 1");
    spotify.script([](auto& s) { s.errors["Get"] = "org.freedesktop.DBus.Error.Failed"; });
    EXPECT_EQ(describe(state()), "error 2");
    spotify.script([](auto& s) {
        // Scripted errors last until removed. With the "Get" error still in place, the call would
        // be answered with it and the silent case would never be reached.
        s.errors.clear();
        s.silent.insert("Get");
        s.errors["Pause"] = "org.freedesktop.DBus.Error.AccessDenied";
        s.silent.insert("Play");
    });
    EXPECT_EQ(describe(state()), "error 3");
    EXPECT_EQ(codeOf(pause()), SpotifyControlError::denied);
    // Resuming sends "Play", which is silent here, so the answer comes from the time limit and not
    // from the bus.
    EXPECT_EQ(codeOf(resume()), SpotifyControlError::timedOut);
}

TEST_F(SpotifyOverMpris, PlaySendsTheExactPlaylistUriAndConfirmsItPlays) {
    spotify.claim();
    EXPECT_EQ(codeOf(play()), std::nullopt);
    EXPECT_EQ(spotify.calls(), (Strings{openPlaylist, readStatus}));
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(codeOf(pause()), std::nullopt);
    EXPECT_EQ(describe(state()), "paused");
    EXPECT_EQ(codeOf(resume()), std::nullopt);
    EXPECT_EQ(describe(state()), "playing");
}

TEST_F(SpotifyOverMpris, ASpotifyThatOnlyOpensThePlaylistIsAskedToPlayOnce) {
    spotify.claim();
    spotify.script([](auto& s) { s.openUriPlays = false; });
    EXPECT_EQ(codeOf(play()), std::nullopt);
    // The first read finds nothing playing, which triggers the single "Play"; the second read
    // confirms it.
    EXPECT_EQ(spotify.calls(), (Strings{openPlaylist, readStatus, "Play", readStatus}));
}

TEST_F(SpotifyOverMpris, APlaylistThatNeverPlaysDidNotStartAfterThreeReads) {
    spotify.claim();
    spotify.script([](auto& s) {
        s.openUriPlays = false;
        s.playPlays = false;
        // A valid status that is not playing, so the reads themselves succeed and the outcome is
        // `didNotStart`, not a read error.
        s.status = "Paused";
    });
    EXPECT_EQ(codeOf(play()), SpotifyControlError::didNotStart);
    // One read follows OpenUri and two follow "Play". "Play" itself is not repeated between the
    // last two.
    EXPECT_EQ(spotify.calls(), (Strings{openPlaylist, readStatus, "Play", readStatus, readStatus}));
}

TEST_F(SpotifyOverMpris, PlayStartsSpotifyAndWaitsForItOnTheBus) {
    EXPECT_EQ(codeOf(play()), std::nullopt);
    EXPECT_EQ(launches, 1);
    // OpenUri appears once, although Spotify was absent when play() was called: it is sent after
    // the name has arrived on the bus.
    EXPECT_EQ(spotify.calls(), (Strings{openPlaylist, readStatus}));

    // A Spotify that never comes up is given up at the operation's time limit.
    spotify.release();
    // The launcher still counts the call but nothing claims the name, so play() waits out the
    // 1.5-second limit.
    onLaunch = nullptr;
    EXPECT_EQ(codeOf(play()), SpotifyControlError::timedOut);
    EXPECT_EQ(launches, 2);
}

TEST_F(SpotifyOverMpris, OpenAppRaisesARunningSpotifyAndStartsOneThatIsNot) {
    onLaunch = nullptr;
    player->openApp();
    // openApp() has no completion to wait for, so the test spins on its visible effect: the launch
    // count here, the call log below.
    EXPECT_TRUE(spin([&] { return launches == 1; }));
    spotify.claim();
    player->openApp();
    EXPECT_TRUE(spin([&] { return !spotify.calls().empty(); }));
    EXPECT_EQ(spotify.calls(), Strings{"Raise"});
    EXPECT_EQ(launches, 1);
}

TEST(DesktopApplication, FoundByDesktopEntryFirstThenOnPath) {
    testing::TempDirectory home, shared, bin;
    std::vector<std::string> ids = {"spotify.desktop", "com.spotify.Client.desktop"};
    EXPECT_FALSE(DesktopApplication::find(ids, "spotify", {home.path(), shared.path()}, {bin.path()}));

    auto program = bin.write("spotify", "#!/bin/sh\n");
    // The file was written without an execute bit, and a name match on the path alone is not
    // enough.
    EXPECT_FALSE(DesktopApplication::find(ids, "spotify", {}, {bin.path()}));   // not executable
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // A result fills one of two members: the desktop entry if one was found, otherwise the program
    // path.
    EXPECT_EQ(DesktopApplication::find(ids, "spotify", {home.path()}, {bin.path()}), (DesktopApplication{{}, program}));

    auto flatpak = shared.write("applications/com.spotify.Client.desktop", "[Desktop Entry]\n");
    // The executable is still on the path, yet the desktop entry wins and the program member stays
    // empty.
    EXPECT_EQ(DesktopApplication::find(ids, "spotify", {home.path(), shared.path()}, {bin.path()}),
              (DesktopApplication{flatpak, {}}));
    auto own = home.write("applications/spotify.desktop", "[Desktop Entry]\n");
    // The new entry comes first both in the list of ids and in the list of directories, so it
    // displaces the one found before.
    EXPECT_EQ(DesktopApplication::find(ids, "spotify", {home.path(), shared.path()}, {bin.path()}),
              (DesktopApplication{own, {}}));
}

TEST(DesktopApplication, LaunchesTheEntrysCommandAsArgumentsWithoutAShell) {
    testing::TempDirectory folder;
    // The name holds spaces and a semicolon. Quoted in Exec, it has to reach touch as one argument
    // and give one file with this whole name.
    auto made = folder / "one file; touch second";
    auto entry = folder.write("applications/stand-in.desktop",
                              "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=/usr/bin/touch \"" + made.string() +
                                  "\"\n");
    // An assertion, because after a failed launch the wait below could only run into its 20-second
    // guard.
    ASSERT_TRUE((DesktopApplication{entry, {}}).launch());
    platform::MainRunLoop loop;
    bool gaveUp = false;
    auto guard = loop.oneShot(20, [&] { gaveUp = true; });
    // The file is made by another process, which does not wake this loop. The empty timer does, so
    // the condition is checked again every 0.05 seconds.
    auto poll = loop.repeating(0.05, [] {});
    loop.runUntil([&] { return std::filesystem::exists(made) || gaveUp; });
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_FALSE(std::filesystem::exists(folder / "second"));
}

} // namespace
} // namespace orvane::spotify_automation_player_test
