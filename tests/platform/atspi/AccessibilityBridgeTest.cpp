// The bridge on a real accessibility bus (the registry of at-spi2-core), with a stand-in for the
// session's accessibility status, over a window of views on the headless host. A raw client calls
// it as a screen reader's library does, with the calls a faulty or hostile client might make too.

#include "platform/atspi/AccessibilityBridge.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/display/HeadlessHost.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/LazyList.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/AccessibilityAnnouncements.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/nodes/MenuNodes.h"
#include "support/AccessibilityBus.h"
#include "support/ProcessSettings.h"
#include "support/StandInService.h"
#include "support/TempDirectory.h"

#include <cairo.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <signal.h>
#include <thread>
#include <tuple>

namespace orvane::atspi_bridge_test {
namespace {

using namespace orvane::platform;
using namespace orvane::platform::ui;
using orvane::testing::AccessibilityBus;

constexpr auto patience = std::chrono::seconds(20);
// Waiting for the bus, the test sleeps until its loop has work; a call on the client's thread that
// has come back is seen after this many seconds at most.
constexpr double lookAgainAfter = 0.01;
constexpr std::uint32_t defunct = 6, checked = 4, focusable = 11, editable = 7;

// org.a11y.Bus on a private session bus: the accessibility bus's address, and the status that
// says whether assistive technology runs.
class StandInLauncher {
public:
    explicit StandInLauncher(std::string address) : address_(std::move(address)) {
        service_.start([this](GDBusConnection* c) { registerObject(c); }, {"org.a11y.Bus"});
    }
    const std::string& sessionAddress() const { return service_.address(); }
    void setScreenReader(bool on) {
        screenReader_ = on;
        service_.post([on](GDBusConnection* c) {
            GVariantBuilder changed;
            g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&changed, "{sv}", "ScreenReaderEnabled", g_variant_new_boolean(on));
            g_dbus_connection_emit_signal(c, nullptr, "/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                          g_variant_new("(sa{sv}as)", "org.a11y.Status", &changed, nullptr), nullptr);
        });
        service_.flush();
    }

private:
    void registerObject(GDBusConnection* c) {
        static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(R"xml(<node>
<interface name="org.a11y.Bus"><method name="GetAddress"><arg direction="out" type="s"/></method></interface>
<interface name="org.a11y.Status"><property name="IsEnabled" type="b" access="readwrite"/>
<property name="ScreenReaderEnabled" type="b" access="readwrite"/></interface></node>)xml",
                                                                  nullptr);
        static const GDBusInterfaceVTable bus{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, GDBusMethodInvocation* invocation,
               gpointer self) {
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", static_cast<StandInLauncher*>(self)->address_.c_str()));
            },
            nullptr, nullptr, {}};
        static const GDBusInterfaceVTable status{
            nullptr,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**, gpointer self) -> GVariant* {
                auto* launcher = static_cast<StandInLauncher*>(self);
                return g_variant_new_boolean(std::string_view(name) == "ScreenReaderEnabled" && launcher->screenReader_);
            },
            nullptr, {}};
        g_dbus_connection_register_object(c, "/org/a11y/bus", info->interfaces[0], &bus, this, nullptr, nullptr);
        g_dbus_connection_register_object(c, "/org/a11y/bus", info->interfaces[1], &status, this, nullptr, nullptr);
    }
    std::string address_;
    std::atomic<bool> screenReader_{false};
    orvane::testing::StandInService service_;
};

// A client's connection to the accessibility bus. Its calls wait on a thread of their own while
// the test's main loop runs, since the program answers on the main loop.
class RawClient {
public:
    RawClient(const std::string& address, ManualRunLoop& loop) : loop_(loop) {
        std::promise<void> ready;
        thread_.invoke([&] {
            bus_ = dbus::connectBus(address, dbus::BusType::session);
            ready.set_value();
        });
        ready.get_future().wait();
    }
    ~RawClient() {
        std::promise<void> done;
        thread_.invoke([&] {
            // An event still on its way must not reach a client that is going: the subscription
            // ends on the thread that delivers its events, before the connection goes.
            if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
            if (bus_) g_object_unref(bus_);
            done.set_value();
        });
        done.get_future().wait();
    }

    struct Reply {
        GVariant* value = nullptr;
        std::string error;  // the D-Bus error name
        ~Reply() {
            if (value) g_variant_unref(value);
        }
        explicit operator bool() const { return value != nullptr; }
    };
    std::shared_ptr<Reply> call(const std::string& destination, const std::string& path, const char* interface, const char* method,
                                GVariant* parameters = nullptr) {
        auto reply = std::make_shared<Reply>();
        std::promise<void> done;
        auto future = done.get_future();
        if (parameters) g_variant_ref_sink(parameters);
        thread_.invoke([&, reply, parameters] {
            GError* error = nullptr;
            reply->value = g_dbus_connection_call_sync(bus_, destination.c_str(), path.c_str(), interface, method, parameters, nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
            if (error) {
                gchar* name = g_dbus_error_get_remote_error(error);
                reply->error = name ? name : error->message;
                g_free(name);
                g_error_free(error);
            }
            if (parameters) g_variant_unref(parameters);
            done.set_value();
        });
        auto limit = std::chrono::steady_clock::now() + patience;
        while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready && std::chrono::steady_clock::now() < limit) {
            loop_.runUntilIdle();
            loop_.waitForWork(lookAgainAfter);
        }
        future.wait();
        return reply;
    }
    GVariant* property(const std::string& destination, const std::string& path, const char* interface, const char* name) {
        auto reply = call(destination, path, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name));
        if (!*reply) return nullptr;
        GVariant* inner = nullptr;
        g_variant_get(reply->value, "(v)", &inner);
        return inner;
    }
    std::string name(const std::string& destination, const std::string& path) {
        GVariant* v = property(destination, path, "org.a11y.atspi.Accessible", "Name");
        std::string s = v ? g_variant_get_string(v, nullptr) : "";
        if (v) g_variant_unref(v);
        return s;
    }
    // The object's role number (0 when it answers none).
    std::uint32_t role(const std::string& destination, const std::string& path) {
        auto reply = call(destination, path, "org.a11y.atspi.Accessible", "GetRole");
        std::uint32_t r = 0;
        if (*reply) g_variant_get(reply->value, "(u)", &r);
        return r;
    }
    std::vector<std::pair<std::string, std::string>> children(const std::string& destination, const std::string& path) {
        auto reply = call(destination, path, "org.a11y.atspi.Accessible", "GetChildren");
        std::vector<std::pair<std::string, std::string>> list;
        if (!*reply) return list;
        GVariantIter* it = nullptr;
        g_variant_get(reply->value, "(a(so))", &it);
        const gchar *bus = nullptr, *object = nullptr;
        while (g_variant_iter_loop(it, "(&s&o)", &bus, &object)) list.emplace_back(bus, object);
        g_variant_iter_free(it);
        return list;
    }
    // Every event the program sends from now on, as "member detail path".
    void listen() {
        std::promise<void> done;
        thread_.invoke([&] {
            subscription_ = g_dbus_connection_signal_subscribe(
                bus_, nullptr, "org.a11y.atspi.Event.Object", nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* member, GVariant* body, gpointer self) {
                    const gchar* detail = "";
                    if (g_variant_is_of_type(body, G_VARIANT_TYPE("(siiva{sv})"))) g_variant_get_child(body, 0, "&s", &detail);
                    auto* client = static_cast<RawClient*>(self);
                    std::lock_guard lock(client->mutex_);
                    client->events_.push_back(std::string(member) + " " + detail + " " + path);
                },
                this, nullptr);
            // The rule reaches the bus before anything is sent.
            g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
            done.set_value();
        });
        done.get_future().wait();
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::uint32_t> states(const std::string& destination, const std::string& path) {
        auto reply = call(destination, path, "org.a11y.atspi.Accessible", "GetState");
        std::vector<std::uint32_t> on;
        if (!*reply) return on;
        GVariantIter* it = nullptr;
        g_variant_get(reply->value, "(au)", &it);
        std::uint32_t word = 0;
        for (std::uint32_t base = 0; g_variant_iter_next(it, "u", &word); base += 32)
            for (std::uint32_t bit = 0; bit < 32; ++bit)
                if (word & (1u << bit)) on.push_back(base + bit);
        g_variant_iter_free(it);
        return on;
    }

    // Listens to keys as a screen reader does, through the registry, keeping those `keeps`
    // takes; `heard` counts the presses.
    void listenToKeys(std::function<bool(std::uint32_t keysym)> keeps) {
        keeps_ = std::move(keeps);
        std::promise<void> done;
        thread_.invoke([&] {
            static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(R"xml(<node><interface name="org.a11y.atspi.DeviceEventListener">
<method name="NotifyEvent"><arg direction="in" type="(uiuuisb)"/><arg direction="out" type="b"/></method></interface></node>)xml",
                                                                      nullptr);
            static const GDBusInterfaceVTable listener{
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                   gpointer self) {
                    auto* client = static_cast<RawClient*>(self);
                    guint32 type = 0, code = 0, modifiers = 0;
                    gint32 keysym = 0, time = 0;
                    const gchar* text = nullptr;
                    gboolean isText = FALSE;
                    g_variant_get(parameters, "((uiuui&sb))", &type, &keysym, &code, &modifiers, &time, &text, &isText);
                    if (type == 0) ++client->keysHeard;
                    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", client->keeps_(static_cast<std::uint32_t>(keysym))));
                },
                nullptr, nullptr, {}};
            g_dbus_connection_register_object(bus_, "/org/orvane/test/keys", info->interfaces[0], &listener, this, nullptr, nullptr);
            done.set_value();
        });
        done.get_future().wait();
        // Presses and releases (a mask of the two), with no modifier, synchronously and first.
        auto registered = call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry/deviceeventcontroller", "org.a11y.atspi.DeviceEventController",
                               "RegisterKeystrokeListener",
                               g_variant_new("(o@a(iisi)uu(bbb))", "/org/orvane/test/keys", g_variant_new_array(G_VARIANT_TYPE("(iisi)"), nullptr, 0), 0u, 3u,
                                             TRUE, TRUE, FALSE));
        ASSERT_TRUE(*registered) << registered->error;
    }
    std::atomic<int> keysHeard{0};

