#include "platform/sound/PulseAudioSystem.h"

#include "platform/foundation/Sha256.h"
#include "platform/runloop/RunLoop.h"
#include "platform/sound/NullAudioSystem.h"
#include "platform/sound/SoundServerWatch.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane::platform::sound {

struct PulseAudioSystem::Impl {
    pa_threaded_mainloop* mainloop = nullptr;
    // The connection of the moment: replaced after the server went away or could not be reached,
    // on the PulseAudio thread. Read only with the PulseAudio lock held.
    pa_context* context = nullptr;
    std::string server;
    std::string applicationName;
    // Where the server listens, when that is a socket of this machine: watched while the server
    // is away, and tried again only once a socket came. Null for a server elsewhere, which is
    // tried again and again.
    std::unique_ptr<SoundServerWatch> watch;
    pa_io_event* watchEvent = nullptr;
    // Attempts still to make after a socket came, for a server that has bound its socket but
    // does not take connections yet.
    int attemptsAfterArrival = 0;
    // Until the next attempt after a failed one; doubled after each failure up to the longest,
    // back to the first once the server accepts us.
    double retryDelay = firstRetryDelay;
    // The next attempt, or (watching without inotify) the next look at the sockets.
    pa_time_event* retry = nullptr;
    void (Impl::*afterRetry)() = nullptr;
    // Attempts so far that ended, in success or failure: `connect` waits for the first.
    int attemptsEnded = 0;
    bool timedOut = false;
    // Set once before the server is followed; runs on the PulseAudio thread with the default
    // sink's name (empty: none) and description.
    std::function<void(std::string, std::string)> publishDevice;

    static constexpr double firstRetryDelay = 0.25;
    static constexpr double longestRetryDelay = 5;
    static constexpr int arrivalAttempts = 4;
    // How often the sockets are looked at where no inotify instance can be had.
    static constexpr double lookInterval = 5;

    ~Impl() {
        if (mainloop) pa_threaded_mainloop_stop(mainloop);
        dropContext();
        stopWatching();
        if (mainloop) pa_threaded_mainloop_free(mainloop);
    }

    bool isReady() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    // The callbacks and the functions below run on the PulseAudio thread with its lock held, or
    // before that thread runs.

    void dropContext() {
        if (!context) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        // Streams made on it hold it until they are released.
        pa_context_unref(context);
        context = nullptr;
    }

