/*
 * Drives the sound engine, the lookup of the current output and the monitor of its changes with a
 * fake audio system. The tests pull frames from the fake outputs by hand, so a renderer's age and
 * fades move only with pull(), while the end of a graceful stop comes from the manual loop.
 * Assertions look at both sides: the outputs the fake has collected and the renderer the engine
 * exposes. One test pulls from a second thread, and one compares the pulled samples with a
 * renderer of its own.
 */
#include "audio/FocusSoundEngine.h"
#include "audio/FocusSoundEngineError.h"
#include "audio/FocusSoundOutput.h"
#include "audio/FocusSoundOutputMonitor.h"

#include "FakeAudio.h"
#include "platform/foundation/Sha256.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/sound/NullAudioSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace orvane::focus_sound_engine_test {
namespace {

using testing::FakeAudioSystem;

// The 1500 s left keep pulls of up to 25 s far from the closing fade-out, so gain shows only the
// fade-in, stops and level.
FocusSoundPlayback playback(const UUID& session, double level = 1) {
    FocusSoundPlayback p;
    p.sessionID = session;
    p.texture = FocusSoundTexture::make(0, "oak", 0);
    p.remainingSeconds = 1500;
    p.level = level;
    return p;
}

// Order matters: the engine is built from the audio system and the loop, so both are declared
// first and are destroyed after it.
struct EngineTest : ::testing::Test {
    platform::ManualRunLoop loop;
    FakeAudioSystem audio;
    FocusSoundEngine engine{audio, loop};
    UUID session = UUID::random();
};

TEST_F(EngineTest, OneStreamPerSessionUpdatedInPlace) {
    engine.play(playback(session, 0.5));
    ASSERT_EQ(audio.outputs.size(), 1u);
    auto* output = audio.outputs.back();
    EXPECT_TRUE(output->isRunning());
    EXPECT_EQ(output->role(), platform::sound::AudioRole::music);
    auto* renderer = engine.renderer();
    output->pull(48000);

    engine.play(playback(session, 0.8));
    EXPECT_EQ(audio.outputs.size(), 1u);
    EXPECT_EQ(engine.renderer(), renderer);
    EXPECT_EQ(renderer->controls().level, 0.8);
    // The revision goes up by one with each play of the same stream. The age of 1 s below is the
    // 48000 frames pulled before the second play; a new renderer would stand at 0.
    EXPECT_EQ(renderer->controls().revision, 2u);
    EXPECT_NEAR(renderer->age(), 1, 1e-9) << "the same renderer goes on";
}

TEST_F(EngineTest, AnotherSessionReplacesTheStreamAtOnceWithAFreshFadeIn) {
    engine.play(playback(session));
    // 25 s is past the 20 s fade-in, so the first stream is at full gain when it is replaced.
    audio.outputs.back()->pull(48000 * 25);
    EXPECT_NEAR(engine.renderer()->gain(), 1, 1e-3);

    UUID next = UUID::random();
    engine.play(playback(next));
    ASSERT_EQ(audio.outputs.size(), 2u);
    EXPECT_EQ(engine.sessionID(), next);
    // Nothing has been pulled from the second output yet, so both values are exactly 0 and nothing
    // carries over from the first renderer.
    EXPECT_EQ(engine.renderer()->gain(), 0);
    EXPECT_EQ(engine.renderer()->age(), 0);
}

TEST_F(EngineTest, AGracefulStopEndsOnTheBootClockAndASamePlayRevivesIt) {
    engine.play(playback(session));
    auto* output = audio.outputs.back();
    output->pull(48000 * 25);

    engine.stop(false);
    EXPECT_TRUE(engine.isStopping());
    EXPECT_TRUE(engine.renderer()->controls().stopping);
    // 4800 frames are 0.1 s; with a time constant of 0.035 s the gain falls to about 0.06.
    output->pull(4800);
    EXPECT_LT(engine.renderer()->gain(), 0.1);
    engine.stop(false);   // a second graceful stop changes nothing
    loop.advance(0.2);
    EXPECT_TRUE(engine.renderer());

    engine.play(playback(session));   // within the 0.3 s: the same stream comes back up
    EXPECT_FALSE(engine.isStopping());
    EXPECT_EQ(audio.outputs.size(), 1u);
    EXPECT_FALSE(engine.renderer()->controls().stopping);
    // This goes past the 0.3 s of the first stop, so a renderer that is still there shows that the
    // play called off the pending end.
    loop.advance(1);
    ASSERT_TRUE(engine.renderer());
    output->pull(48000);
    EXPECT_NEAR(engine.renderer()->gain(), 1, 1e-3);

    // A machine that sleeps through the glide wakes with the stream gone.
    engine.stop(false);
    loop.sleep(5);
    // No time is added here: the end must have come due during the sleep itself.
    loop.advance(0);
    EXPECT_FALSE(engine.renderer());
    EXPECT_FALSE(engine.sessionID());
}

TEST_F(EngineTest, WithoutAStreamStopsAndDucksDoNothing) {
    engine.stop(false);
    engine.duck();
    EXPECT_FALSE(engine.isStopping());
    EXPECT_TRUE(audio.outputs.empty());

    engine.play(playback(session));
    engine.duck();
    engine.duck();
    // Exactly 2: the duck made before there was a stream was not saved up for it.
    EXPECT_EQ(engine.renderer()->controls().duckRevision, 2u);
    engine.stop(true);
    EXPECT_FALSE(engine.renderer());
    engine.duck();
}

TEST_F(EngineTest, AStreamThatCannotStartThrowsAndLeavesNothing) {
    engine.play(playback(session));
    audio.canStart = false;
    try {
        engine.play(playback(UUID::random()));
        FAIL() << "no error";
    } catch (const FocusSoundEngineError& error) {
        EXPECT_EQ(error.reason(), FocusSoundEngineError::Reason::couldNotStart);
    }
    // The first session's stream is gone too, so a failed change of session does not leave the old
    // sound running.
    EXPECT_FALSE(engine.renderer());
    EXPECT_FALSE(engine.sessionID());

    audio.canStart = true;
    // A rate of zero, a negative rate and no channels are each refused with the same reason.
    for (auto format : {platform::sound::AudioFormat{0, 2}, platform::sound::AudioFormat{-44100, 2},
                        platform::sound::AudioFormat{48000, 0}}) {
        audio.format = format;
        try {
            engine.play(playback(session));
            FAIL() << "no error";
        } catch (const FocusSoundEngineError& error) {
            EXPECT_EQ(error.reason(), FocusSoundEngineError::Reason::unsupportedFormat);
        }
        EXPECT_FALSE(engine.renderer());
    }

    platform::sound::NullAudioSystem none;
    FocusSoundEngine silent(none, loop);
    EXPECT_THROW(silent.play(playback(session)), FocusSoundEngineError);
}

TEST_F(EngineTest, AStreamOfAnotherShapeGetsSilence) {
    audio.format = {48000, 6};
    engine.play(playback(session));
    // One second into the fade-in a stereo stream would already be audible, so the zeros in all
    // six channels come from the shape and not from the gain.
    auto samples = audio.outputs.back()->pull(48000);
    EXPECT_EQ(samples, std::vector<float>(48000 * 6, 0.0f));
}

TEST_F(EngineTest, TheSourceInterleavesTheRenderersChannelsInSlices) {
    engine.play(playback(session));
    // Samples are compared exactly, so seed, voice count, rate and cutoff must equal those the
    // engine gives its own renderer.
    FocusSoundRenderer reference(playback(session).texture.seed, 1, 48000, playback(session).texture.cutoff);
    reference.apply(playback(session));
    auto samples = audio.outputs.back()->pull(1300);   // more than one scratch buffer
    std::vector<float> left(1300), right(1300);
    // The slices are 512, 512 and 276 frames.
    for (std::size_t done = 0; done < 1300; done += 512) {
        std::size_t n = std::min<std::size_t>(512, 1300 - done);
        reference.render(n, left.data() + done, right.data() + done);
    }
    for (std::size_t i = 0; i < 1300; ++i) {
        ASSERT_EQ(samples[2 * i], left[i]) << i;
        ASSERT_EQ(samples[2 * i + 1], right[i]) << i;
    }
}

TEST_F(EngineTest, AMovedOrFailedStreamIsAConfigurationChange) {
    int changes = 0;
    engine.onConfigurationChange = [&] { ++changes; };
    engine.play(playback(session));
    // The argument tells a stream that only moved (false) from one that failed (true); both reach
    // the callback.
    audio.outputs.back()->reconfigure(false);
    EXPECT_EQ(changes, 1);
    audio.outputs.back()->reconfigure(true);
    EXPECT_EQ(changes, 2);
    // A failed stream no longer counts as playing: the same session builds a new one.
    engine.play(playback(session));
    EXPECT_EQ(audio.outputs.size(), 2u);
}

// The stream pulls from its own thread while the main thread updates, ducks and glides.
TEST_F(EngineTest, TheSourceIsPulledFromTheAudioThread) {
    engine.play(playback(session));
    auto* output = audio.outputs.back();
    std::atomic<bool> done{false};
    std::atomic<long> pulls{0};
    std::thread audioThread([&] {
        while (!done.load()) {
            auto samples = output->pull(700);
            for (float s : samples)
                if (!std::isfinite(s) || std::fabs(s) > 1) return;
            // Counted only after the whole buffer has passed the check for finite samples within
            // ±1.
            ++pulls;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto p = playback(session, (i % 10) / 10.0);
        p.noiseKind = allFocusSoundKinds[static_cast<std::size_t>(i / 100) % 4];
        engine.play(p);
        if (i % 7 == 0) engine.duck();
        // The next round's play revives the stream. The manual loop is not advanced here, so no
        // graceful stop reaches its end and the thread keeps pulling from one output.
        if (i % 50 == 0) engine.stop(false);
    }
    while (pulls.load() < 20) std::this_thread::yield();
    done = true;
    audioThread.join();
    EXPECT_GE(pulls.load(), 20);
    // Stopping at once drops the renderer, so it comes after the join.
    engine.stop(true);
}

TEST(FocusSoundOutput, TheDefaultDeviceIsTheCurrentOutput) {
    FakeAudioSystem audio;
    EXPECT_FALSE(FocusSoundOutput::current(audio));

    const std::string sink = "alsa_output.pci-0000_00_1f.3.analog-stereo";
    audio.setDevice(platform::sha256Hex(sink), "Built-in Audio Analog Stereo");
    auto output = FocusSoundOutput::current(audio);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->id, platform::sha256Hex(sink));
    EXPECT_EQ(output->name, "Built-in Audio Analog Stereo");

    audio.setDevice(platform::sha256Hex("bluez_sink.00_11"), "");
    // A device without a name still gets a label to show.
    EXPECT_EQ(FocusSoundOutput::current(audio)->name, "Audio output");
    EXPECT_FALSE(FocusSoundOutput::current(platform::sound::NullAudioSystem{}));
}

TEST(FocusSoundOutputMonitor, ReportsEachChangeOfTheDefaultDevice) {
    FakeAudioSystem audio;
    FocusSoundOutputMonitor monitor(audio);
    int changes = 0;
    monitor.onChange = [&] { ++changes; };
    audio.setDevice("a", "Speakers");
    // The same device reported twice counts once. The loss of the device below, an empty id, is a
    // change as well, which makes three.
    audio.setDevice("a", "Speakers");
    EXPECT_EQ(changes, 1);
    audio.setDevice("b", "Headphones");
    audio.setDevice("", "");
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace orvane::focus_sound_engine_test