private:
    std::function<bool(std::uint32_t)> keeps_;
    ManualRunLoop& loop_;
    dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
    std::mutex mutex_;
    std::vector<std::string> events_;
};

bool has(const std::vector<std::uint32_t>& states, std::uint32_t state) { return std::find(states.begin(), states.end(), state) != states.end(); }

struct Form {
    std::shared_ptr<bool> sound = std::make_shared<bool>(false);
    std::shared_ptr<int> rounds = std::make_shared<int>(4);
    std::shared_ptr<std::string> name = std::make_shared<std::string>("Oak");
    std::shared_ptr<int> presses = std::make_shared<int>(0);
    std::shared_ptr<bool> showsExtra = std::make_shared<bool>(true);
    std::shared_ptr<int> secondsLeft = std::make_shared<int>(90);
    // Planting started: "Stop" stands where "Plant" was.
    std::shared_ptr<bool> planting = std::make_shared<bool>(false);

    View view() const {
        auto s = sound;
        auto r = rounds;
        auto n = name;
        auto p = presses;
        auto extra = showsExtra;
        std::string clock = std::to_string(*secondsLeft) + " s";
        std::vector<View> rows{
            Text("Settings").accessibilityAddTraits(AccessibilityTrait::header),
            *planting ? Button("Stop", [] {}).id("stop") : View(Button("Plant", [p] { ++*p; })),
            Toggle("Sound", Binding<bool>([s] { return *s; }, [s](bool v) { *s = v; })),
            Stepper("Rounds", Binding<int>([r] { return *r; }, [r](int v) { *r = v; }), 1, 12),
            TextField("Tree name", Binding<std::string>([n] { return *n; }, [n](std::string v) { *n = std::move(v); })),
            Text(clock).accessibilityLabel("Time left").accessibilityValue(clock).accessibilityAddTraits(AccessibilityTrait::updatesFrequently),
        };
        if (*extra) rows.push_back(Text("Extra"));
        return VStack(HorizontalAlignment::leading, 8, ViewList(std::move(rows))).padding(12);
    }
};

struct Bridge : ::testing::Test {
    AccessibilityBus& a11y = AccessibilityBus::shared();
    orvane::testing::ScopedEnvironment environment;
    ManualRunLoop loop;
    display::HeadlessHost host{loop};
    Form form;
    std::shared_ptr<display::Window> window;
    std::shared_ptr<ViewContent> content;
    std::unique_ptr<StandInLauncher> launcher;
    std::unique_ptr<atspi::AccessibilityBridge> bridge;
    std::unique_ptr<RawClient> client;

    void SetUp() override {
        if (a11y.address().empty()) GTEST_SKIP() << "no accessibility bus (at-spi2-core) here";
        environment.set("AT_SPI_BUS_ADDRESS", std::nullopt);
        RunLoop::setMain(&loop);
        window = host.createWindow(display::WindowOptions::normal("Forest settings", {300, 260}));
        content = std::make_shared<ViewContent>(form.view());
        window->setContent(content);
        window->show();
        launcher = std::make_unique<StandInLauncher>(a11y.address());
        client = std::make_unique<RawClient>(a11y.address(), loop);
    }
    void TearDown() override {
        bridge.reset();
        client.reset();
        loop.runUntilIdle();
        RunLoop::setMain(nullptr);
    }
    void startBridge() {
        bridge = std::make_unique<atspi::AccessibilityBridge>(
            loop, host, atspi::AccessibilityBridge::Options{.sessionBusAddress = launcher->sessionAddress(), .accessibilityBusAddress = std::nullopt});
    }
    template <class F> bool until(F done) {
        auto limit = std::chrono::steady_clock::now() + patience;
        for (;;) {
            loop.runUntilIdle();
            window->displayIfNeeded();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            loop.waitForWork(lookAgainAfter);
        }
    }
    // Our application among the desktop's, by its bus name ("" when it is not there).
    std::string application() {
        for (auto& [bus, path] : client->children("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"))
            if (client->name(bus, path) == "ORVANE") return bus;
        return {};
    }
    // The path of the first element named `name`, depth first from `path`.
    std::string find(const std::string& bus, const std::string& path, const std::string& name) {
        for (auto& [b, child] : client->children(bus, path)) {
            if (client->name(b, child) == name) return child;
            if (auto inner = find(bus, child, name); !inner.empty()) return inner;
        }
        return {};
    }
    std::string registered() {
        startBridge();
        launcher->setScreenReader(true);
        EXPECT_TRUE(until([&] { return bridge->isRegistered(); }));
        return application();
    }
};

// The first element, depth first from `path`, with this name and role.
std::string findRole(RawClient& client, const std::string& bus, const std::string& path, const std::string& name, std::uint32_t role) {
    for (auto& [b, child] : client.children(bus, path)) {
        if (client.name(b, child) == name && client.role(b, child) == role) return child;
        if (auto inner = findRole(client, bus, child, name, role); !inner.empty()) return inner;
    }
    return {};
}

TEST_F(Bridge, JoinsTheBusOnlyWhileAssistiveTechnologyRuns) {
    startBridge();
    ASSERT_TRUE(until([&] { return bridge->isSettled(); }));
    // Nothing registered, no view read.
    EXPECT_FALSE(bridge->isRegistered());
    EXPECT_EQ(application(), "");
    EXPECT_EQ(bridge->readCount(), 0u);

    launcher->setScreenReader(true);
    ASSERT_TRUE(until([&] { return bridge->isRegistered(); }));
    std::string bus = application();
    ASSERT_NE(bus, "");
    auto windows = client->children(bus, "/org/a11y/atspi/accessible/root");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(client->name(bus, windows[0].second), "Forest settings");

    launcher->setScreenReader(false);
    ASSERT_TRUE(until([&] { return !bridge->isRegistered(); }));
    EXPECT_TRUE(until([&] { return application().empty(); }));
}

