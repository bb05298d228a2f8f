/*
 * Sends D-Bus calls to a media player, and to the bus about its name, and brings each answer back
 * to the run loop. A public method packs its call into a task for the GioThread; there `send`
 * connects at the first use and starts the call, `replied` reads the result, and State::deliver
 * posts it to the loop. waitForOwner uses a Watch instead, which ends at the owner's appearance or
 * at its time limit, whichever comes first. The connection and the watches are touched on the
 * GioThread only, so they need no lock. Tasks, calls and watches share the State, which can
 * therefore outlive the client.
 */
#include "platform/dbus/MprisClient.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/runloop/RunLoop.h"

#include <gio/gio.h>

#include <cmath>
#include <set>

namespace orvane::platform::dbus {

namespace {

constexpr char objectPath[] = "/org/mpris/MediaPlayer2";
constexpr char rootInterface[] = "org.mpris.MediaPlayer2";
constexpr char playerInterface[] = "org.mpris.MediaPlayer2.Player";

// Stays between 1 ms and one hour, so GDBus is never handed a negative timeout, which it takes as
// its own default. 4 gives 4000, 0.0004 rounds to 0 and is raised to 1, 5000 is cut to 3600000;
// zero, negative, infinite and NaN give 1.
int milliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return 1;
    return seconds > 3600 ? 3600 * 1000 : std::max(1, static_cast<int>(std::lround(seconds * 1000)));
}

// A timeout can come from GIO itself or as an error of the D-Bus domain, under several codes; both
// end as `timedOut`. `error` must not be null.
BusCallError classify(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return BusCallError::timedOut;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED: return BusCallError::accessDenied;
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT: return BusCallError::timedOut;
        default: return BusCallError::failed;
        }
    }
    return BusCallError::failed;
}

} // namespace

struct MprisClient::State {
    GioThread& thread;
    RunLoop& loop;
    const std::string name;
    const Options options;
    // Expires with the client: answers that arrive later are dropped on the loop.
    std::weak_ptr<bool> clientAlive;
    // Shared by the calls that `send` starts, so one cancel in close() ends those still in flight.
    GCancellable* cancellable = g_cancellable_new();

    // On the GioThread only.
    GDBusConnection* bus = nullptr;
    // The connection is tried once: where that failed, `bus` stays null and later calls answer
    // `failed`.
    bool busTried = false;
    // Set by close(): from then on no connection is made, and tasks still queued end without an
    // answer.
    bool closed = false;
    struct Watch;
    std::set<Watch*> watches;

    State(GioThread& t, RunLoop& l, std::string n, Options o)
        : thread(t), loop(l), name(std::move(n)), options(std::move(o)) {}
    ~State() { g_object_unref(cancellable); }

    GDBusConnection* connection() {
        if (!busTried && !closed) {
            busTried = true;
            bus = connectBus(options.busAddress, BusType::session);
        }
        return bus;
    }

    // `alive` is checked when the posted task runs, not when it is posted, so an answer already
    // waiting on the loop is dropped too if the client goes before its turn.
    template <class T> void deliver(std::function<void(BusReply<T>)> done, BusReply<T> reply) {
        loop.post([alive = clientAlive, done = std::move(done), reply = std::move(reply)] {
            if (!alive.expired()) done(reply);
        });
    }

    void close();
};

// A wait for the name's owner, ended by the owner's appearance or by its time limit.
struct MprisClient::State::Watch {
    // The state lists the watch and the watch holds the state; `end` breaks that circle, so each
    // watch must go through it.
    std::shared_ptr<State> state;
    std::function<void(BusReply<BusDone>)> done;
    guint watcher = 0;
    GSource* timeout = nullptr;

