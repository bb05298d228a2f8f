// The focus noise as the program composes it (controller, engine, output monitor) on a private
// PulseAudio server, while the desktop changes the default output.

#include "audio/FocusSoundController.h"
#include "platform/foundation/Sha256.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/sound/PulseAudioSystem.h"
#include "support/PrivatePulseServer.h"
#include "support/TempDirectory.h"

#include "ManualIntervalScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace orvane {
namespace {

using platform::sha256Hex;

// Runs the loop until `done`, at most `limit` seconds.
bool runUntil(platform::MainRunLoop& loop, const std::function<bool()>& done, double limit = 10) {
    bool late = false;
    auto deadline = loop.oneShot(limit, [&] { late = true; });
    bool met = false;
    loop.runUntil([&] { return (met = done()) || late; });
    return met;
}

// The focus noise as the program makes it, for a running focus session, on a private server
// (started by `connect`, or later by the test).
struct FocusSoundOnPulseAudio : ::testing::Test {
    testing::TempDirectory folder;
    testing::PrivatePulseServer server{folder.path(), false};
    platform::MainRunLoop loop;
    std::unique_ptr<platform::sound::PulseAudioSystem> audio;
    std::unique_ptr<FocusSoundController> sound;
    FocusSoundSettings settings;
    FocusSession session;
    int restarts = 0;

    void connect() {
        platform::sound::PulseAudioSystem::Options options;
        options.server = server.address();
        audio = platform::sound::PulseAudioSystem::connect(loop, options);
        ASSERT_TRUE(audio);
        FocusSoundController::Collaborators c;
        c.loop = &loop;
        c.audioSystem = audio.get();
        c.previewScheduler = std::make_unique<testing::ManualIntervalScheduler>();
        sound = std::make_unique<FocusSoundController>([this] { return loop.clock().now(); }, std::move(c));
        settings.isEnabled = true;
        settings.hasAcknowledgedSetup = true;
        settings.levelsByOutput = {{sha256Hex("speakers"), 0.5}, {sha256Hex("headset"), 0.5}};
        session.id = UUID::random();
        session.kind = SessionKind::focus;
        session.status = SessionStatus::running;
        // The program synchronises the sound after every change the controller reports.
        sound->onChange = [this] {
            ++restarts;
            sound->sync(session, 0, settings, 1200);
        };
    }
    int noiseStreams() { return server.streamsNamed("ORVANE focus sound"); }
};

TEST_F(FocusSoundOnPulseAudio, OneChangeOfTheDefaultOutputRestartsTheNoiseOnce) {
    server.start();
    if (auto reason = server.unusable()) GTEST_SKIP() << *reason;
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=headset"}));
    connect();

    ASSERT_TRUE(runUntil(loop, [&] { return sound->output.get().has_value(); }));
    sound->sync(session, 0, settings, 1200);
    ASSERT_EQ(noiseStreams(), 1);
    const int before = restarts;

    ASSERT_TRUE(server.pactl({"set-default-sink", "headset"}));
    ASSERT_TRUE(runUntil(loop, [&] { return sound->output.get() && sound->output.get()->id == sha256Hex("headset"); }));
    loop.runOnce(0);
    EXPECT_EQ(restarts, before + 1);
    EXPECT_EQ(noiseStreams(), 1);
    EXPECT_FALSE(sound->errorMessage.get());
}

// A focus session running while the sound server is not there yet (a login where the program
// starts first), then while it restarts: the noise starts once the server has come, and again
// once it is back.
TEST_F(FocusSoundOnPulseAudio, TheNoiseStartsOnceTheServerComesAndAgainAfterItRestarts) {
    connect();
    sound->sync(session, 0, settings, 1200);
    EXPECT_FALSE(sound->output.get());
    server.start();
    if (auto reason = server.unusable()) GTEST_SKIP() << *reason;
    // Generous: a busy machine; the connection is tried again at most five seconds apart.
    ASSERT_TRUE(runUntil(loop, [&] { return sound->output.get().has_value(); }, 60));
    EXPECT_EQ(noiseStreams(), 1);
    EXPECT_FALSE(sound->errorMessage.get());

    server.stop();
    ASSERT_TRUE(runUntil(loop, [&] { return !sound->output.get().has_value(); }, 60));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(runUntil(loop, [&] { return sound->output.get().has_value(); }, 60));
    EXPECT_EQ(noiseStreams(), 1);
    EXPECT_FALSE(sound->errorMessage.get()) << *sound->errorMessage.get();
}

} // namespace
} // namespace orvane