TEST_F(Bridge, ElementsReadWithTheirRolesStatesAndValues) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    struct Case {
        const char* name;
        std::uint32_t role;
        std::vector<std::uint32_t> states;
    };
    const Case cases[] = {
        {"Settings", 83, {}},                 // heading
        {"Plant", 43, {focusable}},           // push button
        {"Sound", 7, {focusable}},            // check box, not checked
        {"Rounds", 52, {focusable}},          // spin button
        {"Tree name", 79, {focusable, editable}},  // entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = find(bus, "/org/a11y/atspi/accessible/root", c.name);
        ASSERT_NE(path, "");
        EXPECT_EQ(client->role(bus, path), c.role);
        auto states = client->states(bus, path);
        for (auto s : c.states) EXPECT_TRUE(has(states, s)) << s;
    }
    std::string rounds = find(bus, "/org/a11y/atspi/accessible/root", "Rounds");
    GVariant* value = client->property(bus, rounds, "org.a11y.atspi.Value", "CurrentValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(g_variant_get_double(value), 4);
    g_variant_unref(value);
    // Setting the value steps the stepper there, within its bounds.
    auto set = client->call(bus, rounds, "org.freedesktop.DBus.Properties", "Set",
                            g_variant_new("(ssv)", "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double(7)));
    ASSERT_TRUE(*set) << set->error;
    EXPECT_EQ(*form.rounds, 7);

    // The toggle pressed through its action reads as checked.
    std::string sound = find(bus, "/org/a11y/atspi/accessible/root", "Sound");
    auto pressed = client->call(bus, sound, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
    ASSERT_TRUE(*pressed) << pressed->error;
    EXPECT_TRUE(*form.sound);
    EXPECT_TRUE(until([&] { return has(client->states(bus, sound), checked); }));

    // Text typed in through EditableText reaches the field's binding.
    std::string field = find(bus, "/org/a11y/atspi/accessible/root", "Tree name");
    auto typed = client->call(bus, field, "org.a11y.atspi.EditableText", "InsertText", g_variant_new("(isi)", 3, " tree", 5));
    ASSERT_TRUE(*typed) << typed->error;
    EXPECT_EQ(*form.name, "Oak tree");
}

TEST_F(Bridge, ElementsArePlacedOnTheScreenFoundByPointAndFocused) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    auto extents = [&](const std::string& path, std::uint32_t coordinates) {
        auto reply = client->call(bus, path, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", coordinates));
        std::array<gint32, 4> r{};
        if (*reply) g_variant_get(reply->value, "((iiii))", &r[0], &r[1], &r[2], &r[3]);
        return r;
    };
    // The window in the desktop's coordinates (top-left origin), as its frame is in screen space.
    std::string window = client->children(bus, "/org/a11y/atspi/accessible/root").at(0).second;
    auto frame = this->window->frame();
    auto screen = host.screens().at(0).frame;
    auto w = extents(window, 0);
    EXPECT_EQ(w[0], std::lround(frame.x - screen.minX()));
    EXPECT_EQ(w[1], std::lround(screen.maxY() - frame.maxY()));
    EXPECT_EQ(w[2], std::lround(frame.width));
    EXPECT_EQ(w[3], std::lround(frame.height));
    // A button inside it: the same place on the screen and relative to the window.
    std::string plant = find(bus, "/org/a11y/atspi/accessible/root", "Plant");
    auto onScreen = extents(plant, 0), inWindow = extents(plant, 1);
    EXPECT_EQ(onScreen[0] - w[0], inWindow[0]);
    EXPECT_EQ(onScreen[1] - w[1], inWindow[1]);
    EXPECT_GT(inWindow[2], 0);
    // What lies at the button's middle is the button.
    auto at = client->call(bus, window, "org.a11y.atspi.Component", "GetAccessibleAtPoint",
                           g_variant_new("(iiu)", onScreen[0] + onScreen[2] / 2, onScreen[1] + onScreen[3] / 2, 0u));
    ASSERT_TRUE(*at) << at->error;
    const gchar *atBus = nullptr, *atPath = nullptr;
    g_variant_get(at->value, "((&s&o))", &atBus, &atPath);
    EXPECT_EQ(std::string(atPath), plant);
    // Grabbing the focus focuses the field.
    std::string field = find(bus, "/org/a11y/atspi/accessible/root", "Tree name");
    auto grabbed = client->call(bus, field, "org.a11y.atspi.Component", "GrabFocus");
    ASSERT_TRUE(*grabbed) << grabbed->error;
    host.focus(this->window.get());
    EXPECT_TRUE(until([&] { return has(client->states(bus, field), 12); }));  // focused
}

TEST_F(Bridge, MalformedCallsAreAnsweredWithErrors) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string root = "/org/a11y/atspi/accessible/root";
    std::string label = find(bus, root, "Settings");
    std::string field = find(bus, root, "Tree name");
    std::string button = find(bus, root, "Plant");
    ASSERT_FALSE(label.empty() || field.empty() || button.empty());
    struct Case {
        const char* what;
        std::string path;
        const char* interface;
        const char* method;
        GVariant* parameters;
    };
    const Case cases[] = {
        {"a child before the first", root, "org.a11y.atspi.Accessible", "GetChildAtIndex", g_variant_new("(i)", -1)},
        {"a child past the last", root, "org.a11y.atspi.Accessible", "GetChildAtIndex", g_variant_new("(i)", 99)},
        {"a child asked by a string", root, "org.a11y.atspi.Accessible", "GetChildAtIndex", g_variant_new("(s)", "0")},
        {"text ending before it starts", field, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 3, 1)},
        {"text past the end", label, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, 999)},
        {"a character at a negative offset", label, "org.a11y.atspi.Text", "GetCharacterAtOffset", g_variant_new("(i)", -4)},
        {"an insertion past the end", field, "org.a11y.atspi.EditableText", "InsertText", g_variant_new("(isi)", 50, "x", 1)},
        {"a deletion past the end", field, "org.a11y.atspi.EditableText", "DeleteText", g_variant_new("(ii)", 0, 40)},
        {"an action that is not there", button, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 5)},
        {"an interface the element lacks", label, "org.a11y.atspi.Value", "GetName", nullptr},
        {"a property that is not there", root, "org.freedesktop.DBus.Properties", "Get",
         g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Colour")},
        {"an unknown coordinate type", button, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 9u)},
        {"an object that never was", "/org/a11y/atspi/accessible/987654", "org.a11y.atspi.Accessible", "GetRole", nullptr},
        {"an object path that is no number", "/org/a11y/atspi/accessible/x1", "org.a11y.atspi.Accessible", "GetRole", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = client->call(bus, c.path, c.interface, c.method, c.parameters);
        EXPECT_FALSE(*reply);
        EXPECT_FALSE(reply->error.empty());
    }
    // The program still answers, and nothing changed.
    EXPECT_EQ(client->name(bus, button), "Plant");
    EXPECT_EQ(*form.name, "Oak");
    EXPECT_EQ(*form.presses, 0);
}

TEST_F(Bridge, AnElementWhoseViewWentAwayIsDefunct) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string extra = find(bus, "/org/a11y/atspi/accessible/root", "Extra");
    ASSERT_NE(extra, "");
    *form.showsExtra = false;
    content->graph().setRoot(form.view());
    ASSERT_TRUE(until([&] { return !content->graph().needsUpdate(); }));
    EXPECT_TRUE(has(client->states(bus, extra), defunct));
    auto role = client->call(bus, extra, "org.a11y.atspi.Accessible", "GetRole");
    EXPECT_FALSE(*role);
}

TEST_F(Bridge, ChangesAreAnnouncedButNotTheTicksOfAClock) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string rounds = find(bus, "/org/a11y/atspi/accessible/root", "Rounds");
    std::string clock = find(bus, "/org/a11y/atspi/accessible/root", "Time left");
    ASSERT_FALSE(rounds.empty() || clock.empty());
    client->listen();
    auto heard = [&](const std::string& line) {
        auto all = client->events();
        return std::find(all.begin(), all.end(), line) != all.end();
    };
    for (int tick = 0; tick < 3; ++tick) {
        --*form.secondsLeft;
        content->graph().setRoot(form.view());
        ASSERT_TRUE(until([&] { return !content->graph().needsUpdate(); }));
    }
    *form.rounds = 9;
    content->graph().setRoot(form.view());
    ASSERT_TRUE(until([&] { return heard("PropertyChange accessible-value " + rounds); })) << ::testing::PrintToString(client->events());
    EXPECT_FALSE(heard("PropertyChange accessible-value " + clock));
    // It still reads as it is now when asked.
    GVariant* value = client->property(bus, clock, "org.a11y.atspi.Accessible", "Name");
    ASSERT_TRUE(value);
    EXPECT_STREQ(g_variant_get_string(value, nullptr), "Time left");
    g_variant_unref(value);
    auto text = client->call(bus, clock, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1));
    ASSERT_TRUE(*text) << text->error;
    const gchar* shown = nullptr;
    g_variant_get(text->value, "(&s)", &shown);
    EXPECT_STREQ(shown, "87 s");
}