    // Removes the watch and the time limit; answers when `reply` is given.
    static void end(Watch* watch, std::optional<BusReply<BusDone>> reply) {
        // A copy, since deleting the watch may drop the last other reference to the state.
        auto state = watch->state;
        state->watches.erase(watch);
        if (watch->watcher) g_bus_unwatch_name(watch->watcher);
        if (watch->timeout) {
            g_source_destroy(watch->timeout);
            g_source_unref(watch->timeout);
        }
        if (reply) state->deliver(std::move(watch->done), *reply);
        delete watch;
    }
    static void appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        end(static_cast<Watch*>(data), BusReply<BusDone>::answer({}));
    }
    static gboolean expired(gpointer data) {
        auto* watch = static_cast<Watch*>(data);
        // The source is removed by returning G_SOURCE_REMOVE; `end` must not destroy it again.
        g_source_unref(watch->timeout);
        watch->timeout = nullptr;
        end(watch, BusReply<BusDone>::failure(BusCallError::timedOut));
        return G_SOURCE_REMOVE;
    }
};

// Runs on the GioThread. `closed` is set first so that nothing connects again. The cancelled calls
// still come back to `replied`, which gives no answer for them, and the watches end without one.
// `end` takes its watch out of the set, which is what lets the loop below finish.
void MprisClient::State::close() {
    closed = true;
    g_cancellable_cancel(cancellable);
    while (!watches.empty()) Watch::end(*watches.begin(), std::nullopt);
    if (bus) g_object_unref(bus);
    bus = nullptr;
}

namespace {

// One call in flight: what reads its reply, and whom to tell.
template <class T> struct PendingCall {
    // Keeps the state alive until the reply, even when the client is gone.
    std::shared_ptr<MprisClient::State> state;
    std::function<BusReply<T>(GVariant*)> read;
    std::function<void(BusReply<T>)> done;
};

// Takes over the PendingCall, so it is freed on each way out. GDBus has already checked the reply
// against the type given to `send`, so `read` can unpack it without checking the outer type again.
template <class T> void replied(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall<T>> call(static_cast<PendingCall<T>*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        BusCallError kind = classify(error);
        // Asked before the error is freed. Only close() cancels, and by then nobody waits for an
        // answer.
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (!cancelled) call->state->deliver(std::move(call->done), BusReply<T>::failure(kind));
        return;
    }
    BusReply<T> answer = call->read(reply);
    g_variant_unref(reply);
    call->state->deliver(std::move(call->done), std::move(answer));
}

// Sends one method call from the GioThread. `parameters` builds the (floating) arguments there.
template <class T>
void send(const std::shared_ptr<MprisClient::State>& state, std::string destination, const char* path,
          const char* interface, const char* method, std::function<GVariant*()> parameters, const char* replyType,
          std::function<BusReply<T>(GVariant*)> read, std::function<void(BusReply<T>)> done) {
    // The task runs later, so it holds copies. `path`, `interface`, `method` and `replyType` are
    // copied as bare pointers: pass literals or constants, never the text of a temporary string.
    state->thread.invoke([=, state = state] {
        GDBusConnection* bus = state->connection();
        if (!bus) {
            if (!state->closed) state->deliver(done, BusReply<T>::failure(BusCallError::failed));
            return;
        }
        // Calls to the player never start it through the bus: starting Spotify is the caller's
        // decision.
        auto flags = destination == "org.freedesktop.DBus" ? G_DBUS_CALL_FLAGS_NONE : G_DBUS_CALL_FLAGS_NO_AUTO_START;
        // The call takes over the floating arguments, and `replied` frees the PendingCall. An
        // empty `parameters` sends a call without arguments.
        g_dbus_connection_call(bus, destination.c_str(), path, interface, method, parameters ? parameters() : nullptr,
                               G_VARIANT_TYPE(replyType), flags, milliseconds(state->options.callTimeout),
                               state->cancellable, replied<T>, new PendingCall<T>{state, read, done});
    });
}

BusReply<BusDone> nothing(GVariant*) { return BusReply<BusDone>::answer({}); }

} // namespace

MprisClient::MprisClient(GioThread& thread, RunLoop& loop, std::string busName, Options options)
    : state_(std::make_shared<State>(thread, loop, std::move(busName), std::move(options))), alive_(std::make_shared<bool>(true)) {
    state_->clientAlive = alive_;
}

