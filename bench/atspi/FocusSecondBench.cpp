// One second of a running focus with the dashboard open in a window, as the program runs it: the
// controller's tick, the window's update and drawing, and, with a screen reader on the desktop,
// the accessibility bridge reading the window again and telling the listening client what
// changed. The dashboard is shown on each of its pages over the stored ten years.
//
// Target: a screen reader listening adds at most 1 ms to a second of a focus.

#include "../dashboard/BenchDashboard.h"
#include "../stats/StoredYears.h"

#include "platform/atspi/AccessibilityBridge.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/display/HeadlessHost.h"
#include "platform/ui/ViewContent.h"
#include "support/AccessibilityBus.h"

#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <atomic>
#include <future>
#include <memory>

using namespace orvane;
using namespace orvane::platform::ui;

namespace {

// Long enough that no benchmark run reaches its end.
constexpr double focusLength = 100 * 3600;

// A screen reader's connection to the accessibility bus, taking in every event the program sends.
class ListeningClient {
public:
    explicit ListeningClient(const std::string& address) {
        std::promise<void> ready;
        thread_.invoke([&] {
            bus_ = platform::dbus::connectBus(address, platform::dbus::BusType::session);
            if (bus_)
                g_dbus_connection_signal_subscribe(
                    bus_, nullptr, nullptr, nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self) {
                        ++static_cast<ListeningClient*>(self)->heard;
                    },
                    this, nullptr);
            ready.set_value();
        });
        ready.get_future().wait();
    }
    ~ListeningClient() {
        std::promise<void> done;
        thread_.invoke([&] {
            if (bus_) g_object_unref(bus_);
            done.set_value();
        });
        done.get_future().wait();
    }
    std::atomic<long> heard{0};

private:
    platform::dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
};

// Tells the private bus's launcher that a screen reader runs, as Orca does when it starts.
void turnScreenReaderOn(const std::string& session) {
    GDBusConnection* bus = platform::dbus::connectBus(session, platform::dbus::BusType::session);
    if (!bus) return;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                                                  g_variant_new("(ssv)", "org.a11y.Status", "ScreenReaderEnabled", g_variant_new_boolean(TRUE)),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    g_object_unref(bus);
}

void FocusSecond(benchmark::State& state) {
    StoredYears& years = storedYears();
    FocusAppController& c = *years.controller;
    if (!c.isIdle()) c.cancelSession();
    c.beginFocusSession(focusLength, false);
    auto section = allDashboardSections[static_cast<std::size_t>(state.range(0))];
    const bool listening = state.range(1) != 0;
    state.SetLabel(std::string(title(section)) + (listening ? ", a screen reader listening" : ""));

    platform::display::HeadlessHost host(years.loop);
    DashboardNavigationState navigation;
    DashboardView dashboard = bench::dashboardOn(c, section, navigation);
    auto window = host.createWindow(platform::display::WindowOptions::normal("ORVANE", {1320, 820}));
    window->setContent(std::make_shared<ViewContent>(View(dashboard), Environment{}.withRunLoop(years.loop)));
    window->show();

    std::unique_ptr<ListeningClient> client;
    std::unique_ptr<platform::atspi::AccessibilityBridge> bridge;
    if (listening) {
        auto& a11y = orvane::testing::AccessibilityBus::shared();
        if (a11y.address().empty()) return state.SkipWithError("no accessibility bus (at-spi2-core) here");
        turnScreenReaderOn(a11y.sessionAddress());
        client = std::make_unique<ListeningClient>(a11y.address());
        bridge = std::make_unique<platform::atspi::AccessibilityBridge>(
            years.loop, host, platform::atspi::AccessibilityBridge::Options{.sessionBusAddress = a11y.sessionAddress(), .accessibilityBusAddress = std::nullopt});
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!bridge->isRegistered() && std::chrono::steady_clock::now() < limit) years.loop.runUntilIdle();
        if (!bridge->isRegistered()) return state.SkipWithError("the bridge did not register");
    }
    // Up to date with the running focus before the measured seconds.
    for (int i = 0; i < 2; ++i) {
        years.loop.advance(1);
        window->displayIfNeeded();
        years.loop.runUntilIdle();
    }
    const std::uint64_t readsBefore = bridge ? bridge->readCount() : 0;
    const long heardBefore = client ? client->heard.load() : 0;
    for (auto _ : state) {
        years.loop.advance(1);
        window->displayIfNeeded();
        years.loop.runUntilIdle();
    }
    if (bridge) {
        state.counters["windowReads"] = benchmark::Counter(double(bridge->readCount() - readsBefore), benchmark::Counter::kAvgIterations);
        state.counters["events"] = benchmark::Counter(double(client->heard.load() - heardBefore), benchmark::Counter::kAvgIterations);
    }
    bridge.reset();
    window->close();
    years.loop.runUntilIdle();
    c.cancelSession();
}
BENCHMARK(FocusSecond)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