// A second window of the kinds of element a toolkit gives roles of their own.
struct Choices {
    std::shared_ptr<int> routine = std::make_shared<int>(1);
    std::shared_ptr<int> minutes = std::make_shared<int>(25);
    std::shared_ptr<std::string> tree = std::make_shared<std::string>("Oak");

    View view() const {
        auto r = routine;
        auto m = minutes;
        auto t = tree;
        std::vector<View> options;
        for (int i = 0; i < 3; ++i) {
            View option = Button(std::vector<std::string>{"Custom", "Classic", "Long"}[static_cast<std::size_t>(i)], [r, i] { *r = i; });
            options.push_back(*r == i ? option.accessibilityAddTraits(AccessibilityTrait::selected) : option);
        }
        Binding<int> number([m] { return *m; }, [m](int v) { *m = v; });
        LazyRows rows{.count = 2, .id = [](std::size_t i) { return ViewID(std::to_string(i)); },
                      .build = [](std::size_t i) { return View(Button(i ? "Tuesday's focus" : "Monday's focus", [] {})); }, .estimatedHeight = {}};
        return VStack(HorizontalAlignment::leading, 8,
                      {
                          HStack(VerticalAlignment::center, 4, ViewList(std::move(options))).accessibilityElement(AccessibilityChildren::contain).accessibilityLabel("Routine"),
                          Text("Minutes"),
                          HStack(VerticalAlignment::center, 4, {IntegerField("Minutes", number), Text("min"), Stepper("Minutes", number, 1, 90)}),
                          Text("Tree name"),
                          TextField("Tree name", Binding<std::string>([t] { return *t; }, [t](std::string v) { *t = std::move(v); })),
                          // A pop-up choice under its title, named with its choice as the start
                          // controls are; and a field whose name says more than the text over it.
                          Text("Project"),
                          Menu(Text("Work"), {MenuItem::button("Work", [] {}), MenuItem::button("Home", [] {})})
                              .accessibilityLabel("Project: Work").accessibilityValue("Work").help("Work"),
                          Text("Intention"),
                          TextField("Intention, optional", Binding<std::string>([t] { return *t; }, [](std::string) {})),
                          Button("Sow", [] {}).help("Plants a tree now"),
                          ZStack({Button("Tree", [] {})}).accessibilityElement(AccessibilityChildren::contain).accessibilityLabel("Dial")
                              .accessibilityValue("25 minutes").accessibilityAdjustableAction([](AccessibilityAdjustment) {}),
                          LazyVList(rows).frame({.height = 120}),
                      })
            .padding(12);
    }
};

// A number on steps, a volume and a dial of whole five minutes, each read anew at every build.
struct Values {
    std::shared_ptr<int> minutes = std::make_shared<int>(25);
    std::shared_ptr<double> volume = std::make_shared<double>(0.5);
    std::shared_ptr<int> dial = std::make_shared<int>(25);
    std::shared_ptr<std::vector<double>> taken = std::make_shared<std::vector<double>>();

    View body(Context&) const {
        auto m = minutes;
        auto v = volume;
        auto d = dial;
        auto t = taken;
        return VStack({
            Stepper("Minutes", Binding<int>([m] { return *m; }, [m](int to) { *m = to; }), 5, 60, 5),
            Slider(Binding<double>([v] { return *v; }, [v](double to) { *v = to; })).accessibilityLabel("Volume"),
            Rectangle()
                .frame(40, 40)
                .focusable()
                .accessibilityElement()
                .accessibilityLabel("Dial")
                .accessibilityValue(std::to_string(*d) + " minutes")
                .accessibilityAdjustableAction([](AccessibilityAdjustment) {})
                .accessibilityRange({double(*d), 5, 180, 5},
                                    [d, t](double to) {
                                        t->push_back(to);
                                        *d = 5 * static_cast<int>(std::lround(to / 5));
                                    }),
        });
    }
};

