// The PulseAudio backend against a private server of its own.

#include "platform/foundation/Sha256.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/sound/PulseAudioSystem.h"
#include "support/PrivatePulseServer.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

using namespace orvane::platform;
using namespace orvane::platform::sound;

namespace {

using orvane::testing::PrivatePulseServer;

class Silence final : public AudioSource {
public:
    std::atomic<long> frames{0};
    void render(float* out, std::size_t n) noexcept override {
        std::fill(out, out + 2 * n, 0.0f);
        frames += static_cast<long>(n);
    }
};

// Runs the loop until `done`, at most `limit` seconds.
bool runUntil(MainRunLoop& loop, const std::function<bool()>& done, double limit = 10) {
    bool late = false;
    auto deadline = loop.oneShot(limit, [&] { late = true; });
    bool met = false;
    loop.runUntil([&] { return (met = done()) || late; });
    return met;
}

TEST(PulseAudioSystem, FollowsTheDefaultSinkAndReportsOnlyStreamsMovedElsewhere) {
    orvane::testing::TempDirectory folder;
    PrivatePulseServer server(folder.path());
    if (auto reason = server.unusable()) GTEST_SKIP() << *reason;
    MainRunLoop loop;
    PulseAudioSystem::Options options;
    options.server = server.address();
    auto audio = PulseAudioSystem::connect(loop, options);
    ASSERT_TRUE(audio);

    ASSERT_TRUE(runUntil(loop, [&] { return !audio->outputDeviceID().get().empty(); }));
    EXPECT_EQ(audio->outputDeviceID().get(), sha256Hex("speakers"));
    EXPECT_EQ(audio->outputDeviceName().get(), "Room Speakers");

    // A stream is ready when `start` returns; one the server cannot take is refused there.
    auto output = audio->makeOutput(AudioFormat{48000, 2}, AudioRole::music);
    int changes = 0;
    output->onConfigurationChange = [&] { ++changes; };
    Silence source;
    ASSERT_TRUE(output->start(source));
    EXPECT_TRUE(output->isRunning());
    EXPECT_FALSE(audio->makeOutput(AudioFormat{0, 2}, AudioRole::music)->start(source));
    // The desktop's sound settings list it under the program's name.
    auto inputs = server.pactlOutput({"list", "sink-inputs"});
    ASSERT_TRUE(inputs);
    EXPECT_NE(inputs->find("application.name = \"ORVANE\""), std::string::npos) << *inputs;
    EXPECT_NE(inputs->find("media.name = \"ORVANE focus sound\""), std::string::npos) << *inputs;

    // Another default sink: its id and name. The stream follows it; that is the new device's
    // news, so the stream itself reports nothing.
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=headset"}));
    ASSERT_TRUE(server.pactl({"set-default-sink", "headset"}));
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get() == sha256Hex("headset"); }));
    loop.runOnce(0);
    EXPECT_EQ(audio->outputDeviceName().get(), "Null Output");
    EXPECT_EQ(changes, 0);
    EXPECT_GT(source.frames.load(), 0);

    // Moved to an output that is not the default: the stream reports it.
    auto listed = server.pactlOutput({"list", "short", "sink-inputs"});
    ASSERT_TRUE(listed && !listed->empty());
    ASSERT_TRUE(server.pactl({"move-sink-input", listed->substr(0, listed->find('\t')), "speakers"}));
    ASSERT_TRUE(runUntil(loop, [&] { return changes > 0; }));
    EXPECT_EQ(changes, 1);

    // A stop drops what is still on its way; no sink at all is no device.
    output->stop();
    loop.runOnce(0);
    const int stopped = changes;
    ASSERT_TRUE(server.pactl({"unload-module", "module-null-sink"}));
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get().empty(); }));
    EXPECT_EQ(changes, stopped);
}

// The program may start before the sound server (at a login), and the server may restart while
// the program runs: the system connects once the server is there, and again once it is back. A
// stream of the old connection reports that it no longer plays; the next start plays on the new
// one. The server's folder is watched, or looked at every few seconds where no inotify instance
// can be had; the server's folder comes with it.
class PulseAudioSystemWaiting : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(, PulseAudioSystemWaiting, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WatchingTheFolder" : "LookingEveryFewSeconds"; });

TEST_P(PulseAudioSystemWaiting, ConnectsOnceTheServerComesAndAgainAfterItRestarts) {
    orvane::testing::TempDirectory folder;
    PrivatePulseServer server(folder.path(), false, folder / "later" / "native");
    MainRunLoop loop;
    PulseAudioSystem::Options options;
    options.server = server.address();
    options.watchesWithInotify = GetParam();
    auto audio = PulseAudioSystem::connect(loop, options);
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->isConnected());
    auto output = audio->makeOutput(AudioFormat{48000, 2});
    int changes = 0;
    output->onConfigurationChange = [&] { ++changes; };
    Silence source;
    EXPECT_FALSE(output->start(source));

    std::filesystem::create_directories(folder / "later");
    server.start();
    if (auto reason = server.unusable()) GTEST_SKIP() << *reason;
    // Generous: a busy machine; the system tries again at most five seconds apart.
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get() == sha256Hex("speakers"); }, 60));
    EXPECT_TRUE(audio->isConnected());
    ASSERT_TRUE(output->start(source));
    EXPECT_EQ(server.streamsNamed("ORVANE sounds"), 1);

    // The server goes: no device, and the playing stream says it stopped.
    server.stop();
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get().empty() && changes == 1; }, 60));
    EXPECT_FALSE(output->isRunning());
    EXPECT_FALSE(output->start(source));

    // It comes back: the device, and a stream on the new server.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get() == sha256Hex("speakers"); }, 60));
    ASSERT_TRUE(output->start(source));
    EXPECT_EQ(server.streamsNamed("ORVANE sounds"), 1);
    EXPECT_EQ(changes, 1);
}

} // namespace
