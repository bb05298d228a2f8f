/*
 * Tests the focus sound's sample generator without a stream: voice seeding, cross-fades between
 * kinds, the gain envelope and the hand-over of controls from the writing to the rendering thread.
 * What apply(), raiseDuckRevision() and beginStopping() write takes effect at a later render call,
 * so many tests render 0 frames to take it in without moving time. Time is counted in rendered
 * frames, so minutes of sound need no waiting. Comparing a voice's generator state with that of a
 * fresh voice shows exactly how many values were drawn. The global allocation operators are
 * replaced for the whole program, so that one test can count their use.
 */
#include "audio/FocusSoundRenderer.h"

#include "platform/foundation/Sha256.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

// The replacements below pair malloc with free; GCC 12 sees the library's own new/delete pairs in
// this file through them and reports each as mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every allocation of this test program while `counting` is on, so a test can show that
// rendering allocates nothing.
namespace {
// Atomic because the replaced operators serve every thread of the program.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, while operator new must return a
    // non-null pointer even for size 0; hence the one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The array and nothrow forms go through the single-object form, so each request is counted once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Memory from the operators above comes from malloc, so the matching delete forms have to hand it
// to free; the sized ones have no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace orvane::focus_sound_renderer_test {
namespace {

constexpr double rate = 48000;
constexpr std::uint64_t seed = 0x5eed0f0a4e57ull;
constexpr std::uint64_t voiceStep = 0x9E3779B97F4A7C15ull;

// The default 600 s stay clear of the fade-out over the last 30 s. Each call makes a new session
// ID, which has no influence on the samples.
FocusSoundPlayback playback(FocusSoundKind kind = FocusSoundKind::forest, double level = 1, double remaining = 600) {
    FocusSoundPlayback p;
    p.sessionID = UUID::random();
    p.texture = FocusSoundTexture{seed, 800, 1};
    p.remainingSeconds = remaining;
    p.level = level;
    p.noiseKind = kind;
    return p;
}

// A preview reaches full gain after 0.5 s instead of 20 s, so a short render is enough to hear the
// kind.
FocusSoundPlayback preview(FocusSoundKind kind = FocusSoundKind::forest) {
    auto p = playback(kind, 1, 10);
    p.isPreview = true;
    return p;
}

struct Stereo {
    std::vector<float> left, right;
};

// `frames` frames in calls of `call` frames; no frames is one call of 0.
Stereo render(FocusSoundRenderer& renderer, std::size_t frames, std::size_t call = 512) {
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    if (frames == 0) renderer.render(0, out.left.data(), out.right.data());
    for (std::size_t done = 0; done < frames;) {
        // The last call takes what is left: 17400 frames in calls of 1000 are 17 full calls and
        // one of 400.
        std::size_t n = std::min(call, frames - done);
        renderer.render(n, out.left.data() + done, out.right.data() + done);
        done += n;
    }
    return out;
}

// Moves the renderer's time on and drops the samples. Rounding keeps a product just below a whole
// number from losing a frame: 0.035 s are 1680 frames.
void run(FocusSoundRenderer& renderer, double seconds) { render(renderer, static_cast<std::size_t>(std::lround(seconds * rate))); }

// A voice's generator state after `draws` values from `voiceSeed`, as a fresh voice computes it.
std::uint64_t stateAfter(std::uint64_t voiceSeed, long draws) {
    double rows[FocusNoiseVoice::pinkRowCount];
    FocusNoiseVoice voice(voiceSeed, rows, rate);
    // The constructor has already drawn one value for each pink row, so counting starts there, and
    // 16 draws stand for a voice that has not played yet.
    for (long i = FocusNoiseVoice::pinkRowCount; i < draws; ++i) voice.next();
    return voice.state;
}

TEST(FocusSoundRenderer, VoicesAreSeededFromTheTextureOnePairPerVoice) {
    struct Case { int given; std::size_t voices; double normalization; };
    // A count below 1 is taken as 1, and each count stands for a left and a right voice. Four
    // pairs are scaled by 0.15, which is 0.3 / √4.
    for (auto k : {Case{-3, 2, 0.3}, Case{0, 2, 0.3}, Case{1, 2, 0.3}, Case{4, 8, 0.15}}) {
        FocusSoundRenderer renderer(seed, k.given, rate, 800);
        EXPECT_EQ(renderer.voiceCount(), static_cast<int>(k.voices / 2)) << k.given;
        EXPECT_EQ(renderer.voices().size(), k.voices);
        EXPECT_DOUBLE_EQ(renderer.normalization(), k.normalization);
    }

    // Voice i starts from seed + (i + 1) × 0x9E3779B97F4A7C15; a voice seed of 0 or 1 starts at 1.
    for (std::uint64_t textureSeed : {0 - voiceStep, 1 - voiceStep, seed}) {
        FocusSoundRenderer renderer(textureSeed, 2, rate, 800);
        for (std::uint64_t i = 0; i < 4; ++i) {
            std::uint64_t voiceSeed = textureSeed + (i + 1) * voiceStep;
            EXPECT_EQ(renderer.voices()[i].state, stateAfter(voiceSeed <= 1 ? 1 : voiceSeed, 16)) << i;
        }
    }
    EXPECT_EQ(stateAfter(0, 16), stateAfter(1, 16));
}

TEST(FocusSoundRenderer, RejectsARateThatIsNotPositiveAndFinite) {
    // NaN compares false with everything, so a check for a rate of 0 or less would not catch it;
    // infinity needs a check of its own too.
    for (double bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(FocusSoundRenderer(seed, 1, bad, 800), std::invalid_argument) << bad;
}

// The float32 output of 2 s of one kind, in 512-frame calls, interleaved, as SHA-256. Every kind
// but forest reaches itself through the opening cross-fade.
std::string fingerprint(FocusSoundKind kind, int voiceCount) {
    FocusSoundRenderer renderer(seed, voiceCount, rate, 937);
    renderer.apply(preview(kind));
    Stereo out = render(renderer, 2 * 48000);
    std::string bytes;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        // The raw bytes of each float are hashed, so a difference in the last bit of a single
        // sample changes the result. Two seconds of stereo make 768000 bytes.
        bytes.append(reinterpret_cast<const char*>(&out.left[i]), sizeof(float));
        bytes.append(reinterpret_cast<const char*>(&out.right[i]), sizeof(float));
    }
    return platform::sha256Hex(bytes);
}

TEST(FocusSoundRenderer, TheSameTextureAndControlsGiveTheSameSamples) {
    FocusSoundRenderer a(seed, 3, rate, 700), b(seed, 3, rate, 700);
    for (auto* r : {&a, &b}) r->apply(playback(FocusSoundKind::pink, 0.8));
    Stereo first = render(a, 30000, 700), second = render(b, 30000, 700);
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
    // The two sides have voices of their own, so the noise is not the same on both.
    EXPECT_NE(first.left, first.right);

    // Pinned, so a change of draw order or arithmetic shows.
    struct Case { FocusSoundKind kind; int voices; const char* sha; };
    const Case cases[] = {
        Case{FocusSoundKind::forest, 1, "26209a0c6dc89df6c7cb90ccf55174940e4332aabd659772f530e34cdd22832f"},
        Case{FocusSoundKind::white, 1, "2e6e9c7e52263eb99d94a365c03f52e75a9571be416a1518e347616023f8c0da"},
        Case{FocusSoundKind::pink, 1, "dac271a6e64ba9930331290cc656cb78e83d4e0b3b6b3833055c4d9c2bf0d786"},
        Case{FocusSoundKind::brown, 1, "bf405b660ad1cfe9c5d4a1e867dda365445943d078fc26e647b5c9b984ce5674"},
        Case{FocusSoundKind::forest, 4, "a311ba4f397041df598274725b23e4b7dc79f378cb894765ae06a30ae931c7ea"},
        Case{FocusSoundKind::white, 4, "99d35860e2da1a5fe3fb8e22e37bfeb895a417613b46b4700b3386993b93be4d"},
        Case{FocusSoundKind::pink, 4, "8d96a2da8d4fb9095c2b5904b11c143775e1e57deb76d488fb8a8f552cc88b6d"},
        Case{FocusSoundKind::brown, 4, "ce56c014d346a62784d5aa00d49b5e9199f97e60885294c45134a32fb3dbb198"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(fingerprint(k.kind, k.voices), k.sha) << toString(k.kind) << " × " << k.voices;
}

// The smoothed gain follows a ramp one time constant behind (slope × 0.05 s), and settles within
// a few time constants after a step.
TEST(FocusSoundRenderer, GainEnvelope) {
    struct Case {
        const char* name;
        std::function<void(FocusSoundRenderer&)> steps;
        double gain;
        double tolerance = 0.005;
    };
    auto nan = std::numeric_limits<double>::quiet_NaN();
    // Worked example: after 10 s of the 20 s fade-in the ramp stands at 0.5 and rises by 1/20 per
    // second, so the smoothed gain is 0.05 / 20 lower, at 0.4975. On a falling ramp the lag is
    // added: 9.8 s into a 10 s preview half of the 0.4 s fade-out is left, which gives 0.5 +
    // 0.125.
    const Case cases[] = {
        {"fades in over 20 s", [](auto& r) { r.apply(playback()); run(r, 10); }, 0.5 - 0.05 / 20},
        {"full after the fade-in", [](auto& r) { r.apply(playback()); run(r, 21); }, 1},
        {"a preview fades in over 0.5 s", [](auto& r) { r.apply(preview()); run(r, 0.25); }, 0.5 - 0.05 * 2},
        {"fades out over the last 30 s", [](auto& r) { r.apply(playback(FocusSoundKind::forest, 1, 45)); run(r, 30); },
         0.5 + 0.05 / 30},
        {"a preview fades out over its last 0.4 s", [](auto& r) { r.apply(preview()); run(r, 9.8); }, 0.5 + 0.05 / 0.4},
        {"silent at 0 remaining", [](auto& r) { r.apply(playback(FocusSoundKind::forest, 1, 5)); run(r, 6); }, 0, 1e-6},
        {"paused plays at one fifth",
         [](auto& r) {
             r.apply(playback());
             // 21 s end the fade-in, so from here on the gain shows only the effect under test.
             // The second after the pause is 20 time constants, enough to settle.
             run(r, 21);
             auto paused = playback();
             paused.isPaused = true;
             r.apply(paused);
             run(r, 1);
         },
         0.2},
        {"a level that is not a number is 0", [&](auto& r) { r.apply(playback(FocusSoundKind::forest, nan)); run(r, 21); }, 0, 1e-9},
        {"a level above 1 is 1", [](auto& r) { r.apply(playback(FocusSoundKind::forest, 1.7)); run(r, 21); }, 1},
        {"a new level is reached with a 0.05 s time constant",
         [](auto& r) {
             r.apply(playback());
             run(r, 21);
             r.apply(playback(FocusSoundKind::forest, 0.5));
             // After one time constant 1/e of the step remains: 0.5 + 0.5 × 0.368, about 0.684.
             run(r, 0.05);
         },
         0.5 + 0.5 * std::exp(-1.0), 0.001},
        {"stopping glides out with a 0.035 s time constant",
         [](auto& r) {
             r.apply(playback());
             run(r, 21);
             r.beginStopping();
             run(r, 0.035);
         },
         std::exp(-1.0), 0.001},
        {"a duck dips 6 dB", [](auto& r) { r.apply(playback()); run(r, 21); r.raiseDuckRevision(); run(r, 0.6); }, 0.501187},
        {"for 0.65 s", [](auto& r) { r.apply(playback()); run(r, 21); r.raiseDuckRevision(); run(r, 0.65 + 0.5); }, 1},
        {"a second duck restarts the 0.65 s",
         [](auto& r) {
             r.apply(playback());
             run(r, 21);
             r.raiseDuckRevision();
             run(r, 0.3);
             r.raiseDuckRevision();
             // This ends 0.9 s after the first duck, when its own 0.65 s would be over, and 0.6 s
             // after the second. The gain is still 10^(-6/20), about 0.501, only because the time
             // started again.
             run(r, 0.6);
         },
         0.501187},
    };
    for (const auto& k : cases) {
        // Gain, age and cross-fade live in the renderer, so each case starts with a new one.
        FocusSoundRenderer renderer(seed, 1, rate, 800);
        k.steps(renderer);
        EXPECT_NEAR(renderer.gain(), k.gain, k.tolerance) << k.name;
    }
}

TEST(FocusSoundRenderer, PauseFreezesTheCountdownAndTheFadeIn) {
    FocusSoundRenderer renderer(seed, 1, rate, 800);
    renderer.apply(playback(FocusSoundKind::forest, 1, 100));
    run(renderer, 5);
    // 95 is what 5 s of playing have left of the 100, so the update agrees with the renderer's own
    // countdown.
    auto paused = playback(FocusSoundKind::forest, 1, 95);
    paused.isPaused = true;
    renderer.apply(paused);
    run(renderer, 60);
    EXPECT_NEAR(renderer.remaining(), 95, 1e-6);
    EXPECT_NEAR(renderer.age(), 5, 1e-6);
    // The two factors multiply: one fifth for the pause, and 5 / 20 for the fade-in where it was
    // frozen, which is 0.05.
    EXPECT_NEAR(renderer.gain(), 0.2 * 5 / 20, 0.001);
}

TEST(FocusSoundRenderer, ACrossFadeRestartsOnlyForANewTarget) {
    FocusSoundRenderer renderer(seed, 1, rate, 800);
    renderer.apply(playback(FocusSoundKind::white));
    render(renderer, 0);
    // A reference into the renderer, so the checks below read the state after each further render.
    const auto& mix = renderer.mix();
    EXPECT_EQ(mix.target, FocusSoundKind::white);
    // The fade takes 0.3 s, 14400 frames at 48 kHz. The steps are opposite, so the weights of the
    // two kinds add up to 1 throughout.
    EXPECT_EQ(mix.remainingFrames, 14400);
    EXPECT_DOUBLE_EQ(mix.whiteStep, 1.0 / 14400);
    EXPECT_DOUBLE_EQ(mix.forestStep, -1.0 / 14400);

    render(renderer, 4800);
    renderer.apply(playback(FocusSoundKind::white));   // the same target: the fade goes on
    render(renderer, 0);
    EXPECT_EQ(mix.remainingFrames, 9600);
    EXPECT_DOUBLE_EQ(mix.whiteStep, 1.0 / 14400);

    // Back to the kind that is fading out: a full fade again, from where the weights stand.
    const double forest = mix.forest, white = mix.white;
    // 4800 of the 14400 frames have passed, so forest has lost a third of its weight.
    EXPECT_NEAR(forest, 2.0 / 3, 1e-12);
    renderer.apply(playback(FocusSoundKind::forest));
    render(renderer, 0);
    EXPECT_EQ(mix.remainingFrames, 14400);
    // The steps are worked out again from the present weights: forest has only 1/3 to gain over
    // the full 14400 frames. Starting from 0 instead would make the sound jump.
    EXPECT_DOUBLE_EQ(mix.forestStep, (1 - forest) / 14400);
    EXPECT_DOUBLE_EQ(mix.whiteStep, -white / 14400);

    render(renderer, 20000);
    EXPECT_EQ(mix.remainingFrames, 0);
    // Compared exactly: the weights must end on 1 and 0, without the rounding error that thousands
    // of added steps would leave.
    EXPECT_EQ(mix.forest, 1);
    EXPECT_EQ(mix.white, 0);

    // The fade lasts a whole number of frames, at least one.
    for (auto [sampleRate, frames] : {std::pair{44100.0, 13230}, std::pair{3.0, 1}, std::pair{0.5, 1}}) {
        FocusSoundRenderer slow(seed, 1, sampleRate, 800);
        slow.apply(playback(FocusSoundKind::brown));
        render(slow, 0);
        EXPECT_EQ(slow.mix().remainingFrames, frames) << sampleRate;
    }
}

// During a fade every audible kind draws one value per frame (forest and white here), after it
// only the target does: a chunk that ran past the end would draw more.
TEST(FocusSoundRenderer, NoChunkCrossesTheEndOfACrossFade) {
    FocusSoundRenderer renderer(seed, 1, rate, 800);
    renderer.apply(preview(FocusSoundKind::white));
    const long frames = 14400 + 3000;
    render(renderer, static_cast<std::size_t>(frames), 1000);   // the fade ends inside a call
    // 16 draws from construction, 28800 during the fade and 3000 after it make 31816. The
    // fifteenth call covers frames 14000 to 15000 and has to be split at 14400.
    EXPECT_EQ(renderer.voices()[0].state, stateAfter(seed + voiceStep, 16 + 2 * 14400 + (frames - 14400)));
}

TEST(FocusSoundRenderer, SilentChunksRunNoVoice) {
    FocusSoundRenderer renderer(seed, 2, rate, 800);
    // A copy, not a reference, so it keeps the states from before the rendering.
    const auto before = renderer.voices();
    renderer.apply(playback(FocusSoundKind::forest, 0));
    Stereo out = render(renderer, 48000);
    EXPECT_EQ(out.left, std::vector<float>(48000, 0.0f));
    EXPECT_EQ(out.right, std::vector<float>(48000, 0.0f));
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(renderer.voices()[i].state, before[i].state);

    // The next audible chunk goes on with the same sequence.
    renderer.apply(playback(FocusSoundKind::white));
    render(renderer, 512);
    // Only these 512 frames have drawn, two values each because the fade from forest to white has
    // just begun. Values drawn during the silent second would show up here as well.
    EXPECT_EQ(renderer.voices()[0].state, stateAfter(seed + voiceStep, 16 + 2 * 512));
}

TEST(FocusSoundRenderer, ARenderOfNoFramesOnlyTakesTheControls) {
    FocusSoundRenderer renderer(seed, 1, rate, 800);
    const auto voices = renderer.voices();
    auto p = playback(FocusSoundKind::pink, 0.7, 321);
    renderer.apply(p);
    render(renderer, 0);
    EXPECT_EQ(renderer.renderControls(), renderer.controls());
    // The countdown and the cross-fade target already have their new values, while age, gain and
    // the voices wait for a first frame.
    EXPECT_EQ(renderer.remaining(), 321);
    EXPECT_EQ(renderer.mix().target, FocusSoundKind::pink);
    EXPECT_EQ(renderer.age(), 0);
    EXPECT_EQ(renderer.gain(), 0);
    EXPECT_EQ(renderer.voices()[0].state, voices[0].state);
}

TEST(FocusSoundRenderer, ABusyMailboxKeepsThePreviousControlsForThatCall) {
    FocusSoundRenderer renderer(seed, 1, rate, 800);
    renderer.apply(playback(FocusSoundKind::forest, 0.4, 100));
    render(renderer, 0);
    const auto before = renderer.renderControls();
    renderer.apply(playback(FocusSoundKind::brown, 0.9, 50));
    renderer.raiseDuckRevision();
    {
        // The lock is held by the same thread that renders, so render() has to go on without the
        // mailbox; if it waited, the test would hang.
        FocusSoundRenderer::MailboxLock busy(renderer);
        render(renderer, 480);
        EXPECT_EQ(renderer.renderControls(), before);
        EXPECT_EQ(renderer.mix().target, FocusSoundKind::forest);
        EXPECT_EQ(renderer.duckRemaining(), 0);
    }
    // With the mailbox free, the playback and the duck written earlier arrive together. No frame
    // passes, so the 50 s and the 0.65 s are still whole.
    render(renderer, 0);
    EXPECT_EQ(renderer.renderControls().noiseKind, FocusSoundKind::brown);
    EXPECT_EQ(renderer.remaining(), 50);
    EXPECT_EQ(renderer.duckRemaining(), 0.65);
}

TEST(FocusSoundRenderer, RenderingAllocatesNothing) {
    FocusSoundRenderer renderer(seed, 4, rate, 800);
    // Sized for the longest call below and allocated before counting starts, like the playback
    // that is changed and applied again.
    std::vector<float> left(4096), right(4096);
    auto p = playback(FocusSoundKind::forest, 0.8, 900);
    renderer.apply(p);
    counting = true;
    for (int call = 0; call < 2000; ++call) {
        if (call % 100 == 0) {
            p.noiseKind = allFocusSoundKinds[static_cast<std::size_t>(call / 100) % 4];   // cross-fades
            p.isPaused = call % 300 == 0;
            renderer.apply(p);
        }
        if (call % 150 == 0) renderer.raiseDuckRevision();
        if (call == 1900) renderer.beginStopping();
        // Lengths vary from 1 to 4096 frames, so cross-fades, pauses and ducks begin and end at
        // different places within a call.
        const std::size_t frames = 1 + static_cast<std::size_t>(call * 37) % 4096;
        renderer.render(frames, left.data(), right.data());
    }
    // Switched off before the assertion, because the test framework may allocate.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

// Sanitizers do not see data races, so the render side checks that every copy it took is whole:
// each write sets all fields from one number (the duck follows as a write of its own).
TEST(FocusSoundRenderer, TheRenderThreadOnlySeesWholeControlCopies) {
    FocusSoundRenderer renderer(seed, 1, rate, 800);
    constexpr std::uint64_t writes = 20000;
    // Rebuilds the n-th write from its number alone, so the render thread can work out what to
    // expect without sharing more data. For n = 5 that is the kind at index 1, level 0.005, 5 s
    // left, paused and no preview. The session ID is new each time and is not compared.
    auto written = [](std::uint64_t n) {
        auto p = playback(allFocusSoundKinds[n % 4], static_cast<double>(n % 1000) / 1000, static_cast<double>(n));
        p.isPaused = n % 2 == 1;
        p.isPreview = n % 3 == 0;
        return p;
    };
    std::atomic<bool> done{false};
    std::atomic<long> torn{0}, seen{0};
    std::thread audio([&] {
        float left[64], right[64];
        while (!done.load()) {
            renderer.render(64, left, right);
            const auto& c = renderer.renderControls();
            // Revision 0 means that no write has been taken yet, so there is nothing to compare.
            if (c.revision == 0) continue;
            const auto expected = written(c.revision);
            // The duck of write n comes after its apply, so a whole copy of revision n holds duck
            // n, or n - 1 if it was taken between the two. Anything else mixes two writes.
            const bool whole = c.remainingSeconds == expected.remainingSeconds && c.level == expected.level &&
                               c.paused == expected.isPaused && c.isPreview == expected.isPreview &&
                               c.noiseKind == expected.noiseKind &&
                               (c.duckRevision == c.revision || c.duckRevision + 1 == c.revision);
            if (!whole) ++torn;
            ++seen;
        }
    });
    // Starts at 1 so that n equals the revision the renderer gives to that apply.
    for (std::uint64_t n = 1; n <= writes; ++n) {
        renderer.apply(written(n));
        renderer.raiseDuckRevision();
    }
    // Let the audio side take the last write at least once.
    while (renderer.controls().revision != writes || seen.load() < 10) std::this_thread::yield();
    done = true;
    // The thread uses the renderer and the counters by reference, so it has to end before they are
    // judged and destroyed.
    audio.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(seen.load(), 0);
}

} // namespace
} // namespace orvane::focus_sound_renderer_test
