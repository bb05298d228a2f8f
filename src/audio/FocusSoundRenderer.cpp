/*
 * Turns playback commands into stereo noise samples. Writers change a mailbox under a spin lock; a
 * render call tries to copy it, uses the revision counters to decide whether its own countdowns
 * restart, and then retargets the colour mix. The request is cut into chunks, and the gain curve
 * of a chunk comes first, so a silent one can skip the voices; otherwise the voices add into
 * double buffers, which are multiplied by that curve. The mix advances only after the voices have
 * read its starting weights.
 */
#include "audio/FocusSoundRenderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace orvane {

namespace {

constexpr double crossFadeSeconds = 0.3;
constexpr double duckSeconds = 0.65;
constexpr double duckFactor = 0.501187;   // -6 dB
constexpr double pausedFactor = 0.2;
constexpr double silentPeak = 1e-8;
constexpr std::uint64_t voiceSeedStep = 0x9E3779B97F4A7C15ull;

} // namespace

// MARK: Controls and mix

void FocusSoundRenderer::Controls::apply(const FocusSoundPlayback& playback) {
    // A NaN passes through std::clamp unchanged and would then stay in the smoothed gain for good,
    // so a level that is not finite counts as 0.
    level = std::isfinite(playback.level) ? std::clamp(playback.level, 0.0, 1.0) : 0;
    remainingSeconds = playback.remainingSeconds >= 0 ? playback.remainingSeconds : 0;   // NaN too
    paused = playback.isPaused;
    stopping = false;
    noiseKind = playback.noiseKind;
    isPreview = playback.isPreview;
    revision += 1;
}

double FocusSoundRenderer::NoiseMix::weight(FocusSoundKind kind) const {
    switch (kind) {
    case FocusSoundKind::forest: return forest;
    case FocusSoundKind::white: return white;
    case FocusSoundKind::pink: return pink;
    case FocusSoundKind::brown: return brown;
    }
    return 0;
}

double FocusSoundRenderer::NoiseMix::step(FocusSoundKind kind) const {
    switch (kind) {
    case FocusSoundKind::forest: return forestStep;
    case FocusSoundKind::white: return whiteStep;
    case FocusSoundKind::pink: return pinkStep;
    case FocusSoundKind::brown: return brownStep;
    }
    return 0;
}

// Each step is the distance to the new weight divided by `length`, so a fade interrupted midway
// goes on without a jump. With forest and white at 0.5 and pink the new target over 100 frames,
// the steps are -0.005, -0.005 and 0.01, and the weights still add up to 1.
void FocusSoundRenderer::NoiseMix::setTarget(FocusSoundKind kind, std::int64_t length) {
    if (kind == target) return;
    target = kind;
    remainingFrames = length;
    const auto frames = static_cast<double>(length);
    auto stepTo = [&](FocusSoundKind k, double current) { return ((k == kind ? 1.0 : 0.0) - current) / frames; };
    forestStep = stepTo(FocusSoundKind::forest, forest);
    whiteStep = stepTo(FocusSoundKind::white, white);
    pinkStep = stepTo(FocusSoundKind::pink, pink);
    brownStep = stepTo(FocusSoundKind::brown, brown);
}

void FocusSoundRenderer::NoiseMix::advance(std::int64_t frames) {
    if (remainingFrames == 0) return;
    if (frames < remainingFrames) {
        remainingFrames -= frames;
        const auto n = static_cast<double>(frames);
        forest += n * forestStep;
        white += n * whiteStep;
        pink += n * pinkStep;
        brown += n * brownStep;
        return;
    }
    // The end sets the weights outright, because the repeated additions leave rounding errors that
    // would keep an old kind faintly alive.
    remainingFrames = 0;
    forest = target == FocusSoundKind::forest ? 1 : 0;
    white = target == FocusSoundKind::white ? 1 : 0;
    pink = target == FocusSoundKind::pink ? 1 : 0;
    brown = target == FocusSoundKind::brown ? 1 : 0;
}

// MARK: Renderer

FocusSoundRenderer::FocusSoundRenderer(std::uint64_t seed, int voiceCount, double sampleRate, double cutoff)
    : sampleRate_(sampleRate), voiceCount_(std::max(voiceCount, 1)) {
    if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        throw std::invalid_argument("the noise needs a positive, finite sample rate");
    const auto voiceTotal = static_cast<std::size_t>(voiceCount_) * 2;
    // Gets its full size before the voices are handed pointers into it; resizing it later could
    // move the rows away from them.
    pinkRows_.assign(voiceTotal * FocusNoiseVoice::pinkRowCount, 0.0);
    voices_.reserve(voiceTotal);
    for (std::size_t i = 0; i < voiceTotal; ++i)
        voices_.emplace_back(seed + (i + 1) * voiceSeedStep, pinkRows_.data() + i * FocusNoiseVoice::pinkRowCount,
                             sampleRate);
    gains_.assign(chunkFrames, 0.0);
    leftMix_.assign(chunkFrames, 0.0);
    rightMix_.assign(chunkFrames, 0.0);
    // Whole frames, kept in range for absurd rates.
    fadeFrames_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(sampleRate * crossFadeSeconds, 1e12)));
    lowPassCoefficient_ = FocusNoiseVoice::smoothingCoefficient(cutoff, sampleRate);
    highPassCoefficient_ = FocusNoiseVoice::smoothingCoefficient(90, sampleRate);
    // Independent noises add up by power, so the sum grows with the square root of the voice
    // count: four voices get 0.3 / 2 = 0.15 each.
    normalization_ = 0.3 / std::sqrt(static_cast<double>(voiceCount_));
}

