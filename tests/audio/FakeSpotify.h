#pragma once

// A Spotify for the controller's tests: it reports the state it is told, records every command in
// order and answers on the loop's next turn, as the real player does; a test may hold the answers
// back to act while a command is in flight, or make one kind of command fail.

#include "audio/SpotifyPlaying.h"
#include "platform/runloop/RunLoop.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

class FakeSpotify final : public SpotifyPlaying {
public:
    explicit FakeSpotify(platform::RunLoop& loop) : loop_(loop) {}

    // What Spotify reports; commands change it as Spotify would.
    SpotifyPlayerState current = SpotifyPlayerState::stopped;
    // "state", "play <id>", "pause", "resume", "open", in the order asked.
    std::vector<std::string> calls;
    // Commands by name ("state", "play", "pause", "resume") that fail with the error.
    std::map<std::string, SpotifyControlError> failures;
    // A play that Spotify accepts without starting.
    bool playStarts = true;
    // While true, answers wait in `held` until `release`.
    bool holding = false;

    void state(std::function<void(StateResult)> done) override {
        calls.push_back("state");
        answer([this, done] {
            if (auto failure = failed("state")) done(*failure);
            else done(current);
        });
    }
    void play(const SpotifyPlaylist& playlist, Completion done) override {
        calls.push_back("play " + playlist.id);
        command("play", done, [this] {
            if (playStarts) current = SpotifyPlayerState::playing;
        });
    }
    void pause(Completion done) override {
        calls.push_back("pause");
        command("pause", done, [this] {
            if (current == SpotifyPlayerState::playing) current = SpotifyPlayerState::paused;
        });
    }
    void resume(Completion done) override {
        calls.push_back("resume");
        command("resume", done, [this] { current = SpotifyPlayerState::playing; });
    }
    void openApp() override { calls.push_back("open"); }

    // Lets the held answers go, in order, on the next turn.
    void release() {
        holding = false;
        for (auto& a : held) loop_.post(std::move(a));
        held.clear();
    }
    // The commands sent since the last call, leaving out the state reads.
    std::vector<std::string> commands() {
        std::vector<std::string> sent;
        for (auto& c : calls)
            if (c != "state") sent.push_back(c);
        calls.clear();
        return sent;
    }

private:
    std::optional<SpotifyControlError> failed(const std::string& name) {
        auto found = failures.find(name);
        if (found == failures.end()) return std::nullopt;
        return found->second;
    }
    void command(const std::string& name, Completion done, std::function<void()> effect) {
        answer([this, name, done, effect] {
            if (auto failure = failed(name)) return done(failure);
            effect();
            done(std::nullopt);
        });
    }
    void answer(std::function<void()> a) {
        if (holding) held.push_back(std::move(a));
        else loop_.post(std::move(a));
    }

    platform::RunLoop& loop_;
    std::vector<std::function<void()>> held;
};

} // namespace orvane::testing