// Value controls set by a screen reader take the value at once, held within their range and
// rounded as each must (a stepper to its steps, a dial's grid by the view itself, a slider not at
// all), and read back their own range, a slider's in percent of its track as a toolkit's scale
// gives it; each gives its value's words as the attribute screen readers read them from.
TEST_F(Bridge, AValueSetIsTakenAtOnceWithinTheControlsOwnRange) {
    Values form;
    auto values = host.createWindow(display::WindowOptions::normal("Values", {320, 200}));
    values->setContent(std::make_shared<ViewContent>(View(form)));
    values->show();
    std::string bus = registered();
    ASSERT_NE(bus, "");
    const std::string root = "/org/a11y/atspi/accessible/root";
    auto read = [&](const std::string& path, const char* name) {
        GVariant* v = client->property(bus, path, "org.a11y.atspi.Value", name);
        double d = v ? g_variant_get_double(v) : NAN;
        if (v) g_variant_unref(v);
        return d;
    };
    auto words = [&](const std::string& path) {
        auto reply = client->call(bus, path, "org.a11y.atspi.Accessible", "GetAttributes");
        std::string said = "(none)";
        if (!*reply) return said;
        GVariantIter* it = nullptr;
        g_variant_get(reply->value, "(a{ss})", &it);
        const gchar *key = nullptr, *value = nullptr;
        while (g_variant_iter_loop(it, "{&s&s}", &key, &value))
            if (std::string_view(key) == "valuetext") said = value;
        g_variant_iter_free(it);
        return said;
    };
    struct Case {
        const char* name;
        double lower, upper, set, reads;
        const char* said;
    };
    const Case cases[] = {
        {"Minutes", 5, 60, 23, 25, "25"},         {"Minutes", 5, 60, 99, 60, "60"},     {"Minutes", 5, 60, -3, 5, "5"},
        {"Volume", 0, 100, 37, 37, "37%"},        {"Volume", 0, 100, 200, 100, "100%"},
        {"Dial", 5, 180, 23, 25, "25 minutes"},   {"Dial", 5, 180, 60, 60, "60 minutes"}, {"Dial", 5, 180, 1000, 180, "180 minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " set to " + std::to_string(c.set));
        std::string path = find(bus, root, c.name);
        ASSERT_NE(path, "");
        EXPECT_EQ(read(path, "MinimumValue"), c.lower);
        EXPECT_EQ(read(path, "MaximumValue"), c.upper);
        auto set = client->call(bus, path, "org.freedesktop.DBus.Properties", "Set",
                                g_variant_new("(ssv)", "org.a11y.atspi.Value", "CurrentValue", g_variant_new_double(c.set)));
        ASSERT_TRUE(*set) << set->error;
        EXPECT_NEAR(read(path, "CurrentValue"), c.reads, 1e-9);
        EXPECT_EQ(words(path), c.said);
    }
    // The dial was given each value once, within its range: no step of the way; the volume its
    // share of the track.
    EXPECT_EQ(*form.taken, (std::vector<double>{23, 60, 180}));
    EXPECT_DOUBLE_EQ(*form.volume, 1);
}

TEST_F(Bridge, ElementsReadAsTheControlsAToolkitGivesThem) {
    Choices choices;
    auto other = host.createWindow(display::WindowOptions::normal("Choices", {320, 420}));
    other->setContent(std::make_shared<ViewContent>(choices.view()));
    other->show();
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string root = "/org/a11y/atspi/accessible/root";
    auto roleOf = [&](const std::string& path) { return client->role(bus, path); };
    auto relations = [&](const std::string& path) {
        std::map<std::uint32_t, std::vector<std::string>> found;
        auto reply = client->call(bus, path, "org.a11y.atspi.Accessible", "GetRelationSet");
        if (!*reply) return found;
        GVariantIter* it = nullptr;
        g_variant_get(reply->value, "(a(ua(so)))", &it);
        guint32 type = 0;
        GVariantIter* targets = nullptr;
        while (g_variant_iter_loop(it, "(ua(so))", &type, &targets)) {
            const gchar *b = nullptr, *o = nullptr;
            while (g_variant_iter_loop(targets, "(&s&o)", &b, &o)) found[type].push_back(o);
        }
        g_variant_iter_free(it);
        return found;
    };
    constexpr std::uint32_t radio = 44, spin = 52, list = 31, listItem = 32, label = 29, memberOf = 5, labelledBy = 2, labelFor = 1;

    // One choice: radio buttons in a group, the chosen one checked.
    std::string classic = find(bus, root, "Classic"), custom = find(bus, root, "Custom");
    ASSERT_FALSE(classic.empty() || custom.empty());
    EXPECT_EQ(roleOf(classic), radio);
    EXPECT_TRUE(has(client->states(bus, classic), checked));
    EXPECT_FALSE(has(client->states(bus, custom), checked));
    auto group = relations(custom)[memberOf];
    EXPECT_EQ(group.size(), 3u);
    EXPECT_NE(std::find(group.begin(), group.end(), classic), group.end());

    // The field and the stepper of one number: one spin button, with its value and its text.
    auto children = client->children(bus, find(bus, root, "Choices"));
    int spins = 0;
    std::string minutes;
    for (auto& [b, path] : children)
        if (client->name(b, path) == "Minutes" && roleOf(path) == spin) ++spins, minutes = path;
    ASSERT_EQ(spins, 1);
    GVariant* value = client->property(bus, minutes, "org.a11y.atspi.Value", "CurrentValue");
    ASSERT_TRUE(value);
    EXPECT_EQ(g_variant_get_double(value), 25);
    g_variant_unref(value);
    auto text = client->call(bus, minutes, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1));
    ASSERT_TRUE(*text) << text->error;
    const gchar* shown = nullptr;
    g_variant_get(text->value, "(&s)", &shown);
    EXPECT_STREQ(shown, "25");
    EXPECT_TRUE(has(client->states(bus, minutes), editable));
    // Named, not labelled, by the text over it: a screen reader asked where it is would say
    // the words twice, as its label and as its name.
    EXPECT_TRUE(relations(minutes)[labelledBy].empty());
    // A field is labelled by the text over it, which labels it back.
    std::string field = find(bus, root, "Tree name");
    for (auto& [b, path] : children)
        if (client->name(b, path) == "Tree name" && roleOf(path) != label) field = path;
    auto by = relations(field)[labelledBy];
    ASSERT_EQ(by.size(), 1u);
    EXPECT_EQ(roleOf(by[0]), label);
    EXPECT_EQ(relations(by[0])[labelFor], std::vector<std::string>{field});

    // The pop-up choice: a combo box named by its title, which labels it, its choice its text
    // (what a screen reader reads as its value), said once.
    constexpr std::uint32_t comboBox = 11;
    std::string project = findRole(*client, bus, root, "Project", comboBox);
    ASSERT_NE(project, "");
    auto projectBy = relations(project)[labelledBy];
    ASSERT_EQ(projectBy.size(), 1u);
    EXPECT_EQ(client->name(bus, projectBy[0]), "Project");
    auto choice = client->call(bus, project, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1));
    ASSERT_TRUE(*choice) << choice->error;
    const gchar* chosen = nullptr;
    g_variant_get(choice->value, "(&s)", &chosen);
    EXPECT_STREQ(chosen, "Work");
    GVariant* projectAbout = client->property(bus, project, "org.a11y.atspi.Accessible", "Description");
    ASSERT_TRUE(projectAbout);
    EXPECT_STREQ(g_variant_get_string(projectAbout, nullptr), "");
    g_variant_unref(projectAbout);
    // Open, its menu drawn into the window lies under it, named as it is; its value stays.
    auto pressed = client->call(bus, project, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
    ASSERT_TRUE(*pressed) << pressed->error;
    constexpr std::uint32_t menuRole = 33, menuItem = 35;
    std::string opened;
    ASSERT_TRUE(until([&] {
        auto held = client->children(bus, project);
        opened = held.size() == 1 ? held[0].second : "";
        return !opened.empty() && roleOf(opened) == menuRole;
    }));
    EXPECT_EQ(client->name(bus, opened), "Project");
    EXPECT_EQ(roleOf(findRole(*client, bus, opened, "Home", menuItem)), menuItem);
    // A text that says less than a control's name labels nothing: read in its place, it would
    // lose the rest of the name.
    std::string intention = findRole(*client, bus, root, "Intention, optional", 79);
    ASSERT_NE(intention, "");
    EXPECT_TRUE(relations(intention)[labelledBy].empty());

    // The tooltip describes its control.
    GVariant* description = client->property(bus, find(bus, root, "Sow"), "org.a11y.atspi.Accessible", "Description");
    ASSERT_TRUE(description);
    EXPECT_STREQ(g_variant_get_string(description, nullptr), "Plants a tree now");
    g_variant_unref(description);

    // A value control holds nothing: what its view draws inside reads beside it.
    std::string dial = find(bus, root, "Dial");
    EXPECT_EQ(roleOf(dial), spin);
    EXPECT_TRUE(client->children(bus, dial).empty());
    // Its value is its text, what a review of the screen reads where it is drawn.
    auto dialText = client->call(bus, dial, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1));
    ASSERT_TRUE(*dialText) << dialText->error;
    const gchar* dialShows = nullptr;
    g_variant_get(dialText->value, "(&s)", &dialShows);
    EXPECT_STREQ(dialShows, "25 minutes");
    EXPECT_FALSE(find(bus, root, "Tree").empty());

    // A lazy list's rows are items of one list.
    std::string monday = find(bus, root, "Monday's focus");
    ASSERT_FALSE(monday.empty());
    EXPECT_EQ(roleOf(monday), listItem);
    GVariant* parent = client->property(bus, monday, "org.a11y.atspi.Accessible", "Parent");
    ASSERT_TRUE(parent);
    const gchar *parentBus = nullptr, *parentPath = nullptr;
    g_variant_get(parent, "(&s&o)", &parentBus, &parentPath);
    EXPECT_EQ(roleOf(parentPath), list);
    EXPECT_EQ(client->children(bus, parentPath).size(), 2u);
    g_variant_unref(parent);
}

// A menu of the program's own making in a window of its own (the tray's) takes the keyboard as it
// shows: it is told active before its lit item is told focused, and once, not again when the
// window manager then hands it the keyboard.
TEST_F(Bridge, AMenuWindowOfItsOwnIsToldActiveBeforeItsFirstItemAndOnlyOnce) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    client->listen();
    auto panel = std::make_shared<ViewContent>(
        MenuPanel({MenuItem::button("Settings\u2026", [] {}), MenuItem::button("Quit ORVANE", [] {})}, [](std::size_t) {}, 160, {}, true));
    panel->standsAs = PresentationKind::menu;
    auto menu = host.createWindow(display::WindowOptions::popup({{10, 10, 20, 20}, display::PopupEdge::below, 2}, {180, 80}));
    menu->setContent(panel);
    menu->show();
    const std::string root = "/org/a11y/atspi/accessible/root";
    constexpr std::uint32_t popupMenu = 41, active = 1;
    std::string window, item;
    auto index = [&](const std::string& event) {
        auto all = client->events();
        return std::find(all.begin(), all.end(), event) - all.begin();
    };
    ASSERT_TRUE(until([&] {
        window = findRole(*client, bus, root, "", popupMenu);
        item = window.empty() ? "" : find(bus, window, "Settings\u2026");
        return !item.empty() && index("StateChanged focused " + item) < static_cast<std::ptrdiff_t>(client->events().size());
    })) << ::testing::PrintToString(client->events());
    EXPECT_LT(index("StateChanged active " + window), index("StateChanged focused " + item)) << ::testing::PrintToString(client->events());
    EXPECT_TRUE(has(client->states(bus, window), active));
    // The keyboard reaches it: nothing more to tell.
    host.focus(menu.get());
    loop.runUntilIdle();
    client->call(bus, window, "org.a11y.atspi.Accessible", "GetRole");
    auto all = client->events();
    EXPECT_EQ(std::count(all.begin(), all.end(), "StateChanged active " + window), 1) << ::testing::PrintToString(all);
    menu->close();
}