    // A new connection to the server: a context that has failed cannot connect again. A server
    // that is not there yet, or that went away, is tried again later (`onContextState`).
    void attempt() {
        dropContext();
        if (watch) watch->mark();
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName.c_str());
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
        context = pa_context_new_with_proplist(api, applicationName.c_str(), properties);
        pa_proplist_free(properties);
        if (!context) {
            attemptEnded(false);
            return;
        }
        pa_context_set_state_callback(context, onContextState, this);
        if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            attemptEnded(false);
    }

    void attemptEnded(bool connected) {
        ++attemptsEnded;
        if (connected) {
            retryDelay = firstRetryDelay;
            attemptsAfterArrival = 0;
            stopWatching();
        } else if (!retry) {
            if (!watch || attemptsAfterArrival > 0) {
                if (watch) --attemptsAfterArrival;
                retryIn(retryDelay, &Impl::attempt);
                retryDelay = std::min(retryDelay * 2, longestRetryDelay);
            } else {
                awaitServer();
            }
        }
        pa_threaded_mainloop_signal(mainloop, 0);
    }

    // `retry`, running `then` `seconds` from now.
    void retryIn(double seconds, void (Impl::*then)()) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
        struct timeval when;
        pa_gettimeofday(&when);
        pa_timeval_add(&when, static_cast<pa_usec_t>(seconds * 1e6));
        afterRetry = then;
        retry = api->time_new(api, &when, onRetry, this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* data) {
        auto* impl = static_cast<Impl*>(data);
        api->time_free(event);
        impl->retry = nullptr;
        (impl->*impl->afterRetry)();
    }

    // Nothing is asked of the server until one of its sockets comes: a socket that came while
    // the last attempt failed is tried at once.
    void awaitServer() {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(mainloop);
        if (!watchEvent) {
            watch->start();
            if (watch->descriptor() >= 0)
                watchEvent = api->io_new(api, watch->descriptor(), PA_IO_EVENT_INPUT, onFolderChange, this);
        }
        lookAtSockets();
    }

    void lookAtSockets() {
        if (watch->look()) {
            serverCame();
            return;
        }
        // Where no inotify instance can be had (or no more watches), a look every few seconds.
        if (watch->descriptor() < 0) {
            dropWatchEvent();
            retryIn(lookInterval, &Impl::lookAtSockets);
        }
    }

    void serverCame() {
        retryDelay = firstRetryDelay;
        attemptsAfterArrival = arrivalAttempts;
        attempt();
    }

    static void onFolderChange(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* data) {
        auto* impl = static_cast<Impl*>(data);
        // While connecting, or about to try again, the news waits: that attempt's end looks.
        if (impl->retry || (impl->context && PA_CONTEXT_IS_GOOD(pa_context_get_state(impl->context)))) {
            impl->watch->takeEvents();
            if (impl->watch->descriptor() < 0) impl->dropWatchEvent();
            return;
        }
        impl->lookAtSockets();
    }

    void dropWatchEvent() {
        if (!watchEvent) return;
        pa_threaded_mainloop_get_api(mainloop)->io_free(watchEvent);
        watchEvent = nullptr;
    }

    void stopWatching() {
        dropWatchEvent();
        if (watch) watch->stop();
    }

    static void onContextState(pa_context* c, void* data) {
        auto* impl = static_cast<Impl*>(data);
        pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY) {
            impl->follow();
            impl->attemptEnded(true);
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            // The server went away (or never answered): no device until it is back. Its streams
            // have failed with it and say so themselves.
            if (impl->publishDevice) impl->publishDevice("", "");
            impl->attemptEnded(false);
        }
    }

    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* impl = static_cast<Impl*>(data);
        impl->timedOut = true;
        pa_threaded_mainloop_signal(impl->mainloop, 0);
    }

    // The sink whose description is asked for.
    struct SinkQuery {
        Impl* impl;
        std::string name;
        bool answered = false;
    };

    static void onServerInfo(pa_context* c, const pa_server_info* info, void* data) {
        auto* impl = static_cast<Impl*>(data);
        std::string sink = info && info->default_sink_name ? info->default_sink_name : "";
        if (sink.empty()) {
            if (impl->publishDevice) impl->publishDevice("", "");
            return;
        }
        auto* query = new SinkQuery{impl, sink};
        if (pa_operation* op = pa_context_get_sink_info_by_name(c, sink.c_str(), onSinkInfo, query)) {
            pa_operation_unref(op);
        } else {
            if (impl->publishDevice) impl->publishDevice(sink, "");
            delete query;
        }
    }

    // Called once per matching sink, then once more at the end (or on an error).
    static void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* query = static_cast<SinkQuery*>(data);
        if (!eol && info && !query->answered) {
            query->answered = true;
            if (query->impl->publishDevice)
                query->impl->publishDevice(query->name, info->description ? info->description : "");
            return;
        }
        if (eol) {
            // A sink gone before it could be described keeps its id.
            if (!query->answered && query->impl->publishDevice) query->impl->publishDevice(query->name, "");
            delete query;
        }
    }

    static void onServerEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t, void* data) {
        auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // The default sink moves with server changes and with sinks coming and going; volume
        // changes of a sink do not matter.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_CHANGE) return;
        if (pa_operation* op = pa_context_get_server_info(c, onServerInfo, data)) pa_operation_unref(op);
    }

    // The default sink of the server just connected, now and as it changes.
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

// How long `start` waits for the server to accept a stream.
constexpr double streamReadyTimeout = 2;

// One stream on the shared context. `render` is handed PulseAudio's own buffer, so the audio
// path neither allocates nor takes locks of ours.
class PulseAudioOutput final : public AudioOutput {
public:
    PulseAudioOutput(std::shared_ptr<PulseAudioSystem::Impl> system, RunLoop& loop, AudioFormat format, AudioRole role)
        : system_(std::move(system)), loop_(loop), format_(format), role_(role) {}
    ~PulseAudioOutput() override { stop(); }

    AudioFormat format() const override { return format_; }

