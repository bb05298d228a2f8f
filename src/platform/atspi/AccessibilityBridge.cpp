// The bus side of the bridge: finding the accessibility bus, following the session's status,
// registering with the registry and carrying calls to the main thread. Everything here except
// the constructor, the destructor and the posted tasks runs on the GIO thread.

#include "platform/atspi/AccessibilityBridge.h"

#include "platform/atspi/AccessibleTree.h"
#include "platform/atspi/AtspiProtocol.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/InputEvent.h"
#include "platform/display/Window.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/AccessibilityAnnouncements.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <mutex>

namespace orvane::platform::atspi {

namespace bridge_detail {

constexpr const char* launcherName = "org.a11y.Bus";
constexpr const char* launcherPath = "/org/a11y/bus";
constexpr const char* statusInterface = "org.a11y.Status";
constexpr const char* socketInterface = "org.a11y.atspi.Socket";
constexpr const char* registryPath = "/org/a11y/atspi/registry";
constexpr const char* registryInterface = "org.a11y.atspi.Registry";
constexpr const char* keysPath = "/org/a11y/atspi/registry/deviceeventcontroller";
constexpr const char* keysInterface = "org.a11y.atspi.DeviceEventController";
// How long a key waits for assistive technology's word before the program acts on it anyway.
constexpr int keyPatienceMilliseconds = 3000;
// The registry went away: it is asked for again (which starts it on the bus) after this, then
// after twice as long each time, up to the longest.
constexpr guint firstRetryMilliseconds = 1000;
constexpr guint longestRetryMilliseconds = 30000;

// The modifier bits of the protocol's key events: the X server's.
std::uint32_t modifierMask(display::Modifiers m) {
    using display::Modifier;
    std::uint32_t mask = 0;
    if (m.has(Modifier::shift)) mask |= 1u << 0;
    if (m.has(Modifier::capsLock)) mask |= 1u << 1;
    if (m.has(Modifier::control)) mask |= 1u << 2;
    if (m.has(Modifier::alt)) mask |= 1u << 3;
    if (m.has(Modifier::numLock)) mask |= 1u << 4;
    if (m.has(Modifier::super)) mask |= 1u << 6;
    return mask;
}

// A key as a toolkit hands it to the registry (which passes it on to its listeners widened): the
// code and the modifiers in 16 bits. Keys that type nothing go without a string: the listeners
// name them by their keysym.
GVariant* keyEventBody(const display::KeyEvent& key) {
    bool typed = !key.text.empty();
    return g_variant_new("((uinnisb))", key.kind == display::KeyEvent::Kind::press ? 0u : 1u, static_cast<gint32>(key.keysym),
                         static_cast<gint16>(key.keycode), static_cast<gint16>(modifierMask(key.modifiers)), static_cast<gint32>(key.timestamp),
                         key.text.c_str(), typed);
}

// A call from a client, answered exactly once: by the main thread, or with an error when the
// program went away first.
class PendingCall {
public:
    explicit PendingCall(GDBusMethodInvocation* invocation) : invocation_(invocation) {}
    ~PendingCall() {
        if (invocation_) g_dbus_method_invocation_return_dbus_error(invocation_, "org.freedesktop.DBus.Error.Failed", "The program is closing");
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    GDBusMethodInvocation* invocation() const { return invocation_; }
    void reply(const Answer& answer) {
        if (answer.value) g_dbus_method_invocation_return_value(invocation_, answer.value);
        else g_dbus_method_invocation_return_dbus_error(invocation_, answer.errorName.c_str(), answer.errorMessage.c_str());
        invocation_ = nullptr;  // returning takes the invocation
    }

private:
    GDBusMethodInvocation* invocation_;
};

// The reply of a finished call, or null when it failed (`cancelled`: because we stopped it).
GVariant* finished(GObject* source, GAsyncResult* result, bool* cancelled = nullptr) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (error) {
        if (cancelled) *cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
    }
    return reply;
}

using Connection = std::shared_ptr<GDBusConnection>;
Connection hold(GDBusConnection* c) {
    return Connection(c, [](GDBusConnection* c) {
        if (c) g_object_unref(c);
    });
}

} // namespace bridge_detail

using namespace bridge_detail;

namespace bridge_detail {
// The bridge whose registry hears the process's keys (the latest made).
std::weak_ptr<std::function<bool(display::Window&, const display::KeyEvent&)>>& currentKeys() {
    static std::weak_ptr<std::function<bool(display::Window&, const display::KeyEvent&)>> keys;
    return keys;
}
} // namespace bridge_detail

// The main thread's part: the tree and what tests read.
struct AccessibilityBridge::MainSide {
    MainSide(RunLoop& loop, display::DisplayHost& display, Signal<bool>& changed) : tree(loop, display), registrationChanged(changed) {}
    AccessibleTree tree;
    Signal<bool>& registrationChanged;
    Subscription announcements;
};

// The GIO thread's part. Shared with the callbacks GDBus holds, so it outlives them.
struct AccessibilityBridge::Link : std::enable_shared_from_this<AccessibilityBridge::Link> {
    RunLoop& loop;
    Options options;
    std::weak_ptr<MainSide> main;
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* session = nullptr;
    guint launcherWatch = 0;
    guint statusSubscription = 0;
    bool launcherPresent = false;
    bool wanted = false;
    // The accessibility bus, while joined (or joining).
    Connection bus;
    bool joining = false;
    guint subtree = 0;
    guint cacheObject = 0;
    std::atomic<bool> registered{false};
    std::atomic<bool> settled{false};
    // The events the registry's listeners asked for, by listener (its bus name): whether what
    // changes unasked can go as an announcement.
    std::map<std::string, std::multiset<std::string>> listenedEvents;
    guint listenersRegistered = 0, listenersDeregistered = 0;
    std::atomic<bool> announcementsHeard{false};
    // The registry's name on the bus, watched: it may restart, and we embed again when it does.
    guint registryWatch = 0;
    bool embedding = false;
    GSource* retry = nullptr;
    guint retryDelay = firstRetryMilliseconds;
    gulong closedHandler = 0;
    // The thread the link lives on, for what the main thread asks of the bus.
    dbus::GioThread* thread = nullptr;

