/*
 * Turns each request into an operation on the player's bus name and reports how it ended. A public
 * call registers the operation with begin, checks the installation, then goes through a chain of
 * bus answers: owner first, then the status or command. The callbacks of that chain hold the
 * operation weakly and look it up again with pending, because the time limit may have ended it
 * between two answers. Results leave through end, which posts the completion to the loop. Play
 * goes furthest: it may launch the application, then opens the playlist and confirms playback
 * through the player's own state and resume.
 */
#include "audio/SpotifyAutomationPlayer.h"

#include "platform/dbus/DesktopApplication.h"
#include "platform/dbus/GioThread.h"
#include "platform/dbus/MprisClient.h"
#include "platform/runloop/RunLoop.h"

#include <map>

namespace orvane {

using platform::dbus::BusCallError;
using platform::dbus::BusDone;
using platform::dbus::BusReply;
using platform::dbus::DesktopApplication;

namespace {

SpotifyControlError errorFor(BusCallError error) {
    switch (error) {
    case BusCallError::accessDenied: return SpotifyControlError::denied;
    case BusCallError::timedOut: return SpotifyControlError::timedOut;
    case BusCallError::failed: return SpotifyControlError::failed;
    }
    // Reached only by a value outside the enum, which then counts as a plain failure.
    return SpotifyControlError::failed;
}

// MPRIS names the three states with capitals; anything else is not a state we know.
SpotifyPlaying::StateResult playerState(const std::string& status) {
    // The comparison is exact, so "playing" in lower case or an empty text becomes a failure, not
    // `stopped`.
    if (status == "Playing") return SpotifyPlayerState::playing;
    if (status == "Paused") return SpotifyPlayerState::paused;
    if (status == "Stopped") return SpotifyPlayerState::stopped;
    return SpotifyControlError(SpotifyControlError::failed);
}

using CommandResult = std::optional<SpotifyControlError>;

// One operation: it ends once, with its own result or with `timedOut` when its time limit comes
// first. Answers that arrive after the end are ignored.
template <class Result> struct Operation {
    std::uint64_t id = 0;
    std::function<void(Result)> done;
    platform::Timer limit;
    platform::Timer wait;   // the pause before a confirming read
    // Set at the start of end. A local shared pointer can keep an ended operation alive for a
    // while, so being alive does not mean it is still waiting.
    bool ended = false;
};

} // namespace

struct SpotifyAutomationPlayer::Impl {
    Options options;
    // Made at the first operation that reaches the bus. The thread outlives the client.
    std::unique_ptr<platform::dbus::GioThread> thread;
    std::unique_ptr<platform::dbus::MprisClient> client;
    // Operations under way, each until it ends; dropping them cancels their timers.
    std::map<std::uint64_t, std::shared_ptr<void>> running;
    // Incremented before use, so the first operation gets id 1 and an id is not reused while the
    // player lives.
    std::uint64_t nextID = 0;
    // Completions already posted to the loop watch this weakly. It expires with Impl, and they are
    // then dropped without being called.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    explicit Impl(Options o) : options(std::move(o)) {}

    // Looked up at each use rather than stored, so the main run loop is not touched during
    // construction.
    platform::RunLoop& loop() { return options.loop ? *options.loop : platform::RunLoop::main(); }

    platform::dbus::GioThread& gio() {
        if (!thread) thread = std::make_unique<platform::dbus::GioThread>();
        return *thread;
    }

    platform::dbus::MprisClient& bus() {
        if (!client)
            client = std::make_unique<platform::dbus::MprisClient>(gio(), loop(), busName,
                                                                   platform::dbus::MprisClient::Options{options.busAddress, options.callTimeout});
        return *client;
    }

    // Asked anew on every call and never cached, so an installation that appears or goes away
    // between two operations is noticed.
    std::optional<DesktopApplication> installation() {
        if (options.installation) return options.installation();
        return DesktopApplication::find({"spotify.desktop", "com.spotify.Client.desktop"}, "spotify",
                                        DesktopApplication::dataFolders(), DesktopApplication::executableFolders());
    }

    void launch(const DesktopApplication& application) {
        if (options.launcher) {
            options.launcher(application);
            return;
        }
        // The task takes its own copy of the application, so it does not depend on how long the
        // caller's reference lasts.
        gio().invoke([application] { application.launch(); });
    }

    // Registers the operation and starts its time limit before anything else is tried. The entry
    // in `running` is what keeps the operation alive between bus answers, since the callbacks hold
    // only weak pointers.
    template <class Result> std::shared_ptr<Operation<Result>> begin(std::function<void(Result)> done) {
        auto operation = std::make_shared<Operation<Result>>();
        operation->id = ++nextID;
        operation->done = std::move(done);
        running[operation->id] = operation;
        std::weak_ptr<Operation<Result>> weak = operation;
        operation->limit = loop().oneShot(options.operationTimeout, [this, weak] {
            if (auto o = weak.lock()) end(*o, Result(SpotifyControlError(SpotifyControlError::timedOut)));
        });
        return operation;
    }

