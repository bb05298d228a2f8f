// What the test programs start stays theirs: a private bus starts none of the machine's services,
// and every helper ends with the test program, however it ends, without keeping CTest waiting.

#include "platform/foundation/Paths.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/RunMark.h"
#include "support/TempDirectory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::isolation_test {
namespace {

namespace fs = std::filesystem;
using testing::PrivateBus;
using testing::TempDirectory;

// A notification server as a desktop installs one: a service file whose program, started on demand,
// leaves a trace of having run.
fs::path installNotificationServer(const fs::path& servicesFolder, const fs::path& trace) {
    fs::create_directories(servicesFolder);
    auto program = servicesFolder / "notification-server";
    std::ofstream(program) << "#!/bin/sh\ntouch '" << trace.string() << "'\nexit 1\n";
    ::chmod(program.c_str(), 0700);
    std::ofstream(servicesFolder / "org.freedesktop.Notifications.service")
        << "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=" << program.string() << "\n";
    return program;
}

// The error of calling the notification server on `address`, or "" when it answered.
std::string callNotificationServer(const std::string& address) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(), static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        std::string text = error->message;
        g_error_free(error);
        return "no connection: " + text;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "GetServerInformation", nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, &error);
    std::string text;
    if (reply) g_variant_unref(reply);
    else {
        gchar* remote = g_dbus_error_get_remote_error(error);
        text = remote ? remote : error->message;
        g_free(remote);
        g_error_free(error);
    }
    g_object_unref(bus);
    return text;
}

TEST(PrivateBusServices, TheMachinesServiceFoldersAreNotOnIt) {
    TempDirectory machine;
    // Where a session bus of the desktop's own configuration looks for services.
    installNotificationServer(machine / "share" / "dbus-1" / "services", machine / "started");
    installNotificationServer(machine / "home" / "dbus-1" / "services", machine / "started");
    PrivateBus bus({{"XDG_DATA_DIRS", (machine / "share").string()}, {"XDG_DATA_HOME", (machine / "home").string()}});
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start; its log: " << bus.log();

    EXPECT_EQ(callNotificationServer(bus.address()), "org.freedesktop.DBus.Error.ServiceUnknown");
    EXPECT_FALSE(fs::exists(machine / "started"));
}

TEST(PrivateBusServices, TheTestsOwnServicesStartOnDemand) {
    TempDirectory folder;
    installNotificationServer(folder / "services", folder / "started");
    PrivateBus bus({}, {folder / "services"});
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start; its log: " << bus.log();

    // It ran, and failed without taking the name.
    EXPECT_EQ(callNotificationServer(bus.address()), "org.freedesktop.DBus.Error.Spawn.ChildExited");
    EXPECT_TRUE(fs::exists(folder / "started"));
}

// Waits (bounded: the reaper acts at once or not at all) until nothing carries `mark`.
std::vector<pid_t> leftCarrying(const std::string& mark) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto left = testing::processesCarrying(mark);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        ::poll(nullptr, 0, 50);
        left = testing::processesCarrying(mark);
    }
    return left;
}

constexpr const char* childVariable = "ORVANE_ISOLATION_CHILD";

// Run in a test program of its own by the test below: starts helpers of every kind, says so, and
// waits to be killed.
TEST(IsolationChild, StartsHelpersAndWaits) {
    const char* report = std::getenv(childVariable);
    if (!report) GTEST_SKIP() << "started only by TestProgramEnds";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    pid_t plain = testing::spawnWith({"sleep", "600"}, {}, testing::newLogFile("sleep"));
    ASSERT_GT(plain, 0);
    // A daemon that leaves its process group and its parent, as servers that detach do.
    pid_t detaching = testing::spawnWith({"setsid", "--fork", "sleep", "600"}, {}, testing::newLogFile("setsid"));
    ASSERT_GT(detaching, 0);
    ::waitpid(detaching, nullptr, 0);
    {
        std::ofstream out(std::string(report) + ".part");
        out << std::getenv(testing::runMarkVariable) << "\n" << bus.folder().string() << "\n";
    }
    fs::rename(std::string(report) + ".part", report);
    for (;;) ::pause();
}

// A test program killed halfway (SIGKILL, as CTest ends one that ran out of time, or an abort)
// leaves none of what it started running, and nothing holds the output pipe CTest reads.
TEST(TestProgramEnds, KilledHalfwayItLeavesNothingRunning) {
    TempDirectory folder;
    const auto report = folder / "started";
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    std::vector<std::string> variables = testing::environmentWith({{childVariable, report.string()}});
    pid_t child = -1;
    {
        std::vector<char*> envp;
        for (auto& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = platform::paths::executablePath().string();
        std::string filter = "--gtest_filter=IsolationChild.StartsHelpersAndWaits";
        char* argv[] = {program.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, output[1], 2);
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ::close(output[1]);
    std::string mark = testing::awaitLine(report, [](const std::string& line) { return !line.empty(); }, std::chrono::seconds(60));
    ASSERT_FALSE(mark.empty()) << "the child test program did not start its helpers";
    // The child's own mark is the last of its run's marks.
    mark = mark.substr(mark.rfind(':') + 1);
    ASSERT_GE(testing::processesCarrying(mark).size(), 3u);  // bus, sleep, detached sleep

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // A killed program cannot remove its bus's folder: that is ours to do.
    {
        std::istringstream lines(testing::contentsOf(report));
        std::string line;
        std::getline(lines, line);
        if (std::getline(lines, line) && line.rfind("/tmp/orvane-bus-", 0) == 0) fs::remove_all(line);
    }

    EXPECT_EQ(leftCarrying(mark), std::vector<pid_t>{});
    // Whoever held the pipe is gone: reading it ends.
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        char buffer[4096];
        ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n == 0) ended = true;
        else if (n < 0) ::poll(nullptr, 0, 50);
    }
    ::close(output[0]);
    EXPECT_TRUE(ended) << "something still holds the test program's output";
}

} // namespace
} // namespace orvane::isolation_test