    // Calls of clients wait here for the main thread, which answers them in order: from its loop,
    // or while a key waits for assistive technology (which asks about the focus as it decides).
    std::mutex callsMutex;
    std::condition_variable callsArrived;
    std::deque<std::function<void()>> calls;
    struct KeyAnswer {
        bool answered = false;
        bool consumed = false;
    };

    Link(RunLoop& l, Options o, std::weak_ptr<MainSide> m) : loop(l), options(std::move(o)), main(std::move(m)) {}
    ~Link() { g_object_unref(cancellable); }

    // A reference for a GDBus callback's user data; the callback releases it.
    std::shared_ptr<Link>* ticket() { return new std::shared_ptr<Link>(shared_from_this()); }
    static std::shared_ptr<Link> redeem(gpointer data) {
        auto* held = static_cast<std::shared_ptr<Link>*>(data);
        std::shared_ptr<Link> self = *held;
        delete held;
        return self;
    }

    // What the display names (read on the main thread, before the link starts).
    std::string displayAddress;

    // Given to us, in the order assistive technology's library looks: ours, the environment's,
    // the display's.
    std::string givenAddress() const {
        if (options.accessibilityBusAddress) return *options.accessibilityBusAddress;
        const char* variable = std::getenv("AT_SPI_BUS_ADDRESS");
        if (variable && *variable) return variable;
        return displayAddress;
    }

    void begin() {
        session = dbus::connectBus(options.sessionBusAddress, dbus::BusType::session);
        if (!session) {
            setWanted(!givenAddress().empty());
            return;
        }
        statusSubscription = g_dbus_connection_signal_subscribe(session, launcherName, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                                                launcherPath, statusInterface, G_DBUS_SIGNAL_FLAGS_NONE, statusChanged, this,
                                                                nullptr);
        launcherWatch = g_bus_watch_name_on_connection(session, launcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, launcherAppeared,
                                                       launcherVanished, this, nullptr);
    }