    // The operation if it is still waiting for this answer.
    template <class Result> static std::shared_ptr<Operation<Result>> pending(const std::weak_ptr<Operation<Result>>& weak) {
        auto operation = weak.lock();
        // Null both for an operation already released and for one that has ended but is still held
        // somewhere.
        return operation && !operation->ended ? operation : nullptr;
    }

    // The completion always runs on a later turn, even when the operation ends before any call.
    template <class Result> void end(Operation<Result>& operation, Result result) {
        // The first result wins: if the time limit has ended the operation, a later bus answer
        // changes nothing, and the completion is posted once.
        if (operation.ended) return;
        operation.ended = true;
        operation.limit.cancel();
        operation.wait.cancel();
        // Moved out first, because the posted task runs after the operation has been erased.
        auto done = std::move(operation.done);
        std::weak_ptr<bool> weakAlive = alive;
        loop().post([weakAlive, done = std::move(done), result = std::move(result)] {
            if (!weakAlive.expired()) done(result);
        });
        running.erase(operation.id);   // may release the operation itself: nothing after this
    }

    // Asks for the owner, then for the status. If Spotify leaves the bus between the two, the
    // second call's own result decides the answer.
    void readState(const std::shared_ptr<Operation<StateResult>>& operation) {
        std::weak_ptr<Operation<StateResult>> weak = operation;
        bus().hasOwner([this, weak](BusReply<bool> owner) {
            auto operation = pending(weak);
            if (!operation) return;
            if (!owner.ok()) return end(*operation, StateResult(errorFor(owner.error)));
            // Not on the bus: not running. The player itself is never asked, so never started.
            if (!*owner.value) return end(*operation, StateResult(SpotifyPlayerState::stopped));
            bus().playbackStatus([this, weak](BusReply<std::string> status) {
                auto operation = pending(weak);
                if (!operation) return;
                if (!status.ok()) return end(*operation, StateResult(errorFor(status.error)));
                end(*operation, playerState(*status.value));
            });
        });
    }

    // Runs `command` when Spotify is on the bus; otherwise ends with `whenAbsent`.
    void whenRunning(const std::shared_ptr<Operation<CommandResult>>& operation, CommandResult whenAbsent,
                     std::function<void(std::function<void(BusReply<BusDone>)>)> command) {
        // The command is handed its reply handler, so pause and resume share the owner check and
        // the way they end, and differ only in the bus call and in `whenAbsent`.
        std::weak_ptr<Operation<CommandResult>> weak = operation;
        bus().hasOwner([this, weak, whenAbsent, command](BusReply<bool> owner) {
            auto operation = pending(weak);
            if (!operation) return;
            if (!owner.ok()) return end(*operation, CommandResult(errorFor(owner.error)));
            if (!*owner.value) return end(*operation, whenAbsent);
            command([this, weak](BusReply<BusDone> reply) {
                if (auto operation = pending(weak))
                    end(*operation, reply.ok() ? CommandResult() : CommandResult(errorFor(reply.error)));
            });
        });
    }

    // Both paths of play meet here: Spotify already on the bus, or just launched and now on it.
    // The player is passed along because confirm uses its public state and resume.
    void sendPlaylist(const std::shared_ptr<Operation<CommandResult>>& operation, const SpotifyPlaylist& playlist,
                      SpotifyAutomationPlayer& player) {
        std::weak_ptr<Operation<CommandResult>> weak = operation;
        bus().openUri(playlist.uri(), [this, weak, &player](BusReply<BusDone> reply) {
            auto operation = pending(weak);
            if (!operation) return;
            if (!reply.ok()) return end(*operation, CommandResult(errorFor(reply.error)));
            // The playlist is on its way; each confirming read has its own time limit.
            operation->limit.cancel();
            confirm(operation, 1, player);
        });
    }

