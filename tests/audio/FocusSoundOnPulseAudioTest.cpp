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

#include <algorithm>
#include <functional>
#include <string>

namespace orvane {
namespace {

using platform::sha256Hex;

// Runs the loop until `done`, at most 10 s.
bool runUntil(platform::MainRunLoop& loop, const std::function<bool()>& done) {
    bool late = false;
    auto deadline = loop.oneShot(10, [&] { late = true; });
    loop.runUntil([&] { return done() || late; });
    return done();
}

TEST(FocusSoundOnPulseAudio, OneChangeOfTheDefaultOutputRestartsTheNoiseOnce) {
    testing::TempDirectory folder;
    testing::PrivatePulseServer server(folder.path());
    if (auto reason = server.unusable()) GTEST_SKIP() << *reason;
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=headset"}));
    platform::MainRunLoop loop;
    platform::sound::PulseAudioSystem::Options options;
    options.server = server.address();
    auto audio = platform::sound::PulseAudioSystem::connect(loop, options);
    ASSERT_TRUE(audio);

    FocusSoundController::Collaborators c;
    c.loop = &loop;
    c.audioSystem = audio.get();
    c.previewScheduler = std::make_unique<testing::ManualIntervalScheduler>();
    FocusSoundController sound([&loop] { return loop.clock().now(); }, std::move(c));
    FocusSoundSettings settings;
    settings.isEnabled = true;
    settings.hasAcknowledgedSetup = true;
    settings.levelsByOutput = {{sha256Hex("speakers"), 0.5}, {sha256Hex("headset"), 0.5}};
    FocusSession session;
    session.id = UUID::random();
    session.kind = SessionKind::focus;
    session.status = SessionStatus::running;
    int restarts = 0;
    sound.onChange = [&] {
        ++restarts;
        sound.sync(session, 0, settings, 1200);
    };
    auto streams = [&] {
        auto listed = server.pactlOutput({"list", "short", "sink-inputs"});
        return listed ? std::count(listed->begin(), listed->end(), '\n') : -1;
    };

    ASSERT_TRUE(runUntil(loop, [&] { return sound.output.get().has_value(); }));
    sound.sync(session, 0, settings, 1200);
    ASSERT_EQ(streams(), 1);
    const int before = restarts;

    ASSERT_TRUE(server.pactl({"set-default-sink", "headset"}));
    ASSERT_TRUE(runUntil(loop, [&] { return sound.output.get() && sound.output.get()->id == sha256Hex("headset"); }));
    loop.runOnce(0);
    EXPECT_EQ(restarts, before + 1);
    EXPECT_EQ(streams(), 1);
    EXPECT_FALSE(sound.errorMessage.get());
}

} // namespace
} // namespace orvane
