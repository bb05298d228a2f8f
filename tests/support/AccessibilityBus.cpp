#include "support/AccessibilityBus.h"

#include "platform/dbus/Bus.h"
#include "support/ChildProcess.h"

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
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
    // In a process group of its own, with the run's mark: its bus and the registry it starts stay
    // in that group and end with it, or with the reaper if the test program ends first.
    launcher_ = spawnProcess({launcher, "--launch-immediately"}, std::move(variables), {.output = newLogFile("at-spi-bus-launcher")});
    if (launcher_ > 0) address_ = askAddress(session_.address());
}

AccessibilityBus::~AccessibilityBus() {
    // The group is the launcher's own: its bus and the registry go too.
    stopProcess(launcher_);
}

AccessibilityBus& AccessibilityBus::shared() {
    static AccessibilityBus bus;
    return bus;
}

} // namespace orvane::testing