    void end() {
        g_cancellable_cancel(cancellable);
        leave();
        if (launcherWatch) g_bus_unwatch_name(launcherWatch);
        if (statusSubscription) g_dbus_connection_signal_unsubscribe(session, statusSubscription);
        launcherWatch = statusSubscription = 0;
        if (session) g_object_unref(session);
        session = nullptr;
    }

    // --- The session's status.

    static void launcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<Link*>(data);
        self->launcherPresent = true;
        g_dbus_connection_call(self->session, launcherName, launcherPath, "org.freedesktop.DBus.Properties", "GetAll",
                               g_variant_new("(s)", statusInterface), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                               self->cancellable, statusRead, self->ticket());
    }

    static void launcherVanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<Link*>(data);
        self->launcherPresent = false;
        // Without the session's word, only an address given to us asks for the bus.
        self->setWanted(!self->givenAddress().empty());
    }

    static void statusRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto self = redeem(data);
        bool cancelled = false;
        GVariant* reply = finished(source, result, &cancelled);
        if (!reply) {
            if (!cancelled) self->setWanted(false);
            return;
        }
        GVariant* properties = g_variant_get_child_value(reply, 0);
        self->applyStatus(properties);
        g_variant_unref(properties);
        g_variant_unref(reply);
    }

    static void statusChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
        auto* self = static_cast<Link*>(data);
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        self->applyStatus(changed);
        g_variant_unref(changed);
    }

    bool enabled = false, screenReader = false;
    void applyStatus(GVariant* properties) {
        gboolean b = FALSE;
        if (g_variant_lookup(properties, "IsEnabled", "b", &b)) enabled = b;
        if (g_variant_lookup(properties, "ScreenReaderEnabled", "b", &b)) screenReader = b;
        setWanted(enabled || screenReader);
    }

    void setWanted(bool on) {
        wanted = on;
        if (on && !bus && !joining) join();
        else if (!on && (bus || joining)) leave();
        if (!on || registered) settled = true;
    }

    // --- Joining the accessibility bus.

    void join() {
        joining = true;
        std::string given = givenAddress();
        if (!given.empty() || !session || !launcherPresent) {
            if (given.empty()) {
                joining = false;
                settled = true;
                return;
            }
            connectTo(given);
            return;
        }
        g_dbus_connection_call(session, launcherName, launcherPath, launcherName, "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable, addressRead, ticket());
    }

    static void addressRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto self = redeem(data);
        GVariant* reply = finished(source, result);
        if (!reply) {
            self->joining = false;
            self->settled = true;
            return;
        }
        const gchar* address = nullptr;
        g_variant_get(reply, "(&s)", &address);
        std::string found = address ? address : "";
        g_variant_unref(reply);
        if (!self->joining) return;  // left meanwhile
        if (found.empty()) {
            self->joining = false;
            self->settled = true;
            return;
        }
        self->connectTo(found);
    }

    void connectTo(const std::string& address) {
        g_dbus_connection_new_for_address(address.c_str(),
                                          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                          nullptr, cancellable, connected, ticket());
    }

    static void connected(GObject*, GAsyncResult* result, gpointer data) {
        auto self = redeem(data);
        GError* error = nullptr;
        GDBusConnection* c = g_dbus_connection_new_for_address_finish(result, &error);
        if (!c) {
            g_error_free(error);
            self->joining = false;
            self->settled = true;
            return;
        }
        if (!self->joining) {
            g_dbus_connection_close(c, nullptr, nullptr, nullptr);
            g_object_unref(c);
            return;
        }
        g_dbus_connection_set_exit_on_close(c, FALSE);
        self->bus = hold(c);
        self->closedHandler = g_signal_connect(c, "closed", G_CALLBACK(busClosed), self.get());
        self->serve();
    }

    // The accessibility bus went away (its launcher restarted): we join the new one once it is
    // there.
    static void busClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
        auto* self = static_cast<Link*>(data);
        self->leave();
        if (self->wanted) self->later(firstRetryMilliseconds, [](Link& link) {
            if (link.wanted && !link.bus && !link.joining) link.join();
        });
    }

    // Runs `then` on this thread after `milliseconds`, unless the link leaves first.
    void later(guint milliseconds, void (*then)(Link&)) {
        cancelRetry();
        retry = g_timeout_source_new(milliseconds);
        struct Pending {
            std::shared_ptr<Link> link;
            void (*then)(Link&);
        };
        g_source_set_callback(
            retry,
            [](gpointer data) -> gboolean {
                auto* pending = static_cast<Pending*>(data);
                Link& link = *pending->link;
                g_source_unref(link.retry);
                link.retry = nullptr;
                pending->then(link);
                return G_SOURCE_REMOVE;
            },
            new Pending{shared_from_this(), then}, [](gpointer data) { delete static_cast<Pending*>(data); });
        g_source_attach(retry, g_main_context_get_thread_default());
    }

    void cancelRetry() {
        if (!retry) return;
        g_source_destroy(retry);
        g_source_unref(retry);
        retry = nullptr;
    }

    static const GDBusInterfaceVTable* vtable() {
        static const GDBusInterfaceVTable table{methodCall, nullptr, nullptr, {}};
        return &table;
    }

    static GDBusInterfaceInfo** subtreeInterfaces(GDBusConnection*, const gchar*, const gchar*, const gchar*, gpointer) {
        // Every object is offered every interface here; which ones it has is the main thread's to
        // say, and a call to one it lacks is answered with an error there.
        GDBusNodeInfo* all = protocolInterfaces();
        GPtrArray* list = g_ptr_array_new();
        for (GDBusInterfaceInfo** i = all->interfaces; *i; ++i)
            if (std::string_view((*i)->name) != cacheInterface) g_ptr_array_add(list, g_dbus_interface_info_ref(*i));
        g_ptr_array_add(list, nullptr);
        return reinterpret_cast<GDBusInterfaceInfo**>(g_ptr_array_free(list, FALSE));
    }

    static const GDBusInterfaceVTable* subtreeDispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, gpointer* data,
                                                       gpointer self) {
        *data = self;
        return vtable();
    }

    static gchar** subtreeEnumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
        gchar** none = g_new0(gchar*, 1);
        return none;
    }

    void serve() {
        static const GDBusSubtreeVTable subtreeTable{subtreeEnumerate, subtreeInterfaces, subtreeDispatch, {}};
        subtree = g_dbus_connection_register_subtree(bus.get(), objectPrefix, &subtreeTable, G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES,
                                                     this, nullptr, nullptr);
        cacheObject = g_dbus_connection_register_object(bus.get(), cachePath, protocolInterface(cacheInterface), vtable(), this, nullptr, nullptr);
        std::string name = g_dbus_connection_get_unique_name(bus.get());
        Connection connection = bus;
        loop.post([main = main, name, connection] {
            auto side = main.lock();
            if (!side) return;
            side->tree.start(name, [connection](const std::string& path, const char* interface, const char* member, GVariant* body) {
                g_dbus_connection_emit_signal(connection.get(), nullptr, path.c_str(), interface, member, body, nullptr);
            });
        });
        // Embedding waits for the registry's name: there now, or once it (re)starts.
        registryWatch = g_bus_watch_name_on_connection(bus.get(), registryName, G_BUS_NAME_WATCHER_FLAGS_NONE, registryAppeared,
                                                       registryVanished, this, nullptr);
    }

    static void registryAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        auto* self = static_cast<Link*>(data);
        self->retryDelay = firstRetryMilliseconds;
        if (!self->registered) self->embed();
    }

    static void registryVanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* self = static_cast<Link*>(data);
        if (!self->bus) return;
        bool was = self->registered.exchange(false);
        if (was) self->loop.post([main = self->main] {
            if (auto side = main.lock()) side->registrationChanged.emit(false);
        });
        // Not there at first: asking for it starts it. Gone while we were embedded: it is
        // restarting, or is asked for again a moment later.
        if (!was && self->retryDelay == firstRetryMilliseconds && !self->retry) self->embed();
        else self->retryEmbedding();
    }

    void retryEmbedding() {
        guint delay = retryDelay;
        retryDelay = std::min(retryDelay * 2, longestRetryMilliseconds);
        later(delay, [](Link& link) {
            if (link.bus && !link.registered) link.embed();
        });
    }

    // --- What the registry's listeners hear.

    // An event as a listener asked for it, in one form. The registry tells them as the client's
    // library gave them, in the form the bus sends ("Object:StateChanged:Showing", "Object::") or
    // in the one clients name them by ("object:state-changed:showing"): case, dashes and empty
    // trailing parts count for nothing.
    static std::string plainEvent(const std::string& event) {
        std::string plain;
        for (char c : event)
            if (c != '-') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        while (!plain.empty() && plain.back() == ':') plain.pop_back();
        return plain;
    }
    // Whether the event covers `kind`: it is that event, or everything of its kind.
    static bool covers(const std::string& event, const std::string& kind) {
        std::string plain = plainEvent(event), wanted = plainEvent(kind);
        return plain.empty() || (wanted.starts_with(plain) && (plain.size() == wanted.size() || wanted[plain.size()] == ':')) ||
               (plain.starts_with(wanted) && plain[wanted.size()] == ':');
    }

    // Announcements go only where every listener that would read a shown notification (a screen
    // reader that knows no announcements, such as Orca 43) takes them too: else one of them would
    // hear nothing.
    void listenersChanged() {
        bool taken = false, missed = false;
        for (const auto& [listener, events] : listenedEvents) {
            auto any = [&](const std::string& wanted) { return std::any_of(events.begin(), events.end(), [&](const auto& e) { return covers(e, wanted); }); };
            bool announcements = any("object:announcement");
            taken = taken || announcements;
            missed = missed || (!announcements && any("object:state-changed:showing"));
        }
        announcementsHeard = taken && !missed;
    }

    void followListeners() {
        if (!bus) return;
        if (!listenersRegistered) {
            auto changed = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* member, GVariant* parameters, gpointer data) {
                auto* self = static_cast<Link*>(data);
                // The listener and its event, then (from a registry that sends them) the
                // properties it wants with each event.
                if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(parameters) < 2) return;
                GVariant* who = g_variant_get_child_value(parameters, 0);
                GVariant* named = g_variant_get_child_value(parameters, 1);
                bool text = g_variant_is_of_type(who, G_VARIANT_TYPE_STRING) && g_variant_is_of_type(named, G_VARIANT_TYPE_STRING);
                std::string listener = text ? g_variant_get_string(who, nullptr) : "", event = text ? g_variant_get_string(named, nullptr) : "";
                g_variant_unref(who);
                g_variant_unref(named);
                if (!text) return;
                auto& events = self->listenedEvents[listener];
                if (std::string_view(member) == "EventListenerRegistered") events.insert(event);
                else if (auto at = events.find(event); at != events.end()) events.erase(at);
                if (events.empty()) self->listenedEvents.erase(listener);
                self->listenersChanged();
            };
            listenersRegistered = g_dbus_connection_signal_subscribe(bus.get(), registryName, registryInterface, "EventListenerRegistered",
                                                                     registryPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, changed, this, nullptr);
            listenersDeregistered = g_dbus_connection_signal_subscribe(bus.get(), registryName, registryInterface, "EventListenerDeregistered",
                                                                       registryPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, changed, this, nullptr);
        }
        g_dbus_connection_call(bus.get(), registryName, registryPath, registryInterface, "GetRegisteredEvents", nullptr, G_VARIANT_TYPE("(a(ss))"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable, listenersRead, ticket());
    }

    static void listenersRead(GObject* source, GAsyncResult* result, gpointer data) {
        auto self = redeem(data);
        GVariant* reply = finished(source, result);
        if (!reply) return;
        self->listenedEvents.clear();
        GVariantIter* it = nullptr;
        g_variant_get(reply, "(a(ss))", &it);
        const gchar *listener = nullptr, *event = nullptr;
        while (g_variant_iter_loop(it, "(&s&s)", &listener, &event)) self->listenedEvents[listener].insert(event);
        g_variant_iter_free(it);
        g_variant_unref(reply);
        self->listenersChanged();
    }

    void embed() {
        if (embedding || !bus) return;
        embedding = true;
        std::string name = g_dbus_connection_get_unique_name(bus.get());
        g_dbus_connection_call(bus.get(), registryName, rootPath, socketInterface, "Embed", g_variant_new("((so))", name.c_str(), rootPath),
                               G_VARIANT_TYPE("((so))"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, embedded, ticket());
    }

    static void embedded(GObject* source, GAsyncResult* result, gpointer data) {
        auto self = redeem(data);
        bool cancelled = false;
        GVariant* reply = finished(source, result, &cancelled);
        self->embedding = false;
        if (!reply) {
            self->settled = true;
            if (!cancelled && self->bus) self->retryEmbedding();
            return;
        }
        const gchar *desktopBus = nullptr, *desktopPath = nullptr;
        g_variant_get(reply, "((&s&o))", &desktopBus, &desktopPath);
        std::string bus = desktopBus, path = desktopPath;
        g_variant_unref(reply);
        if (!self->joining || !self->bus) return;
        self->registered = true;
        self->settled = true;
        self->retryDelay = firstRetryMilliseconds;
        self->followListeners();
        self->loop.post([main = self->main, bus, path] {
            auto side = main.lock();
            if (!side) return;
            side->tree.setDesktop(bus, path);
            side->registrationChanged.emit(true);
        });
    }

    void leave() {
        bool was = registered.exchange(false);
        joining = false;
        embedding = false;
        cancelRetry();
        if (registryWatch) g_bus_unwatch_name(registryWatch);
        registryWatch = 0;
        if (bus) {
            if (listenersRegistered) g_dbus_connection_signal_unsubscribe(bus.get(), listenersRegistered);
            if (listenersDeregistered) g_dbus_connection_signal_unsubscribe(bus.get(), listenersDeregistered);
            listenersRegistered = listenersDeregistered = 0;
            listenedEvents.clear();
            announcementsHeard = false;
            if (closedHandler) g_signal_handler_disconnect(bus.get(), closedHandler);
            closedHandler = 0;
            std::string name = g_dbus_connection_get_unique_name(bus.get());
            if (was)
                g_dbus_connection_call(bus.get(), registryName, rootPath, socketInterface, "Unembed", g_variant_new("((so))", name.c_str(), rootPath),
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
            if (subtree) g_dbus_connection_unregister_subtree(bus.get(), subtree);
            if (cacheObject) g_dbus_connection_unregister_object(bus.get(), cacheObject);
            subtree = cacheObject = 0;
            g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
            g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
            bus.reset();
        }
        loop.post([main = main, was] {
            auto side = main.lock();
            if (!side) return;
            side->tree.stop();
            if (was) side->registrationChanged.emit(false);
        });
    }

    // --- Calls from clients.

    static void methodCall(GDBusConnection*, const gchar*, const gchar* path, const gchar* interface, const gchar* method, GVariant*,
                           GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<Link*>(data);
        auto call = std::make_shared<PendingCall>(invocation);
        Call what{path, interface, method, nullptr};
        self->queue([main = self->main, call, what]() mutable {
            auto side = main.lock();
            if (!side) return;  // the pending call answers with an error
            what.parameters = g_dbus_method_invocation_get_parameters(call->invocation());
            call->reply(side->tree.answer(what));
        });
    }

    void queue(std::function<void()> task) {
        {
            std::lock_guard lock(callsMutex);
            calls.push_back(std::move(task));
        }
        callsArrived.notify_all();
        loop.post([self = shared_from_this()] { self->answerCalls(); });
    }

    // Main thread.
    void answerCalls() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(callsMutex);
                if (calls.empty()) return;
                task = std::move(calls.front());
                calls.pop_front();
            }
            task();
        }
    }

    // --- Keys, on the main thread: the registry hands each to the assistive technology that
    // listens, which may keep it (a screen reader's own command). Answers whether it was kept.
    bool notifyKey(const display::KeyEvent& key) {
        if (!registered || !thread) return false;
        auto answer = std::make_shared<KeyAnswer>();
        GVariant* body = g_variant_ref_sink(keyEventBody(key));
        thread->invoke([self = shared_from_this(), answer, body] {
            if (self->bus && self->registered) {
                auto* held = new std::pair<std::shared_ptr<Link>, std::shared_ptr<KeyAnswer>>(self, answer);
                g_dbus_connection_call(self->bus.get(), registryName, keysPath, keysInterface, "NotifyListenersSync", body, G_VARIANT_TYPE("(b)"),
                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, keyPatienceMilliseconds, self->cancellable, keyAnswered, held);
            } else {
                self->answerKey(*answer, false);
            }
            g_variant_unref(body);
        });
        auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(keyPatienceMilliseconds + 500);
        std::unique_lock lock(callsMutex);
        while (!answer->answered) {
            if (!calls.empty()) {
                lock.unlock();
                answerCalls();
                lock.lock();
                continue;
            }
            if (callsArrived.wait_until(lock, limit) == std::cv_status::timeout) break;
        }
        return answer->answered && answer->consumed;
    }

    static void keyAnswered(GObject* source, GAsyncResult* result, gpointer data) {
        auto* held = static_cast<std::pair<std::shared_ptr<Link>, std::shared_ptr<KeyAnswer>>*>(data);
        GVariant* reply = finished(source, result);
        gboolean consumed = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &consumed);
            g_variant_unref(reply);
        }
        held->first->answerKey(*held->second, consumed);
        delete held;
    }

    void answerKey(KeyAnswer& answer, bool consumed) {
        {
            std::lock_guard lock(callsMutex);
            answer.answered = true;
            answer.consumed = consumed;
        }
        callsArrived.notify_all();
    }
};

