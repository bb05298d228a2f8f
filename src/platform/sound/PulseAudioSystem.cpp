#include "platform/sound/PulseAudioSystem.h"

#include "platform/foundation/Sha256.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sound/NullAudioSystem.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::sound {

struct PulseAudioSystem::Impl {
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    bool timedOut = false;
    // Set once before the server is followed; runs on the PulseAudio thread.
    std::function<void(std::string)> publishDevice;

    ~Impl() {
        if (mainloop) pa_threaded_mainloop_stop(mainloop);
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (mainloop) pa_threaded_mainloop_free(mainloop);
    }

    // The callbacks below run on the PulseAudio thread with its lock held.

    static void onContextState(pa_context* c, void* data) {
        auto* impl = static_cast<Impl*>(data);
        pa_context_state_t state = pa_context_get_state(c);
        if (!PA_CONTEXT_IS_GOOD(state) && impl->publishDevice) impl->publishDevice("");
        pa_threaded_mainloop_signal(impl->mainloop, 0);
    }

    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* impl = static_cast<Impl*>(data);
        impl->timedOut = true;
        pa_threaded_mainloop_signal(impl->mainloop, 0);
    }

    static void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
        auto* impl = static_cast<Impl*>(data);
        std::string sink = info && info->default_sink_name ? info->default_sink_name : "";
        if (impl->publishDevice) impl->publishDevice(sink.empty() ? "" : sha256Hex(sink));
    }

    static void onServerEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t, void* data) {
        auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // The default sink moves with server changes and with sinks coming and going; volume
        // changes of a sink do not matter.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_CHANGE) return;
        if (pa_operation* op = pa_context_get_server_info(c, onServerInfo, data)) pa_operation_unref(op);
    }

    void follow() {
        pa_context_set_subscribe_callback(context, onServerEvent, this);
        if (pa_operation* op = pa_context_subscribe(
                context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
                nullptr, nullptr))
            pa_operation_unref(op);
        if (pa_operation* op = pa_context_get_server_info(context, onServerInfo, this)) pa_operation_unref(op);
    }
};

namespace {

// One stream on the shared context. `render` is handed PulseAudio's own buffer, so the audio
// path neither allocates nor takes locks of ours.
class PulseAudioOutput final : public AudioOutput {
public:
    PulseAudioOutput(std::shared_ptr<PulseAudioSystem::Impl> system, AudioFormat format)
        : system_(std::move(system)), format_(format) {}
    ~PulseAudioOutput() override { stop(); }

    AudioFormat format() const override { return format_; }

    bool start(AudioSource& source) override {
        stop();
        pa_threaded_mainloop_lock(system_->mainloop);
        bool started = false;
        if (pa_context_get_state(system_->context) == PA_CONTEXT_READY) {
            pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format_.sampleRate),
                                static_cast<uint8_t>(format_.channels)};
            if (pa_sample_spec_valid(&spec)) stream_ = pa_stream_new(system_->context, "Kestrune sounds", &spec, nullptr);
            if (stream_) {
                source_ = &source;
                pa_stream_set_write_callback(stream_, onWrite, this);
                // About 50 ms in the server's buffer: a chime starts promptly without underruns.
                pa_buffer_attr attr;
                attr.maxlength = static_cast<uint32_t>(-1);
                attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(50000, &spec));
                attr.prebuf = static_cast<uint32_t>(-1);
                attr.minreq = static_cast<uint32_t>(-1);
                attr.fragsize = static_cast<uint32_t>(-1);
                started = pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                                     nullptr) == 0;
                if (!started) releaseStream();
            }
        }
        pa_threaded_mainloop_unlock(system_->mainloop);
        return started;
    }

    void stop() override {
        if (!stream_) return;
        pa_threaded_mainloop_lock(system_->mainloop);
        releaseStream();
        pa_threaded_mainloop_unlock(system_->mainloop);
    }

    bool isRunning() const override {
        if (!stream_) return false;
        pa_threaded_mainloop_lock(system_->mainloop);
        bool good = PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
        pa_threaded_mainloop_unlock(system_->mainloop);
        return good;
    }