// A menu in a window of its own hangs under the control it opened from, as a toolkit's pop-up
// menu does under its combo box or menu bar item, not beside the program's windows: a screen
// reader going back from it to the control would take that for a way into another window, and
// say the window again. Closed, it leaves the control.
TEST_F(Bridge, AMenuInAWindowOfItsOwnHangsUnderTheControlThatOpenedIt) {
    auto chosen = std::make_shared<std::string>("Work");
    auto choices = [chosen] {
        auto choose = [chosen](const char* project) { return MenuItem::button(project, [chosen, project] { *chosen = project; }); };
        return View(VStack({
            HStack({Menu("File", {MenuItem::button("Close", [] {})}), Menu("Edit", {MenuItem::button("Copy", [] {})})})
                .accessibilityElement(AccessibilityChildren::contain),
            Menu(Text(*chosen), {choose("Work"), choose("Home")}).accessibilityLabel("Project: " + *chosen).accessibilityValue(*chosen),
        }));
    };
    auto popups = host.createWindow(display::WindowOptions::normal("Choices", {300, 200}));
    auto views = std::make_shared<ViewContent>(choices());
    popups->setContent(views);
    views->presentInWindows(host, *popups);
    popups->show();
    std::string bus = registered();
    ASSERT_NE(bus, "");
    const std::string root = "/org/a11y/atspi/accessible/root";
    constexpr std::uint32_t comboBox = 11, menu = 33, popupMenu = 41;
    auto roleOf = [&](const std::string& path) { return client->role(bus, path); };
    auto parentOf = [&](const std::string& path) {
        GVariant* parent = client->property(bus, path, "org.a11y.atspi.Accessible", "Parent");
        const gchar *b = nullptr, *o = nullptr;
        std::string found;
        if (parent) g_variant_get(parent, "(&s&o)", &b, &o), found = o;
        if (parent) g_variant_unref(parent);
        return found;
    };
    auto windowsOfTheProgram = [&] { return client->children(bus, root).size(); };
    // The menu window a control holds ("" while it holds none).
    auto heldMenu = [&](const std::string& control) {
        for (auto& [b, child] : client->children(bus, control))
            if (roleOf(child) == popupMenu) return child;
        return std::string();
    };
    client->listen();
    for (auto [name, role, item] : {std::tuple{"Project", comboBox, "Home"}, std::tuple{"Edit", menu, "Copy"}}) {
        SCOPED_TRACE(name);
        std::string control = findRole(*client, bus, root, name, role);
        ASSERT_NE(control, "");
        auto opened = client->call(bus, control, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
        ASSERT_TRUE(*opened) << opened->error;
        std::string held;
        ASSERT_TRUE(until([&] { return !(held = heldMenu(control)).empty(); }));
        EXPECT_EQ(parentOf(held), control);
        EXPECT_EQ(windowsOfTheProgram(), 2u);
        auto events = client->events();
        EXPECT_NE(std::find(events.begin(), events.end(), "ChildrenChanged add " + control), events.end()) << ::testing::PrintToString(events);
        // Its items are its own, and choosing one closes it.
        std::string choice = find(bus, held, item);
        ASSERT_NE(choice, "");
        auto picked = client->call(bus, choice, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
        ASSERT_TRUE(*picked) << picked->error;
        EXPECT_TRUE(until([&] { return heldMenu(control).empty(); }));
        events = client->events();
        EXPECT_NE(std::find(events.begin(), events.end(), "ChildrenChanged remove " + control), events.end()) << ::testing::PrintToString(events);
        EXPECT_EQ(windowsOfTheProgram(), 2u);
    }
    EXPECT_EQ(*chosen, "Home");
    popups->close();
}

TEST_F(Bridge, TypingIsToldAsTheTextThatChangedAndWhereTheCaretWent) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string field = find(bus, "/org/a11y/atspi/accessible/root", "Tree name");
    client->listen();
    *form.name = "Oak tree";
    content->graph().setRoot(form.view());
    ASSERT_TRUE(until([&] {
        auto all = client->events();
        return std::find(all.begin(), all.end(), "TextChanged insert " + field) != all.end();
    })) << ::testing::PrintToString(client->events());
    // Only what was added, not the text removed and typed again.
    for (const auto& e : client->events()) EXPECT_NE(e, "TextChanged delete " + field);
}

// Where the focus goes is told once the control is there to be read, and before the caret of a
// field that takes it: a screen reader follows the focus only by that word.
TEST_F(Bridge, TheFocusIsToldWhereItWentBeforeTheCaret) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    const std::string root = "/org/a11y/atspi/accessible/root";
    std::string plant = find(bus, root, "Plant");
    host.focus(window.get());
    ASSERT_TRUE(*client->call(bus, plant, "org.a11y.atspi.Component", "GrabFocus"));
    ASSERT_TRUE(until([&] { return has(client->states(bus, plant), 12); }));
    client->listen();
    auto at = [&](const std::string& line) {
        auto all = client->events();
        return std::find(all.begin(), all.end(), line) - all.begin();
    };
    auto heard = [&](const std::string& line) { return at(line) < static_cast<std::ptrdiff_t>(client->events().size()); };
    // The pressed control is replaced by another, a new object, which takes the focus.
    *form.planting = true;
    content->graph().setRoot(form.view());
    std::string stop;
    ASSERT_TRUE(until([&] { return !(stop = find(bus, root, "Stop")).empty() && heard("StateChanged focused " + stop); }))
        << ::testing::PrintToString(client->events());
    EXPECT_NE(stop, plant);
    auto events = client->events();
    auto added = std::find_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("ChildrenChanged add "); });
    EXPECT_LT(added - events.begin(), at("StateChanged focused " + stop)) << ::testing::PrintToString(events);
    // A field that takes the focus: focused first, then where its caret stands.
    std::string field = find(bus, root, "Tree name");
    ASSERT_TRUE(*client->call(bus, field, "org.a11y.atspi.Component", "GrabFocus"));
    ASSERT_TRUE(until([&] { return heard("TextCaretMoved  " + field); })) << ::testing::PrintToString(client->events());
    EXPECT_LT(at("StateChanged focused " + field), at("TextCaretMoved  " + field)) << ::testing::PrintToString(client->events());
}

// What changes unasked is an announcement while a listener asks for those, in whichever form its
// library names the event, unless another listener would read only a notification that shows.
TEST_F(Bridge, AnnouncesWhatChangesUnaskedWhereEveryReaderTakesAnnouncements) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    const std::string registry = "org.a11y.atspi.Registry", path = "/org/a11y/atspi/registry";
    auto ask = [&](RawClient& who, const char* event, bool on) {
        auto reply = who.call(registry, path, "org.a11y.atspi.Registry", on ? "RegisterEvent" : "DeregisterEvent", g_variant_new("(s)", event));
        ASSERT_TRUE(*reply) << reply->error;
    };
    auto announcing = [&](bool on, const std::string& why) {
        ASSERT_TRUE(until([&] { return bridge->hearsAnnouncements() == on; })) << why;
    };
    // Other events of objects are no announcements: asked for throughout.
    ask(*client, "Object:StateChanged:Focused", true);
    for (const char* event : {"object:announcement", "Object:Announcement:", "object:", "Object::"}) {
        ask(*client, event, true);
        announcing(true, std::string(event) + " asked for");
        ask(*client, event, false);
        announcing(false, std::string(event) + " no longer asked for");
    }
    client->listen();
    auto said = [&](const std::string& text, const std::string& how) {
        std::size_t from = client->events().size();
        platform::ui::announceForAccessibility(text);
        EXPECT_TRUE(until([&] {
            auto all = client->events();
            return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), [&](const std::string& e) { return e.starts_with(how); });
        })) << text << ": " << ::testing::PrintToString(client->events());
        auto all = client->events();
        std::string other = how.starts_with("Announcement") ? "StateChanged showing " : "Announcement ";
        for (auto e = all.begin() + static_cast<std::ptrdiff_t>(from); e != all.end(); ++e) EXPECT_FALSE(e->starts_with(other)) << text << ": " << *e;
    };
    ask(*client, "Object:Announcement:", true);
    announcing(true, "announcements asked for");
    said("Tree planted", "Announcement ");
    // A second reader that knows no announcements, only notifications that show.
    RawClient older(a11y.address(), loop);
    ask(older, "Object:StateChanged:Showing", true);
    announcing(false, "a reader that takes no announcements came");
    said("Break over", "StateChanged showing ");
    // The program holds the notice, which lives on while the window that had the keyboard goes:
    // a screen reader reads it after the events come, maybe after the window went.
    std::string notice;
    for (const auto& e : client->events())
        if (e.starts_with("StateChanged showing ")) notice = e.substr(e.rfind(' ') + 1);
    ASSERT_NE(notice, "");
    window->hide();
    loop.runUntilIdle();
    EXPECT_FALSE(has(client->states(bus, notice), defunct));
    EXPECT_EQ(client->name(bus, notice), "Break over");
    GVariant* parent = client->property(bus, notice, "org.a11y.atspi.Accessible", "Parent");
    ASSERT_TRUE(parent);
    const gchar *parentBus = nullptr, *parentPath = nullptr;
    g_variant_get(parent, "(&s&o)", &parentBus, &parentPath);
    EXPECT_STREQ(parentPath, "/org/a11y/atspi/accessible/root");
    g_variant_unref(parent);
    window->show();
    ask(older, "Object:StateChanged:Showing", false);
    announcing(true, "that reader left");
}

