#include "support/AccessibilityBus.h"

#include "platform/dbus/Bus.h"
#include "support/ChildProcess.h"

#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace orvane::testing {

namespace {

constexpr const char* launcher = "/usr/libexec/at-spi-bus-launcher";

// The launcher's address, once it answers on the session bus.
std::string askAddress(const std::string& session) {
    GDBusConnection* bus = platform::dbus::connectBus(session, platform::dbus::BusType::session);
    if (!bus) return {};
    std::string address;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (address.empty() && std::chrono::steady_clock::now() < deadline) {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                                      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
        if (reply) {
            const gchar* found = nullptr;
            g_variant_get(reply, "(&s)", &found);
            address = found ? found : "";
            g_variant_unref(reply);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    g_object_unref(bus);
    return address;
}

} // namespace

AccessibilityBus::AccessibilityBus() {
    if (session_.address().empty() || !std::filesystem::exists(launcher)) return;
    std::filesystem::path runtime = home_ / "runtime";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // Nothing of the machine's own desktop: no display to write the address on, no settings store.
    std::vector<std::string> variables;
    for (auto& v : environmentWith({{"HOME", home_.path()},
                                    {"XDG_RUNTIME_DIR", runtime},
                                    {"XDG_CONFIG_HOME", home_ / "config"},
                                    {"XDG_CACHE_HOME", home_ / "cache"},
                                    {"XDG_DATA_HOME", home_ / "data"},
                                    {"GSETTINGS_BACKEND", "memory"},
                                    {"DBUS_SESSION_BUS_ADDRESS", session_.address()}}))
        if (!v.starts_with("DISPLAY=") && !v.starts_with("WAYLAND_DISPLAY=") && !v.starts_with("AT_SPI_BUS_ADDRESS=") &&
            !v.starts_with("DBUS_SYSTEM_BUS_ADDRESS="))
            variables.push_back(v);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {launcher, "--launch-immediately"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string log = (home_ / "launcher.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&launcher_, launcher, &actions, &attributes, argv.data(), envp.data()) != 0) launcher_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (launcher_ > 0) address_ = askAddress(session_.address());
}

AccessibilityBus::~AccessibilityBus() {
    if (launcher_ > 0) {
        // The group is the launcher's own: its bus and the registry go too.
        kill(-launcher_, SIGTERM);
        waitpid(launcher_, nullptr, 0);
    }
}

AccessibilityBus& AccessibilityBus::shared() {
    static AccessibilityBus bus;
    return bus;
}

} // namespace orvane::testing
