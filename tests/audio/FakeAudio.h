#pragma once

// A sound system for tests: streams that start (or are refused) as told, that tests pull from as
// the audio thread would, and a default device that tests switch.

#include "platform/sound/AudioSystem.h"

#include <memory>
#include <vector>

namespace orvane::testing {

// A stream as the test sees it; it outlives the handle the engine holds (below), so a test can
// still read what happened to a stream the engine has let go.
class FakeAudioOutput final : public platform::sound::AudioOutput {
public:
    FakeAudioOutput(platform::sound::AudioFormat format, platform::sound::AudioRole role, bool canStart)
        : format_(format), role_(role), canStart_(canStart) {}

    platform::sound::AudioFormat format() const override { return format_; }
    bool start(platform::sound::AudioSource& source) override {
        ++startCount;
        if (!canStart_) return false;
        source_ = &source;
        return true;
    }
    void stop() override {
        if (source_) ++stopCount;
        source_ = nullptr;
    }
    bool isRunning() const override { return source_ != nullptr && !failed_; }

    // `frames` interleaved frames from the running source; silence when stopped.
    std::vector<float> pull(std::size_t frames) {
        std::vector<float> samples(frames * static_cast<std::size_t>(std::max(format_.channels, 0)), 0.0f);
        if (source_) source_->render(samples.data(), frames);
        return samples;
    }
    // The server moved the stream or it failed: reported as the layer does, on the main loop.
    void reconfigure(bool fail) {
        failed_ = fail;
        if (handle && handle->onConfigurationChange) handle->onConfigurationChange();
    }
    // The engine's handle while it holds one.
    platform::sound::AudioOutput* handle = nullptr;

    platform::sound::AudioRole role() const { return role_; }
    int startCount = 0;
    int stopCount = 0;

private:
    platform::sound::AudioFormat format_;
    platform::sound::AudioRole role_;
    bool canStart_;
    platform::sound::AudioSource* source_ = nullptr;
    bool failed_ = false;
};

// What the engine holds: forwards to a stream that the fake system keeps.
class FakeAudioOutputHandle final : public platform::sound::AudioOutput {
public:
    explicit FakeAudioOutputHandle(FakeAudioOutput& output) : output_(output) { output_.handle = this; }
    ~FakeAudioOutputHandle() override {
        output_.stop();
        output_.handle = nullptr;
    }
    platform::sound::AudioFormat format() const override { return output_.format(); }
    bool start(platform::sound::AudioSource& source) override { return output_.start(source); }
    void stop() override { output_.stop(); }
    bool isRunning() const override { return output_.isRunning(); }

private:
    FakeAudioOutput& output_;
};

class FakeAudioSystem final : public platform::sound::AudioSystem {
public:
    // What the next outputs are given.
    platform::sound::AudioFormat format{48000, 2};
    bool canStart = true;
    // Every stream made, oldest first.
    std::vector<FakeAudioOutput*> outputs;

    std::unique_ptr<platform::sound::AudioOutput> makeOutput(platform::sound::AudioFormat,
                                                             platform::sound::AudioRole role) override {
        streams_.push_back(std::make_unique<FakeAudioOutput>(format, role, canStart));
        outputs.push_back(streams_.back().get());
        return std::make_unique<FakeAudioOutputHandle>(*streams_.back());
    }
    const platform::Published<std::string>& outputDeviceID() const override { return id_; }
    const platform::Published<std::string>& outputDeviceName() const override { return name_; }

    // As the sound system publishes it: the name first, then the id.
    void setDevice(const std::string& id, const std::string& name) {
        name_.set(name);
        id_.set(id);
    }

private:
    std::vector<std::unique_ptr<FakeAudioOutput>> streams_;
    platform::Published<std::string> id_;
    platform::Published<std::string> name_;
};

} // namespace orvane::testing