TEST_F(Bridge, EachKeyGoesToTheScreenReaderFirstWhichMayKeepIt) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string field = find(bus, "/org/a11y/atspi/accessible/root", "Tree name");
    ASSERT_TRUE(*client->call(bus, field, "org.a11y.atspi.Component", "GrabFocus"));
    host.focus(window.get());
    ASSERT_TRUE(until([&] { return has(client->states(bus, field), 12); }));
    // The screen reader keeps "x" (one of its own commands) and lets the rest through.
    client->listenToKeys([](std::uint32_t keysym) { return keysym == 'x'; });
    auto type = [&](char c) {
        display::KeyEvent key;
        key.keysym = static_cast<std::uint8_t>(c);
        key.text = std::string(1, c);
        host.sendKey(key);
        key.kind = display::KeyEvent::Kind::release;
        host.sendKey(key);
    };
    for (char c : {'s', 'x', 'y'}) type(c);
    ASSERT_TRUE(until([&] { return form.name->ends_with("sy"); })) << *form.name << " heard " << client->keysHeard;
    EXPECT_EQ(form.name->find('x'), std::string::npos) << *form.name;
    EXPECT_EQ(client->keysHeard, 3);
}

TEST_F(Bridge, ComesBackToTheDesktopWhenTheRegistryRestarts) {
    std::string bus = registered();
    ASSERT_NE(bus, "");
    // The registry, ended as a crash ends it (it is our own: the private bus started it).
    auto owner = client->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                              g_variant_new("(s)", "org.a11y.atspi.Registry"));
    ASSERT_TRUE(*owner) << owner->error;
    guint32 pid = 0;
    g_variant_get(owner->value, "(u)", &pid);
    ASSERT_GT(pid, 0u);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(until([&] { return !bridge->isRegistered(); }));
    // Back on the new registry's desktop, found there by a client.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    ASSERT_TRUE(until([&] { return bridge->isRegistered(); }));
    EXPECT_LT(std::chrono::steady_clock::now(), limit) << "back later than a toolkit comes back";
    EXPECT_TRUE(until([&] { return application() == bus; }));
}

