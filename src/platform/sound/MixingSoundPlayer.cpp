/*
 * Decodes sounds into memory, gives each name a fixed slot, and mixes the playing ones into a
 * single stream. Load, play and stop run on the main thread; play and stop send commands through
 * the mailbox, and the mixer applies them at the start of its next render. Commands carry bare
 * sample pointers, so the maps on the main thread keep the buffers alive. Counters of sent and
 * applied commands tell a repeating check when the stream can stop, which is also when replaced
 * buffers are released.
 */
#include "platform/sound/MixingSoundPlayer.h"

#include "platform/foundation/SystemLog.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sound/SoundFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <vector>

namespace orvane::platform::sound {

namespace {

constexpr std::size_t maxSounds = 32;
constexpr std::size_t mailboxSize = 64;  // a power of two
constexpr char systemPrefix[] = "system:";

struct Command {
    enum class Op : std::uint8_t { play, stop };
    Op op = Op::play;
    std::uint32_t slot = 0;
    const float* samples = nullptr;
    std::size_t frames = 0;
};

// One writer (the main thread), one reader (the audio thread), no locks.
class Mailbox {
public:
    bool push(const Command& command) {
        const auto tail = tail_.load(std::memory_order_relaxed);
        // The counters run on without wrapping to the array size, so their difference is the fill
        // level: tail 70 and head 6 means 64 waiting, which is full, and the next write would land
        // on unread slot 6.
        if (tail - head_.load(std::memory_order_acquire) == mailboxSize) return false;
        slots_[tail % mailboxSize] = command;
        // Release, paired with the acquire in pop, makes the slot's contents visible before the
        // new tail.
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool pop(Command& command) {
        const auto head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        command = slots_[head % mailboxSize];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<Command, mailboxSize> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// The audio-thread side: one voice per sound, so a sound that is played again restarts.
class Mixer final : public AudioSource {
public:
    explicit Mixer(int channels) : channels_(static_cast<std::size_t>(std::max(channels, 1))) {}

    bool send(const Command& command) {
        if (!mailbox_.push(command)) return false;
        // Only accepted commands count; counting a refused one would leave applied short of sent,
        // and the stream would never look idle.
        sent_.fetch_add(1, std::memory_order_relaxed);
        return true;
    }

    // Main thread: everything sent has been heard and nothing is left to play.
    bool isIdle() const {
        // Read applied first: its acquire makes the playing count at least as recent as those
        // commands. A play not yet rendered has sent 1 and applied 0, so it is not idle.
        const auto applied = applied_.load(std::memory_order_acquire);
        return applied == sent_.load(std::memory_order_relaxed) && playing_.load(std::memory_order_relaxed) == 0;
    }

    void render(float* out, std::size_t frames) noexcept override {
        std::uint64_t heard = 0;
        Command command;
        while (mailbox_.pop(command)) {
            ++heard;
            // Skipped but already counted as heard, so the totals still match.
            if (command.slot >= maxSounds) continue;
            Voice& voice = voices_[command.slot];
            if (command.op == Command::Op::play) voice = Voice{command.samples, command.frames, 0};
            else voice = Voice{};
        }
        std::fill(out, out + frames * channels_, 0.0f);
        std::uint32_t playing = 0;
        for (Voice& voice : voices_) {
            // A finished voice keeps its pointer but is not read again, so its buffer may be freed
            // once the mixer is idle.
            if (!voice.samples || voice.position >= voice.frames) continue;
            // With blocks of 512 frames, a sound of 1200 adds 512, 512 and then 176, and the last
            // block no longer counts it as playing.
            const std::size_t n = std::min(frames, voice.frames - voice.position);
            const float* in = voice.samples + voice.position * channels_;
            for (std::size_t i = 0; i < n * channels_; ++i) out[i] += in[i];
            voice.position += n;
            if (voice.position < voice.frames) ++playing;
        }
        // Overlapping sounds add up: 0.8 and 0.7 give 1.5, which is cut to 1.
        for (std::size_t i = 0; i < frames * channels_; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
        playing_.store(playing, std::memory_order_relaxed);
        // After `playing_`: whoever sees these commands applied also sees what they started.
        applied_.fetch_add(heard, std::memory_order_release);
    }

private:
    struct Voice {
        const float* samples = nullptr;
        std::size_t frames = 0;
        std::size_t position = 0;
    };
    std::size_t channels_;
    Mailbox mailbox_;
    std::array<Voice, maxSounds> voices_{};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> applied_{0};
    std::atomic<std::uint32_t> playing_{0};
};

} // namespace

struct MixingSoundPlayer::Impl {
    RunLoop& loop;
    std::unique_ptr<AudioOutput> output;
    Options options;
    Mixer mixer;

    struct Sound {
        std::uint32_t slot;
        std::shared_ptr<const std::vector<float>> samples;
    };
    std::map<std::string, Sound> sounds;
    // Buffers replaced by a later load: the audio thread may still read them, so they stay until
    // the stream has stopped.
    std::vector<std::shared_ptr<const std::vector<float>>> retired;
    Timer idleCheck;

    // The mixer reads the format through the member, which is declared before it and so already
    // holds the output.
    Impl(RunLoop& l, std::unique_ptr<AudioOutput> o, Options opts)
        : loop(l), output(std::move(o)), options(std::move(opts)), mixer(output->format().channels) {}

    // Stops the stream while the mixer and buffers still exist; they are destroyed before the
    // output is.
    ~Impl() { output->stop(); }

    bool load(const std::string& name, const std::filesystem::path& file) {
        // Decoded before anything changes, so a failed reload keeps the earlier sound.
        auto samples = decodeSoundFile(file, output->format());
        if (!samples) return false;
        auto it = sounds.find(name);
        if (it == sounds.end()) {
            // System sounds share this limit; reloading a known name does not count against it.
            if (sounds.size() >= maxSounds) {
                SystemLog::shared().log(LogLevel::error, "Kestrune", "sound", "too many sounds; not loading " + name);
                return false;
            }
            // Entries are never erased, so the size before insertion is the next free slot, 0 to
            // 31.
            it = sounds.emplace(name, Sound{static_cast<std::uint32_t>(sounds.size()), nullptr}).first;
        } else {
            retired.push_back(it->second.samples);
        }
        it->second.samples = std::make_shared<const std::vector<float>>(std::move(*samples));
        return true;
    }

    bool play(const std::string& name) {
        auto it = sounds.find(name);
        if (it == sounds.end()) return false;
        if (!ensureRunning()) return true;  // no output: silence, and the program goes on
        const auto& samples = *it->second.samples;
        // Samples are counted per channel but voices in frames: 96000 stereo samples are 48000
        // frames. The minimum of 1 matches the mixer's.
        const auto channels = static_cast<std::size_t>(std::max(output->format().channels, 1));
        mixer.send({Command::Op::play, it->second.slot, samples.data(), samples.size() / channels});
        return true;
    }

    void stop(const std::string& name) {
        auto it = sounds.find(name);
        // Without a running stream nothing empties the mailbox, so a stop would only wait there.
        if (it == sounds.end() || !output->isRunning()) return;
        mixer.send({Command::Op::stop, it->second.slot, nullptr, 0});
    }

    bool ensureRunning() {
        if (output->isRunning()) return true;
        if (!output->start(mixer)) return false;
        idleCheck = loop.repeating(options.idleCheckInterval, [this] {
            if (!mixer.isIdle()) return;
            // A stream left open keeps the sound server busy; the next play opens a new one.
            output->stop();
            // Only after the stop, when the audio thread no longer calls the mixer.
            retired.clear();
            idleCheck.cancel();
        }, options.idleCheckInterval / 4);
        return true;
    }
};

MixingSoundPlayer::MixingSoundPlayer(RunLoop& loop, std::unique_ptr<AudioOutput> output)
    : MixingSoundPlayer(loop, std::move(output), Options{}) {}

MixingSoundPlayer::MixingSoundPlayer(RunLoop& loop, std::unique_ptr<AudioOutput> output, Options options)
    : impl_(std::make_unique<Impl>(loop, std::move(output), std::move(options))) {}

MixingSoundPlayer::~MixingSoundPlayer() = default;

bool MixingSoundPlayer::load(const std::string& name, const std::filesystem::path& file) {
    return impl_->load(name, file);
}

bool MixingSoundPlayer::isLoaded(const std::string& name) const { return impl_->sounds.count(name) > 0; }

bool MixingSoundPlayer::play(const std::string& name) { return impl_->play(name); }

bool MixingSoundPlayer::playSystemSound(const std::string& name) {
    // The prefix keeps a system sound apart from a loaded one of the same name: "Ping" is stored
    // as "system:Ping". It is decoded on first use and then reused.
    const std::string key = systemPrefix + name;
    if (!impl_->sounds.count(key)) {
        auto file = systemSoundFile(name, impl_->options.systemSoundFolder);
        if (!file || !impl_->load(key, *file)) return false;
    }
    return impl_->play(key);
}

void MixingSoundPlayer::stop(const std::string& name) { impl_->stop(name); }

AudioOutput& MixingSoundPlayer::output() { return *impl_->output; }

} // namespace orvane::platform::sound
