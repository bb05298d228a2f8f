// The PulseAudio backend against a private server of its own: null sinks stand in for speakers
// and headphones, and pactl changes them as the desktop would.

#include "platform/foundation/Sha256.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/sound/PulseAudioSystem.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvane::platform;
using namespace orvane::platform::sound;

namespace {

class PrivatePulseServer {
public:
    explicit PrivatePulseServer(const std::filesystem::path& folder) : folder_(folder) {
        socket_ = folder / "native";
        std::string config = "load-module module-null-sink sink_name=speakers "
                             "sink_properties='device.description=\"Room Speakers\"'\n"
                             "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string() + "\n"
                             "set-default-sink speakers\n";
        auto configFile = folder / "server.pa";
        FILE* f = std::fopen(configFile.c_str(), "w");
        if (!f) return;
        std::fputs(config.c_str(), f);
        std::fclose(f);
        pid_ = spawn({"pulseaudio", "-n", "-F", configFile.string(), "--daemonize=no", "--exit-idle-time=-1",
                      "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"});
        // The server needs a moment to come up; bounded, and it either appears or never will.
        for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~PrivatePulseServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool isRunning() const { return pid_ > 0 && std::filesystem::exists(socket_); }
    std::string address() const { return "unix:" + socket_.string(); }

    // Runs pactl against this server; true when it succeeded.
    bool pactl(std::vector<std::string> args) {
        args.insert(args.begin(), {"pactl", "--server=" + address()});
        pid_t child = spawn(args);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    // Keeps the server's state and runtime files in the test's folder.
    pid_t spawn(const std::vector<std::string>& args) {
        std::vector<std::string> env = {"HOME=" + folder_.string(), "PULSE_RUNTIME_PATH=" + (folder_ / "run").string(),
                                        "PULSE_STATE_PATH=" + (folder_ / "state").string(),
                                        "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
        std::vector<char*> argv, envp;
        for (auto& a : const_cast<std::vector<std::string>&>(args)) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    std::filesystem::path folder_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
};

class Silence final : public AudioSource {
public:
    std::atomic<long> frames{0};
    void render(float* out, std::size_t n) noexcept override {
        std::fill(out, out + 2 * n, 0.0f);
        frames += static_cast<long>(n);
    }
};

// Runs the loop until `done`, at most 10 s.
bool runUntil(MainRunLoop& loop, const std::function<bool()>& done) {
    bool late = false;
    auto deadline = loop.oneShot(10, [&] { late = true; });
    loop.runUntil([&] { return done() || late; });
    return done();
}

TEST(PulseAudioSystem, FollowsTheDefaultSinkAndReportsMovedStreams) {
    orvane::testing::TempDirectory folder;
    PrivatePulseServer server(folder.path());
    if (!server.isRunning()) GTEST_SKIP() << "pulseaudio is not installed here";
    MainRunLoop loop;
    PulseAudioSystem::Options options;
    options.server = server.address();
    auto audio = PulseAudioSystem::connect(loop, options);
    ASSERT_TRUE(audio);

    ASSERT_TRUE(runUntil(loop, [&] { return !audio->outputDeviceID().get().empty(); }));
    EXPECT_EQ(audio->outputDeviceID().get(), sha256Hex("speakers"));
    EXPECT_EQ(audio->outputDeviceName().get(), "Room Speakers");

    // A stream is ready when `start` returns; one the server cannot take is refused there.
    auto output = audio->makeOutput(AudioFormat{48000, 2}, AudioRole::music);
    int changes = 0;
    output->onConfigurationChange = [&] { ++changes; };
    Silence source;
    ASSERT_TRUE(output->start(source));
    EXPECT_TRUE(output->isRunning());
    EXPECT_FALSE(audio->makeOutput(AudioFormat{0, 2}, AudioRole::music)->start(source));

    // Another default sink: its id and name, and the stream that followed it reports the move.
    ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=headset"}));
    ASSERT_TRUE(server.pactl({"set-default-sink", "headset"}));
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get() == sha256Hex("headset") && changes > 0; }));
    EXPECT_EQ(audio->outputDeviceName().get(), "Null Output");
    EXPECT_GT(source.frames.load(), 0);

    // A stop drops what is still on its way; no sink at all is no device.
    output->stop();
    loop.runOnce(0);
    const int stopped = changes;
    ASSERT_TRUE(server.pactl({"unload-module", "module-null-sink"}));
    ASSERT_TRUE(runUntil(loop, [&] { return audio->outputDeviceID().get().empty(); }));
    EXPECT_EQ(changes, stopped);
}

} // namespace