// The flag goes first, so no answer reaches a client half gone. The bus and the watches belong to
// the GioThread, so closing is queued there and not waited for; the task's own reference keeps the
// state until then.
MprisClient::~MprisClient() {
    alive_.reset();
    state_->thread.invoke([state = state_] { state->close(); });
}

void MprisClient::hasOwner(std::function<void(BusReply<bool>)> done) {
    std::string name = state_->name;
    send<bool>(
        state_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        [name] { return g_variant_new("(s)", name.c_str()); }, "(b)",
        [](GVariant* reply) {
            // g_variant_get writes a gboolean, which is an int; a bool here would be overrun.
            gboolean owned = FALSE;
            g_variant_get(reply, "(b)", &owned);
            return BusReply<bool>::answer(owned != FALSE);
        },
        std::move(done));
}

void MprisClient::waitForOwner(double limit, std::function<void(BusReply<BusDone>)> done) {
    state_->thread.invoke([state = state_, limit, done = std::move(done)]() mutable {
        GDBusConnection* bus = state->connection();
        if (!bus) {
            if (!state->closed) state->deliver(std::move(done), BusReply<BusDone>::failure(BusCallError::failed));
            return;
        }
        auto* watch = new State::Watch{state, std::move(done)};
        state->watches.insert(watch);
        // A limit of 2.5 seconds gives 2500 ms. The source cannot fire before this task returns,
        // so `watcher` is set by the time `expired` runs.
        watch->timeout = g_timeout_source_new(static_cast<guint>(milliseconds(limit)));
        // No destroy function: the watch is freed by `end`, not by its source.
        g_source_set_callback(watch->timeout, State::Watch::expired, watch, nullptr);
        g_source_attach(watch->timeout, state->thread.context());
        // Told at once when the name already has an owner, from this thread's context.
        watch->watcher = g_bus_watch_name_on_connection(bus, state->name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                        State::Watch::appeared, nullptr, watch, nullptr);
    });
}

void MprisClient::playbackStatus(std::function<void(BusReply<std::string>)> done) {
    send<std::string>(
        state_, state_->name, objectPath, "org.freedesktop.DBus.Properties", "Get",
        [] { return g_variant_new("(ss)", playerInterface, "PlaybackStatus"); }, "(v)",
        [](GVariant* reply) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            // "(v)" only says that some variant came back, so the type inside is checked here; a
            // player that answers with anything but a string counts as failed.
            BusReply<std::string> answer = BusReply<std::string>::failure(BusCallError::failed);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                answer = BusReply<std::string>::answer(g_variant_get_string(value, nullptr));
            g_variant_unref(value);
            return answer;
        },
        std::move(done));
}

// The reply is empty, so an answer says that the player took the call, not that the track is
// playing.
void MprisClient::openUri(const std::string& uri, std::function<void(BusReply<BusDone>)> done) {
    send<BusDone>(
        state_, state_->name, objectPath, playerInterface, "OpenUri",
        [uri] { return g_variant_new("(s)", uri.c_str()); }, "()", nothing, std::move(done));
}

void MprisClient::play(std::function<void(BusReply<BusDone>)> done) {
    send<BusDone>(state_, state_->name, objectPath, playerInterface, "Play", nullptr, "()", nothing,
                  std::move(done));
}

void MprisClient::pause(std::function<void(BusReply<BusDone>)> done) {
    send<BusDone>(state_, state_->name, objectPath, playerInterface, "Pause", nullptr, "()", nothing,
                  std::move(done));
}

// Raise belongs to the root interface, not to the Player one that the calls above use.
void MprisClient::raise(std::function<void(BusReply<BusDone>)> done) {
    send<BusDone>(state_, state_->name, objectPath, rootInterface, "Raise", nullptr, "()", nothing,
                  std::move(done));
}

} // namespace orvane::platform::dbus