void FocusSoundRenderer::takeLock() const {
    // The render thread holds the lock only to copy the controls out, so this wait is brief.
    while (lock_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

template <class Change> void FocusSoundRenderer::write(Change change) {
    takeLock();
    change(mailbox_);
    lock_.clear(std::memory_order_release);
}

void FocusSoundRenderer::apply(const FocusSoundPlayback& playback) {
    write([&](Controls& c) { c.apply(playback); });
}

void FocusSoundRenderer::beginStopping() {
    write([](Controls& c) {
        c.stopping = true;
        c.revision += 1;
    });
}

void FocusSoundRenderer::raiseDuckRevision() {
    write([](Controls& c) { c.duckRevision += 1; });
}

FocusSoundRenderer::Controls FocusSoundRenderer::controls() const {
    takeLock();
    Controls copy = mailbox_;
    lock_.clear(std::memory_order_release);
    return copy;
}

void FocusSoundRenderer::render(std::size_t frameCount, float* left, float* right) noexcept {
    if (!lock_.test_and_set(std::memory_order_acquire)) {
        Controls copy = mailbox_;
        lock_.clear(std::memory_order_release);
        // The countdown restarts only on a new revision. The mailbox keeps the time as it was when
        // the command came, so copying it on every call would undo what has already run down.
        if (copy.revision != controls_.revision) remaining_ = copy.remainingSeconds;
        if (copy.duckRevision != controls_.duckRevision) duckRemaining_ = duckSeconds;
        controls_ = copy;
    }
    mix_.setTarget(controls_.noiseKind, fadeFrames_);

    std::size_t done = 0;
    while (done < frameCount) {
        std::size_t n = std::min(chunkFrames, frameCount - done);
        // No chunk crosses the end of a cross-fade: its weights are exact from there on.
        if (mix_.remainingFrames > 0) n = std::min(n, static_cast<std::size_t>(mix_.remainingFrames));
        renderChunk(static_cast<int>(n), left + done, right + done);
        done += n;
    }
}

double FocusSoundRenderer::computeGains(int n) {
    const double dt = 1 / sampleRate_;
    // One-pole smoothing: after 0.05 s, or 0.035 s when stopping, about 37% of the distance to the
    // aim is left. This spreads sudden changes of level, pause or stop over many samples instead
    // of letting them click.
    const double c = std::exp(-dt / (controls_.stopping ? 0.035 : 0.05));
    const double target = controls_.stopping ? 0 : controls_.level * (controls_.paused ? pausedFactor : 1);
    const double fadeOut = controls_.isPreview ? 0.4 : 30;
    const double fadeIn = controls_.isPreview ? 0.5 : 20;
    double peak = 0;
    for (int i = 0; i < n; ++i) {
        // A pause freezes both clocks, so the fade-in and the fade-out resume where they were.
        if (!controls_.paused) {
            remaining_ -= dt;
            age_ += dt;
        }
        double fadeOutFactor;
        if (remaining_ < 0) {
            remaining_ = 0;
            fadeOutFactor = 0;
        } else {
            fadeOutFactor = std::min(remaining_ / fadeOut, 1.0);
        }
        const double fadeInFactor = std::min(age_ / fadeIn, 1.0);
        // The factors multiply, so fades may overlap: in a session at level 0.8, 10 s old with 15
        // s left, the aim is 0.8 * 0.5 * 0.5 = 0.2.
        double aim = target * fadeInFactor * fadeOutFactor;
        // The dip lowers the aim and not the gain itself, so the smoothing rounds off both its
        // edges.
        if (duckRemaining_ > 0) aim *= duckFactor;
        gain_ += (1 - c) * (aim - gain_);
        gains_[i] = normalization_ * gain_;
        peak = std::max(peak, gains_[i]);
        duckRemaining_ = std::max(0.0, duckRemaining_ - dt);
    }
    return peak;
}

void FocusSoundRenderer::renderChunk(int n, float* left, float* right) {
    // The gains are computed even for silence, which keeps the session and duck countdowns
    // running.
    if (computeGains(n) < silentPeak) {
        // Silence runs no voice: the voices keep their state, and the next audible chunk goes on
        // with the same sequence.
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        mix_.advance(n);
        return;
    }
    std::fill(leftMix_.begin(), leftMix_.begin() + n, 0.0);
    std::fill(rightMix_.begin(), rightMix_.begin() + n, 0.0);
    const bool fading = mix_.remainingFrames > 0;
    for (int k = 0; k < voiceCount_; ++k) {
        for (int channel = 0; channel < 2; ++channel) {
            FocusNoiseVoice& voice = voices_[static_cast<std::size_t>(2 * k + channel)];
            double* into = channel == 0 ? leftMix_.data() : rightMix_.data();
            if (!fading) {
                voice.add(mix_.target, into, n, 1, 0, lowPassCoefficient_, highPassCoefficient_);
                continue;
            }
            // Each kind renders the whole chunk in turn, in this order, drawing from the voice's
            // one generator as it goes; a kind that is silent throughout draws nothing.
            for (FocusSoundKind kind : allFocusSoundKinds) {
                const double w = mix_.weight(kind), s = mix_.step(kind);
                // A rising kind starts at weight 0 and is let in by its positive step. A falling
                // one is left out once a single step would use up its weight, as with w = 0.01 and
                // s = -0.01, and a kind outside the fade has both at 0.
                if (s > 0 || w + s > 0) voice.add(kind, into, n, w, s, lowPassCoefficient_, highPassCoefficient_);
            }
        }
    }
    mix_.advance(n);
    for (int i = 0; i < n; ++i) {
        left[i] = static_cast<float>(leftMix_[static_cast<std::size_t>(i)] * gains_[static_cast<std::size_t>(i)]);
        right[i] = static_cast<float>(gains_[static_cast<std::size_t>(i)] * rightMix_[static_cast<std::size_t>(i)]);
    }
}

} // namespace orvane