AccessibilityBridge::AccessibilityBridge(RunLoop& loop, display::DisplayHost& display, Options options)
    : main_(std::make_shared<MainSide>(loop, display, registrationChanged)),
      link_(std::make_shared<Link>(loop, std::move(options), main_)), thread_(std::make_unique<dbus::GioThread>()) {
    link_->displayAddress = display.accessibilityBusAddress().value_or("");
    link_->thread = thread_.get();
    std::weak_ptr<Link> announcing = link_;
    main_->announcements = ui::accessibilityAnnouncements().connect([side = main_.get(), announcing](const std::string& text) {
        auto link = announcing.lock();
        if (link && link->registered) side->tree.announce(text, link->announcementsHeard);
    });
    auto link = link_;
    thread_->invoke([link] { link->begin(); });
    // Each key of our windows goes to assistive technology first, as a toolkit's do.
    std::weak_ptr<Link> weak = link_;
    display::DisplayHost* host = &display;
    keys_ = std::make_shared<std::function<bool(display::Window&, const display::KeyEvent&)>>(
        [weak, host](display::Window& window, const display::KeyEvent& key) {
            auto link = weak.lock();
            if (!link || !link->registered) return false;
            auto windows = host->windows();
            bool ours = std::any_of(windows.begin(), windows.end(), [&](const auto& w) { return w.get() == &window; });
            return ours && link->notifyKey(key);
        });
    currentKeys() = keys_;
    auto& listener = display::Window::keyListener();
    if (!listener) listener = [](display::Window& window, const display::KeyEvent& key) {
        auto keys = currentKeys().lock();
        return keys && (*keys)(window, key);
    };
}

AccessibilityBridge::~AccessibilityBridge() {
    if (currentKeys().lock() == keys_) currentKeys().reset();
    keys_.reset();
    main_->tree.stop();
    main_.reset();
    auto link = link_;
    thread_->invoke([link] { link->end(); });
    // Stopping the thread runs what is queued there (the end above, the callbacks of cancelled
    // calls) before it returns: nothing of the link is used after.
    thread_.reset();
}

bool AccessibilityBridge::isRegistered() const { return link_->registered; }
bool AccessibilityBridge::isSettled() const { return link_->settled; }
bool AccessibilityBridge::hearsAnnouncements() const { return link_->announcementsHeard; }
std::uint64_t AccessibilityBridge::readCount() const { return main_->tree.readCount(); }

} // namespace orvane::platform::atspi