// What a screen reader says after an element's name: the tooltip around a control, a hint given to
// a titled picker, a value no other interface carries; and whether a row is open, as its states.
TEST_F(Bridge, DescriptionsCarryTooltipsHintsAndValuesAndDisclosuresTheirStates) {
    content = std::make_shared<ViewContent>(VStack(HorizontalAlignment::leading, 8, {
        Button("Oak", [] {}).help("Plants an oak"),
        Picker("Selected tree", {{"Oak"}, {"Birch"}}, 0, [](int) {}).accessibilityHint("Choose a tree without using the pointer on the forest."),
        Button("Reading", [] {}).accessibilityValue("Completed"),
        Button("Pibbet", [] {}).accessibilityValue("Focusing").accessibilityHint("Click to show session actions"),
        Button("Yesterday", [] {}).accessibilityValue("Collapsed"),
        Button("Today", [] {}).accessibilityValue("Expanded"),
        Button("Project: Work", [] {}).help("Work"),
        Button("Custom once", [] {}).help("Custom"),
        Toggle("Chimes", Binding<bool>([] { return false; }, [](bool) {})),
    }));
    window->setContent(content);
    std::string bus = registered();
    ASSERT_NE(bus, "");
    const std::string root = "/org/a11y/atspi/accessible/root";
    auto description = [&](const std::string& path) {
        GVariant* v = client->property(bus, path, "org.a11y.atspi.Accessible", "Description");
        std::string text = v ? g_variant_get_string(v, nullptr) : "(none)";
        if (v) g_variant_unref(v);
        return text;
    };
    struct Case {
        const char* name;
        std::uint32_t role;
        const char* description;
    };
    const Case cases[] = {
        {"Oak", 43, "Plants an oak"},
        {"Selected tree", 11, "Choose a tree without using the pointer on the forest."},  // combo box
        {"Reading", 43, "Completed"},
        {"Pibbet", 43, "Focusing. Click to show session actions"},
        {"Yesterday", 43, ""},
        // A tooltip that only says words of the name again is not read a second time.
        {"Project: Work", 43, ""},
        {"Custom once", 43, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = findRole(*client, bus, root, c.name, c.role);
        ASSERT_NE(path, "");
        EXPECT_EQ(description(path), c.description);
    }
    // A check box tells whether it is on by its state alone, never by a value read beside it.
    std::string chimes = find(bus, root, "Chimes");
    ASSERT_NE(chimes, "");
    EXPECT_EQ(description(chimes), "");
    // The picker's title and control sit in a group that says nothing of its own.
    std::string picker = findRole(*client, bus, root, "Selected tree", 11);
    auto parent = client->property(bus, picker, "org.a11y.atspi.Accessible", "Parent");
    ASSERT_TRUE(parent);
    const gchar *parentBus = nullptr, *parentPath = nullptr;
    g_variant_get(parent, "(&s&o)", &parentBus, &parentPath);
    EXPECT_EQ(description(parentPath), "");
    g_variant_unref(parent);
    // Open and closed rows: expandable, and expanded or collapsed.
    constexpr std::uint32_t collapsed = 5, expandable = 9, expanded = 10;
    auto yesterday = client->states(bus, findRole(*client, bus, root, "Yesterday", 43));
    EXPECT_TRUE(has(yesterday, expandable) && has(yesterday, collapsed) && !has(yesterday, expanded));
    auto today = client->states(bus, findRole(*client, bus, root, "Today", 43));
    EXPECT_TRUE(has(today, expandable) && has(today, expanded) && !has(today, collapsed));
}

// A day of a history that opens under its header: a long list in a short scroll view, which
// builds only the rows that show.
struct Days {
    View body(Context& context) const {
        auto open = context.state(false);
        const bool opened = open.get();
        const std::size_t sessions = opened ? 60 : 0;
        LazyRows rows{.count = sessions + 2,
                      .id = [](std::size_t i) { return ViewID(static_cast<std::int64_t>(i)); },
                      .build = [open, opened, sessions](std::size_t i) -> View {
                          if (i == 0)
                              return Button("Monday", [open] { open.set(!open.get()); }).accessibilityValue(opened ? "Expanded" : "Collapsed");
                          if (i == sessions + 1) return Button("Sunday", [] {}).accessibilityValue("Collapsed");
                          return Button("Session " + std::to_string(i), [] {});
                      },
                      .estimatedHeight = {}};
        return ScrollView(LazyVList(rows)).frame({.height = 150});
    }
};

TEST_F(Bridge, AListCountsEveryRowPlacesEachAtItsIndexAndTellsAHeaderOpening) {
    content = std::make_shared<ViewContent>(View(Days{}));
    window->setContent(content);
    std::string bus = registered();
    ASSERT_NE(bus, "");
    const std::string root = "/org/a11y/atspi/accessible/root";
    auto integer = [&](const std::string& path, const char* name) {
        GVariant* v = client->property(bus, path, "org.a11y.atspi.Accessible", name);
        int n = v ? g_variant_get_int32(v) : -1;
        if (v) g_variant_unref(v);
        return n;
    };
    auto indexOf = [&](const std::string& path) {
        auto reply = client->call(bus, path, "org.a11y.atspi.Accessible", "GetIndexInParent");
        gint32 i = -1;
        if (*reply) g_variant_get(reply->value, "(i)", &i);
        return i;
    };
    auto parentOf = [&](const std::string& path) {
        GVariant* v = client->property(bus, path, "org.a11y.atspi.Accessible", "Parent");
        const gchar *b = nullptr, *o = nullptr;
        if (v) g_variant_get(v, "(&s&o)", &b, &o);
        std::string parent = o ? o : "";
        if (v) g_variant_unref(v);
        return parent;
    };
    std::string monday = find(bus, root, "Monday");
    ASSERT_NE(monday, "");
    client->listen();
    auto pressed = client->call(bus, monday, "org.a11y.atspi.Action", "DoAction", g_variant_new("(i)", 0));
    ASSERT_TRUE(*pressed) << pressed->error;
    // Opened, and told so, both ways: a screen reader keeps the states it was told and says the
    // one still set, so a header left "collapsed" is heard closed.
    for (const char* change : {"StateChanged expanded ", "StateChanged collapsed "})
        ASSERT_TRUE(until([&] {
            auto all = client->events();
            return std::find(all.begin(), all.end(), change + monday) != all.end();
        })) << ::testing::PrintToString(client->events());
    constexpr std::uint32_t expanded = 10, showing = 25;
    EXPECT_TRUE(has(client->states(bus, monday), expanded));

    // The list holds every row, built or not, each at its own index: the header, sixty sessions
    // and the next day's header, though only the first few show.
    std::string list = parentOf(monday);
    EXPECT_EQ(integer(list, "ChildCount"), 62);
    std::string third = find(bus, list, "Session 3");
    ASSERT_NE(third, "");
    EXPECT_EQ(indexOf(third), 3);
    auto last = client->call(bus, list, "org.a11y.atspi.Accessible", "GetChildAtIndex", g_variant_new("(i)", 61));
    ASSERT_TRUE(*last) << last->error;
    const gchar *lastBus = nullptr, *lastPath = nullptr;
    g_variant_get(last->value, "((&s&o))", &lastBus, &lastPath);
    EXPECT_EQ(client->role(bus, lastPath), 32u);  // a list item
    EXPECT_FALSE(has(client->states(bus, lastPath), showing));
    EXPECT_EQ(indexOf(lastPath), 61);

    // Scrolled to its end, the rows that come into view and those that leave it are the rows they
    // were: the same objects in the same places, the list telling of no child coming or going.
    auto rows = client->children(bus, list);
    std::size_t mark = client->events().size();
    host.sendScroll(*window, {.location = {100, 75}, .screenLocation = {100, 75}, .deltaX = 0, .deltaY = -5000, .modifiers = {}});
    ASSERT_TRUE(until([&] { return has(client->states(bus, lastPath), showing) && !has(client->states(bus, third), showing); }));
    EXPECT_EQ(client->name(bus, lastPath), "Sunday");
    EXPECT_EQ(client->children(bus, list), rows);
    auto all = client->events();
    for (std::size_t i = mark; i < all.size(); ++i) EXPECT_NE(all[i].rfind("ChildrenChanged", 0), 0u) << all[i];
}

// A text as flat review reads it: line by line as drawn, word by word, each character and range
// where its ink is.
TEST_F(Bridge, TextIsReadByLineAndWordWhereItIsDrawn) {
    const std::string sentence = "Ending early keeps the time in your history, but no tree is planted.";
    // Black on white, whatever the appearance.
    content = std::make_shared<ViewContent>(
        VStack(HorizontalAlignment::leading, 0, {Text(sentence).frame({.width = 150})}).padding(20).foreground(Color::black()).background(Color::white()));
    window->setContent(content);
    std::string bus = registered();
    ASSERT_NE(bus, "");
    std::string text = find(bus, "/org/a11y/atspi/accessible/root", sentence);
    ASSERT_NE(text, "");
    const char* iface = "org.a11y.atspi.Text";
    struct Stretch {
        std::string text;
        gint32 from = -1, to = -1;
    };
    auto stretch = [&](const char* method, gint32 offset, std::uint32_t boundary) {
        auto reply = client->call(bus, text, iface, method, g_variant_new("(iu)", offset, boundary));
        Stretch s;
        const gchar* t = nullptr;
        if (*reply) g_variant_get(reply->value, "(&sii)", &t, &s.from, &s.to);
        if (t) s.text = t;
        return s;
    };
    struct Box {
        gint32 x = 0, y = 0, width = 0, height = 0;
    };
    auto range = [&](gint32 from, gint32 to) {
        auto reply = client->call(bus, text, iface, "GetRangeExtents", g_variant_new("(iiu)", from, to, 1u));
        Box b;
        if (*reply) g_variant_get(reply->value, "(iiii)", &b.x, &b.y, &b.width, &b.height);
        EXPECT_TRUE(*reply) << reply->error;
        return b;
    };
    constexpr std::uint32_t wordStart = 1, lineStart = 5;
    // Drawn on several lines, read one at a time, each below the one before.
    auto first = stretch("GetTextAtOffset", 0, lineStart);
    ASSERT_EQ(first.from, 0);
    ASSERT_GT(first.to, 0);
    ASSERT_LT(first.to, static_cast<gint32>(sentence.size()));
    EXPECT_TRUE(sentence.starts_with(first.text)) << first.text;
    auto second = stretch("GetTextAtOffset", first.to, lineStart);
    EXPECT_EQ(second.from, first.to);
    EXPECT_EQ(stretch("GetTextAfterOffset", 0, lineStart).from, first.to);
    EXPECT_EQ(stretch("GetTextBeforeOffset", first.to, lineStart).text, first.text);
    Box line1 = range(first.from, first.to), line2 = range(second.from, second.to);
    EXPECT_GT(line1.width, 0);
    EXPECT_GE(line2.y, line1.y + line1.height - 1);
    // Words, and the words around one.
    EXPECT_EQ(stretch("GetTextAtOffset", 8, wordStart).text, "early");
    EXPECT_EQ(stretch("GetTextAfterOffset", 8, wordStart).text, "keeps");
    EXPECT_EQ(stretch("GetTextBeforeOffset", 8, wordStart).text, "Ending");
    // Each character in its place, and the one found at its middle.
    Box e = range(0, 1), n = range(1, 2);
    EXPECT_GT(n.x, e.x);
    auto at = client->call(bus, text, iface, "GetOffsetAtPoint", g_variant_new("(iiu)", n.x + n.width / 2, n.y + n.height / 2, 1u));
    ASSERT_TRUE(*at) << at->error;
    gint32 offset = -1;
    g_variant_get(at->value, "(i)", &offset);
    EXPECT_EQ(offset, 1);
    auto character = client->call(bus, text, iface, "GetCharacterExtents", g_variant_new("(iu)", 1, 1u));
    ASSERT_TRUE(*character) << character->error;
    Box c;
    g_variant_get(character->value, "(iiii)", &c.x, &c.y, &c.width, &c.height);
    EXPECT_EQ(std::make_tuple(c.x, c.y, c.width, c.height), std::make_tuple(n.x, n.y, n.width, n.height));

    // What the window shows: ink inside the first word's box, none in the space after it.
    orvane::testing::TempDirectory folder;
    window->displayIfNeeded();
    auto written = host.writeVisibleWindows(folder.path());
    ASSERT_EQ(written.size(), 1u);
    cairo_surface_t* image = cairo_image_surface_create_from_png(written.front().c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    auto pixel = [&](int x, int y) { return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4); };
    const std::uint32_t background = pixel(2, 2);
    auto inked = [&](const Box& b) {
        int count = 0;
        for (int y = b.y; y < b.y + b.height; ++y)
            for (int x = b.x; x < b.x + b.width; ++x) count += pixel(x, y) != background;
        return count;
    };
    Box word = range(0, 6), space = range(6, 7);
    EXPECT_GT(inked(word), 0);
    EXPECT_EQ(inked({space.x + 1, space.y, space.width - 2, space.height}), 0);
    // Nothing of the first line lies outside its box.
    EXPECT_EQ(inked({line1.x + line1.width + 1, line1.y + 2, 30, line1.height - 4}), 0);
    cairo_surface_destroy(image);
}

} // namespace
} // namespace orvane::atspi_bridge_test