    bool start(AudioSource& source) override {
        stop();
        pa_threaded_mainloop_lock(system_->mainloop);
        bool started = false;
        if (system_->isReady()) {
            pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(std::max(format_.sampleRate, 0)),
                                static_cast<uint8_t>(std::clamp(format_.channels, 0, 255))};
            if (pa_sample_spec_valid(&spec)) {
                pa_proplist* properties = pa_proplist_new();
                pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, role_ == AudioRole::music ? "music" : "event");
                const char* name = role_ == AudioRole::music ? "ORVANE focus sound" : "ORVANE sounds";
                stream_ = pa_stream_new_with_proplist(system_->context, name, &spec, nullptr, properties);
                pa_proplist_free(properties);
            }
            if (stream_) {
                source_ = &source;
                token_ = std::make_shared<int>(0);
                pa_stream_set_write_callback(stream_, onWrite, this);
                pa_stream_set_state_callback(stream_, onState, this);
                pa_stream_set_moved_callback(stream_, onMoved, this);
                // About 50 ms in the server's buffer: a chime starts promptly without underruns.
                pa_buffer_attr attr;
                attr.maxlength = static_cast<uint32_t>(-1);
                attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(50000, &spec));
                attr.prebuf = static_cast<uint32_t>(-1);
                attr.minreq = static_cast<uint32_t>(-1);
                attr.fragsize = static_cast<uint32_t>(-1);
                started = pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                                     nullptr) == 0 &&
                          waitUntilReady();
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
    // With the PulseAudio lock held. A server that accepts the stream but never answers must not
    // hang the caller, so the wait is bounded.
    bool waitUntilReady() {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(system_->mainloop);
        struct timeval deadline;
        pa_gettimeofday(&deadline);
        pa_timeval_add(&deadline, static_cast<pa_usec_t>(streamReadyTimeout * 1e6));
        timedOut_ = false;
        pa_time_event* timer = api->time_new(api, &deadline, onTimeout, this);
        pa_stream_state_t state;
        while ((state = pa_stream_get_state(stream_)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state) && !timedOut_)
            pa_threaded_mainloop_wait(system_->mainloop);
        api->time_free(timer);
        ready_ = state == PA_STREAM_READY;
        return ready_;
    }

    // With the PulseAudio lock held.
    void releaseStream() {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        source_ = nullptr;
        ready_ = false;
        token_.reset();
    }

    // The callbacks below run on the PulseAudio thread with its lock held.

    static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* self = static_cast<PulseAudioOutput*>(data);
        self->timedOut_ = true;
        pa_threaded_mainloop_signal(self->system_->mainloop, 0);
    }

    static void onState(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseAudioOutput*>(data);
        pa_threaded_mainloop_signal(self->system_->mainloop, 0);
        if (self->ready_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->reportConfigurationChange();
    }

    // A stream the server moved to the new default output is the default output's change, which
    // the system reports as a new device; reporting the move as well would restart the sound
    // twice for one change. Only a move elsewhere (the user sent our stream to another output) is
    // the stream's own news. The server answers in order, so the default it names is the one
    // current at the move or later.
    struct MoveCheck {
        PulseAudioOutput* output;
        std::weak_ptr<int> token;
        std::string sink;
    };

    static void onMoved(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseAudioOutput*>(data);
        if (!self->ready_) return;
        const char* sink = pa_stream_get_device_name(stream);
        auto* check = new MoveCheck{self, self->token_, sink ? sink : ""};
        if (pa_operation* op = pa_context_get_server_info(pa_stream_get_context(stream), onMovedServerInfo, check)) {
            pa_operation_unref(op);
        } else {
            delete check;
            self->reportConfigurationChange();
        }
    }

    static void onMovedServerInfo(pa_context*, const pa_server_info* info, void* data) {
        std::unique_ptr<MoveCheck> check(static_cast<MoveCheck*>(data));
        const std::string defaultSink = info && info->default_sink_name ? info->default_sink_name : "";
        if (defaultSink == check->sink) return;
        // The stream is only touched under the lock we hold here, and only while its token lives.
        if (check->token.lock()) check->output->reportConfigurationChange();
    }

    // Only a stream that played reports: one refused on its way up is `start`'s false. A report
    // still on its way when the stream is released is dropped.
    void reportConfigurationChange() {
        std::weak_ptr<int> token = token_;
        loop_.post([this, token] {
            if (token.lock() && onConfigurationChange) onConfigurationChange();
        });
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
    RunLoop& loop_;
    AudioFormat format_;
    AudioRole role_;
    pa_stream* stream_ = nullptr;
    AudioSource* source_ = nullptr;
    bool ready_ = false;
    bool timedOut_ = false;
    // Lives exactly as long as the current stream.
    std::shared_ptr<int> token_;
};

} // namespace