private:
    // With the PulseAudio lock held.
    void releaseStream() {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        source_ = nullptr;
    }

    static void onWrite(pa_stream* stream, size_t bytes, void* data) {
        auto* self = static_cast<PulseAudioOutput*>(data);
        const size_t frameBytes = sizeof(float) * static_cast<size_t>(self->format_.channels);
        while (bytes >= frameBytes) {
            void* buffer = nullptr;
            size_t size = bytes;
            if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer || size < frameBytes) return;
            const size_t frames = size / frameBytes;
            self->source_->render(static_cast<float*>(buffer), frames);
            if (pa_stream_write(stream, buffer, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
            bytes -= std::min(bytes, frames * frameBytes);
        }
    }

    std::shared_ptr<PulseAudioSystem::Impl> system_;
    AudioFormat format_;
    pa_stream* stream_ = nullptr;
    AudioSource* source_ = nullptr;
};

} // namespace

std::unique_ptr<PulseAudioSystem> PulseAudioSystem::connect(RunLoop& loop) { return connect(loop, Options{}); }

std::unique_ptr<PulseAudioSystem> PulseAudioSystem::connect(RunLoop& loop, Options options) {
    auto impl = std::make_shared<Impl>();
    impl->mainloop = pa_threaded_mainloop_new();
    if (!impl->mainloop) return nullptr;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(impl->mainloop);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, options.applicationName.c_str());
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    impl->context = pa_context_new_with_proplist(api, options.applicationName.c_str(), properties);
    pa_proplist_free(properties);
    if (!impl->context) return nullptr;
    pa_context_set_state_callback(impl->context, Impl::onContextState, impl.get());
    if (pa_context_connect(impl->context, options.server.empty() ? nullptr : options.server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;

    pa_threaded_mainloop_lock(impl->mainloop);
    if (pa_threaded_mainloop_start(impl->mainloop) < 0) {
        pa_threaded_mainloop_unlock(impl->mainloop);
        return nullptr;
    }
    // A server that accepts the connection but never answers must not hang the program's start.
    struct timeval deadline;
    pa_gettimeofday(&deadline);
    double timeout = std::isfinite(options.connectTimeout) ? std::clamp(options.connectTimeout, 0.0, 60.0) : 5.0;
    pa_timeval_add(&deadline, static_cast<pa_usec_t>(timeout * 1e6));
    pa_time_event* timer = api->time_new(api, &deadline, Impl::onTimeout, impl.get());
    pa_context_state_t state;
    while ((state = pa_context_get_state(impl->context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state) &&
           !impl->timedOut)
        pa_threaded_mainloop_wait(impl->mainloop);
    api->time_free(timer);
    const bool ready = state == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(impl->mainloop);
    if (!ready) return nullptr;

    std::unique_ptr<PulseAudioSystem> system(new PulseAudioSystem(impl));
    std::weak_ptr<bool> alive = system->alive_;
    PulseAudioSystem* target = system.get();
    pa_threaded_mainloop_lock(impl->mainloop);
    impl->publishDevice = [&loop, alive, target](std::string id) {
        loop.post([alive, target, id = std::move(id)] {
            if (!alive.expired()) target->deviceID_.set(id);
        });
    };
    impl->follow();
    pa_threaded_mainloop_unlock(impl->mainloop);
    return system;
}

PulseAudioSystem::PulseAudioSystem(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

PulseAudioSystem::~PulseAudioSystem() {
    alive_.reset();
    // Streams still held elsewhere keep the connection; it stops telling us about devices.
    pa_threaded_mainloop_lock(impl_->mainloop);
    impl_->publishDevice = nullptr;
    pa_threaded_mainloop_unlock(impl_->mainloop);
}

std::unique_ptr<AudioOutput> PulseAudioSystem::makeOutput(AudioFormat format) {
    return std::make_unique<PulseAudioOutput>(impl_, format);
}

std::unique_ptr<AudioSystem> connectAudioSystem(RunLoop& loop) {
    if (auto pulse = PulseAudioSystem::connect(loop)) return pulse;
    return std::make_unique<NullAudioSystem>();
}

} // namespace orvane::platform::sound
