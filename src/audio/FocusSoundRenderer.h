#pragma once

// The program's own focus noise, computed sample by sample on the audio thread: stereo filtered
// noise in four colours from the forest's texture, a short cross-fade when the colour changes, and
// a gain envelope (the user's level, quieter while paused, a slow fade-in, a long fade-out before
// the end, a quick glide to silence on stop, a dip under chimes).
//
// The main thread steers it only through a small mailbox of controls behind a try-lock: the main
// thread takes the lock just to copy the controls in, the render thread tries it once per call and
// never waits, keeping its previous controls when the lock is busy. Everything the render path
// touches is allocated here, before the first render call.

#include "audio/FocusNoiseVoice.h"
#include "audio/FocusSoundPlayback.h"
#include "model/sound/FocusSoundKind.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane {

class FocusSoundRenderer {
public:
    // The largest chunk rendered at once: the size of the chunk buffers.
    static constexpr std::size_t chunkFrames = 512;

    struct Controls {
        double level = 0;             // 0…1
        double remainingSeconds = 0;  // 0 or more
        bool paused = false;
        bool stopping = false;
        FocusSoundKind noiseKind = FocusSoundKind::forest;
        bool isPreview = false;
        // Both only grow (wrapping): a new remaining time, a new duck, even with equal values.
        std::uint64_t revision = 0;
        std::uint64_t duckRevision = 0;

        bool operator==(const Controls&) const = default;
        // Takes over a playback command; clears `stopping` and raises `revision`.
        void apply(const FocusSoundPlayback& playback);
    };

    // The cross-fade between kinds.
    struct NoiseMix {
        FocusSoundKind target = FocusSoundKind::forest;
        std::int64_t remainingFrames = 0;   // 0 when no cross-fade runs
        double forest = 1, white = 0, pink = 0, brown = 0;
        double forestStep = 0, whiteStep = 0, pinkStep = 0, brownStep = 0;

        bool operator==(const NoiseMix&) const = default;
        // A new target starts a full fade of `length` frames from the current weights; the
        // current target changes nothing, so a running fade goes on.
        void setTarget(FocusSoundKind kind, std::int64_t length);
        void advance(std::int64_t frames);
        double weight(FocusSoundKind kind) const;
        double step(FocusSoundKind kind) const;
    };

    // `sampleRate` must be positive and finite (std::invalid_argument otherwise); a voice count
    // below 1 gives one voice per channel.
    FocusSoundRenderer(std::uint64_t seed, int voiceCount, double sampleRate, double cutoff);
    FocusSoundRenderer(const FocusSoundRenderer&) = delete;
    FocusSoundRenderer& operator=(const FocusSoundRenderer&) = delete;

    // Main thread: the three writes into the mailbox.
    void apply(const FocusSoundPlayback& playback);
    // A graceful stop: the gain glides to silence.
    void beginStopping();
    // One dip of 6 dB for 0.65 s; a second one within that time starts the 0.65 s again.
    void raiseDuckRevision();
    // A copy of the mailbox.
    Controls controls() const;

    // Holds the mailbox as a write does, for as long as it lives; render calls meanwhile keep
    // their previous controls.
    class MailboxLock {
    public:
        explicit MailboxLock(const FocusSoundRenderer& renderer) : renderer_(renderer) { renderer_.takeLock(); }
        ~MailboxLock() { renderer_.lock_.clear(std::memory_order_release); }
        MailboxLock(const MailboxLock&) = delete;
        MailboxLock& operator=(const MailboxLock&) = delete;

    private:
        const FocusSoundRenderer& renderer_;
    };

    // Audio thread: fills `frameCount` samples of each channel. Allocates nothing, waits for
    // nothing, never throws.
    void render(std::size_t frameCount, float* left, float* right) noexcept;

    // The render side's state, for the thread that renders.
    const Controls& renderControls() const { return controls_; }
    const NoiseMix& mix() const { return mix_; }
    const std::vector<FocusNoiseVoice>& voices() const { return voices_; }
    double gain() const { return gain_; }
    double age() const { return age_; }
    double remaining() const { return remaining_; }
    double duckRemaining() const { return duckRemaining_; }

    double sampleRate() const { return sampleRate_; }
    int voiceCount() const { return voiceCount_; }
    double normalization() const { return normalization_; }

private:
    void takeLock() const;
    template <class Change> void write(Change change);
    void renderChunk(int n, float* left, float* right);
    // Fills `gains_` for n frames and gives their peak.
    double computeGains(int n);

    mutable std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
    Controls mailbox_;

    Controls controls_;
    double sampleRate_;
    int voiceCount_;
    std::vector<FocusNoiseVoice> voices_;
    std::vector<double> pinkRows_;
    std::vector<double> gains_;
    std::vector<double> leftMix_;
    std::vector<double> rightMix_;
    NoiseMix mix_;
    std::int64_t fadeFrames_;
    double age_ = 0;
    double remaining_ = 0;
    double gain_ = 0;
    double duckRemaining_ = 0;
    double lowPassCoefficient_;
    double highPassCoefficient_;
    double normalization_;
};

} // namespace orvane