    // Reads the state up to three times, `confirmationInterval` apart on the clock that counts
    // sleep. A Spotify that only opened the playlist is asked to play once, after the first read.
    void confirm(const std::shared_ptr<Operation<CommandResult>>& operation, int read, SpotifyAutomationPlayer& player) {
        std::weak_ptr<Operation<CommandResult>> weak = operation;
        operation->wait = loop().oneShotOnBootClock(options.confirmationInterval, [this, weak, read, &player] {
            if (!pending(weak)) return;
            // This read is an operation of its own with its own limit. The play operation has none
            // left by now, so it relies on a read that times out coming back as an error and
            // ending it.
            player.state([this, weak, read, &player](StateResult state) {
                auto operation = pending(weak);
                if (!operation) return;
                if (auto* error = std::get_if<SpotifyControlError>(&state)) return end(*operation, CommandResult(*error));
                if (std::get<SpotifyPlayerState>(state) == SpotifyPlayerState::playing) return end(*operation, CommandResult());
                // With the default interval of 0.4 s: read 1 comes 0.4 s after the playlist was
                // accepted, then one resume, read 2 comes 0.4 s after its answer, and read 3 comes
                // 0.4 s after read 2's answer. If none of them sees `playing`, the result is
                // `didNotStart`.
                if (read == 3) return end(*operation, CommandResult(SpotifyControlError::didNotStart));
                // Read 2 goes straight on to read 3, which keeps the resume below to a single
                // request.
                if (read > 1) return confirm(operation, read + 1, player);
                player.resume([this, weak, &player](CommandResult played) {
                    auto operation = pending(weak);
                    if (!operation) return;
                    // A resume that fails ends play with the same error, for example `failed` when
                    // Spotify has left the bus since the read.
                    if (played) return end(*operation, played);
                    confirm(operation, 2, player);
                });
            });
        });
    }
};

SpotifyAutomationPlayer::SpotifyAutomationPlayer(std::string id) : SpotifyAutomationPlayer(std::move(id), Options{}) {}

SpotifyAutomationPlayer::SpotifyAutomationPlayer(std::string id, Options options)
    : bundleID(std::move(id)), impl_(std::make_unique<Impl>(std::move(options))) {}

// Defaulted here because the unique pointer needs the complete Impl to delete it. Operations still
// under way are dropped without calling their completions.
SpotifyAutomationPlayer::~SpotifyAutomationPlayer() = default;

// Answers at once and by throwing, unlike the asynchronous commands, which hand `missingApp` to
// their completion.
void SpotifyAutomationPlayer::ensureInstalled() const {
    if (!impl_->installation()) throw SpotifyControlError(SpotifyControlError::missingApp);
}

void SpotifyAutomationPlayer::state(std::function<void(StateResult)> done) {
    auto operation = impl_->begin<StateResult>(std::move(done));
    // The operation is begun before this check so that a missing application is also reported on a
    // later turn, not from inside the call.
    if (!impl_->installation()) return impl_->end(*operation, StateResult(SpotifyControlError::missingApp));
    impl_->readState(operation);
}

void SpotifyAutomationPlayer::play(const SpotifyPlaylist& playlist, Completion done) {
    auto operation = impl_->begin<CommandResult>(std::move(done));
    auto application = impl_->installation();
    if (!application) return impl_->end(*operation, CommandResult(SpotifyControlError::missingApp));
    std::weak_ptr<Operation<CommandResult>> weak = operation;
    Impl* impl = impl_.get();
    // The application is copied into the callback because the optional holding it is local to this
    // call.
    impl->bus().hasOwner([impl, weak, playlist, application = *application, this](BusReply<bool> owner) {
        auto operation = Impl::pending(weak);
        if (!operation) return;
        if (!owner.ok()) return impl->end(*operation, CommandResult(errorFor(owner.error)));
        if (*owner.value) return impl->sendPlaylist(operation, playlist, *this);
        impl->launch(application);
        // The operation's own limit started earlier and normally ends first. With 6 s, if the
        // owner's answer came after 0.5 s, this wait could last until 6.5 s, but the operation
        // ends at 6 s and pending then ignores the late answer.
        impl->bus().waitForOwner(impl->options.operationTimeout, [impl, weak, playlist, this](BusReply<BusDone> appeared) {
            auto operation = Impl::pending(weak);
            if (!operation) return;
            if (!appeared.ok()) return impl->end(*operation, CommandResult(errorFor(appeared.error)));
            impl->sendPlaylist(operation, playlist, *this);
        });
    });
}

void SpotifyAutomationPlayer::pause(Completion done) {
    auto operation = impl_->begin<CommandResult>(std::move(done));
    if (!impl_->installation()) return impl_->end(*operation, CommandResult(SpotifyControlError::missingApp));
    Impl* impl = impl_.get();
    // An absent Spotify counts as success here, since nothing is playing that would need a pause.
    impl->whenRunning(operation, CommandResult(), [impl](auto reply) { impl->bus().pause(std::move(reply)); });
}

void SpotifyAutomationPlayer::resume(Completion done) {
    auto operation = impl_->begin<CommandResult>(std::move(done));
    if (!impl_->installation()) return impl_->end(*operation, CommandResult(SpotifyControlError::missingApp));
    Impl* impl = impl_.get();
    impl->whenRunning(operation, CommandResult(SpotifyControlError::failed),
                      [impl](auto reply) { impl->bus().play(std::move(reply)); });
}

// Starts no operation, so there is no completion, no overall time limit and no report when the
// application is missing.
void SpotifyAutomationPlayer::openApp() {
    auto application = impl_->installation();
    if (!application) return;
    Impl* impl = impl_.get();
    impl->bus().hasOwner([impl, application = *application](BusReply<bool> owner) {
        // A failed owner query is treated like an absent Spotify, so a launch is attempted then
        // too. The result of raise is ignored.
        if (owner.ok() && *owner.value) impl->bus().raise([](BusReply<BusDone>) {});
        else impl->launch(application);
    });
}

} // namespace orvane
