#pragma once

// A PulseAudio server of a test's own, in a folder of its own: null sinks stand in for speakers
// and headphones, and pactl changes them as the desktop would. Header-only, for the test programs
// of the sound layer and of the focus sound.

#include "support/ChildProcess.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

class PrivatePulseServer {
public:
    // Starts with one sink, "speakers" ("Room Speakers"), as the default, listening in `folder`
    // or on `socket`; not yet when `startNow` is false.
    explicit PrivatePulseServer(const std::filesystem::path& folder, bool startNow = true,
                                std::optional<std::filesystem::path> socket = std::nullopt)
        : folder_(folder), socket_(socket.value_or(folder / "native")) {
        if (startNow) start();
    }
    ~PrivatePulseServer() { stop(); }
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    // Starts the server (again, after `stop`: a server that comes back), and waits until it
    // listens; false when it does not.
    bool start() {
        if (pid_ > 0) return isRunning();
        std::string config = "load-module module-null-sink sink_name=speakers "
                             "sink_properties='device.description=\"Room Speakers\"'\n"
                             "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string() + "\n"
                             "set-default-sink speakers\n";
        auto configFile = folder_ / "server.pa";
        FILE* f = std::fopen(configFile.c_str(), "w");
        if (!f) return false;
        std::fputs(config.c_str(), f);
        std::fclose(f);
        pid_ = spawn({"pulseaudio", "-n", "-F", configFile.string(), "--daemonize=no", "--exit-idle-time=-1",
                      "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"});
        // The server needs a moment to come up; bounded, and it either appears or never will.
        for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return isRunning();
    }
    // Ends the server, as a desktop's sound server ends when it restarts: its clients lose it.
    void stop() {
        stopProcess(pid_);
        std::error_code ignored;
        std::filesystem::remove(socket_, ignored);
    }

    bool isRunning() const { return pid_ > 0 && std::filesystem::exists(socket_); }
    std::string address() const { return "unix:" + socket_.string(); }
    // Why a test cannot use the server, or nothing when it can. Where PipeWire answers in
    // PulseAudio's place, streams follow the default output by its own rules.
    std::optional<std::string> unusable() {
        if (!isRunning()) return "pulseaudio is not installed here";
        auto info = pactlOutput({"info"});
        if (!info) return "pactl cannot reach the private server";
        if (info->find("PipeWire") != std::string::npos) return "the sound server here is PipeWire";
        return std::nullopt;
    }

    // How many playback streams the server has whose media name is `name`; -1 when pactl cannot
    // ask it.
    int streamsNamed(const std::string& name) {
        auto listed = pactlOutput({"list", "sink-inputs"});
        if (!listed) return -1;
        const std::string property = "media.name = \"" + name + "\"";
        int n = 0;
        for (auto at = listed->find(property); at != std::string::npos; at = listed->find(property, at + 1)) ++n;
        return n;
    }

    // Runs pactl against this server; true when it succeeded.
    bool pactl(std::vector<std::string> args) { return pactlOutput(std::move(args)).has_value(); }
    // What pactl printed, or nothing when it failed.
    std::optional<std::string> pactlOutput(std::vector<std::string> args) {
        args.insert(args.begin(), {"pactl", "--server=" + address()});
        const auto output = folder_ / ("pactl-" + std::to_string(++runs_) + ".txt");
        pid_t child = spawn(args, output);
        int status = 0;
        if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::nullopt;
        return contentsOf(output);
    }

private:
    // Keeps the server's state and runtime files in the test's folder, and it away from the
    // session's own bus and sound server: nothing of the test's environment reaches it.
    pid_t spawn(std::vector<std::string> args, const std::filesystem::path& output = "/dev/null") {
        return spawnWithExactly(std::move(args),
                                {"HOME=" + folder_.string(), "PULSE_RUNTIME_PATH=" + (folder_ / "run").string(),
                                 "PULSE_STATE_PATH=" + (folder_ / "state").string(), "PATH=/usr/bin:/bin:/usr/sbin:/sbin",
                                 "LC_ALL=C"},
                                output, "/dev/null");
    }

    std::filesystem::path folder_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
    int runs_ = 0;
};

} // namespace orvane::testing