std::unique_ptr<PulseAudioSystem> PulseAudioSystem::connect(RunLoop& loop) { return connect(loop, Options{}); }

std::unique_ptr<PulseAudioSystem> PulseAudioSystem::connect(RunLoop& loop, Options options) {
    auto impl = std::make_shared<Impl>();
    impl->server = options.server;
    impl->applicationName = options.applicationName;
    const char* named = std::getenv("PULSE_SERVER");
    if (auto sockets = SoundServerWatch::socketsOf(options.server.empty() && named ? named : options.server,
                                                   [](const char* variable) { return std::getenv(variable); }))
        impl->watch = std::make_unique<SoundServerWatch>(std::move(*sockets), options.watchesWithInotify);
    impl->mainloop = pa_threaded_mainloop_new();
    if (!impl->mainloop) return nullptr;

    std::unique_ptr<PulseAudioSystem> system(new PulseAudioSystem(impl, loop));
    std::weak_ptr<bool> alive = system->alive_;
    PulseAudioSystem* target = system.get();
    impl->publishDevice = [&loop, alive, target](std::string sink, std::string name) {
        loop.post([alive, target, sink = std::move(sink), name = std::move(name)] {
            if (alive.expired()) return;
            // Hashed here: on the PulseAudio thread, which lives as long as the process, the digest
            // would leave the crypto library's state for that thread behind.
            const std::string id = sink.empty() ? std::string() : sha256Hex(sink);
            // The name first: whoever follows the id reads the new device's name with it.
            target->deviceName_.set(name);
            target->deviceID_.set(id);
        });
    };

    pa_threaded_mainloop_lock(impl->mainloop);
    if (pa_threaded_mainloop_start(impl->mainloop) < 0) {
        pa_threaded_mainloop_unlock(impl->mainloop);
        return nullptr;
    }
    impl->attempt();
    // The first attempt's answer, so that a server already there plays the first sound; one that
    // accepts the connection but never answers must not hang the program's start.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(impl->mainloop);
    struct timeval deadline;
    pa_gettimeofday(&deadline);
    double timeout = std::isfinite(options.connectTimeout) ? std::clamp(options.connectTimeout, 0.0, 60.0) : 5.0;
    pa_timeval_add(&deadline, static_cast<pa_usec_t>(timeout * 1e6));
    pa_time_event* timer = api->time_new(api, &deadline, Impl::onTimeout, impl.get());
    while (impl->attemptsEnded == 0 && !impl->timedOut) pa_threaded_mainloop_wait(impl->mainloop);
    api->time_free(timer);
    pa_threaded_mainloop_unlock(impl->mainloop);
    return system;
}

PulseAudioSystem::PulseAudioSystem(std::shared_ptr<Impl> impl, RunLoop& loop) : impl_(std::move(impl)), loop_(loop) {}

bool PulseAudioSystem::isConnected() const {
    pa_threaded_mainloop_lock(impl_->mainloop);
    bool ready = impl_->isReady();
    pa_threaded_mainloop_unlock(impl_->mainloop);
    return ready;
}

PulseAudioSystem::~PulseAudioSystem() {
    alive_.reset();
    // Streams still held elsewhere keep the connection; it stops telling us about devices.
    pa_threaded_mainloop_lock(impl_->mainloop);
    impl_->publishDevice = nullptr;
    pa_threaded_mainloop_unlock(impl_->mainloop);
}

std::unique_ptr<AudioOutput> PulseAudioSystem::makeOutput(AudioFormat format, AudioRole role) {
    return std::make_unique<PulseAudioOutput>(impl_, loop_, format, role);
}

std::unique_ptr<AudioSystem> connectAudioSystem(RunLoop& loop) {
    if (auto pulse = PulseAudioSystem::connect(loop)) return pulse;
    return std::make_unique<NullAudioSystem>();
}

AudioSystem& sharedAudioSystem() {
    static std::unique_ptr<AudioSystem> audio = connectAudioSystem(RunLoop::main());
    return *audio;
}

} // namespace orvane::platform::sound
