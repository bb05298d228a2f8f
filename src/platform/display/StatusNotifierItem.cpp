#include "platform/display/StatusNotifierItem.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/display/detail/DbusMenu.h"
#include "platform/display/detail/Pixels.h"
#include "platform/runloop/RunLoop.h"

#include <cairo.h>
#include <gio/gio.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace orvane::platform::display {

namespace {

constexpr char itemPath[] = "/StatusNotifierItem";
constexpr char itemInterface[] = "org.kde.StatusNotifierItem";
constexpr char watcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char watcherPath[] = "/StatusNotifierWatcher";
constexpr int callTimeoutMs = 5000;

// Prints a line for each system tray in Plasma's panels: the screen's frame, the panel's edge and
// thickness, and the tray's frame inside the panel, primary screen first.
constexpr char shellTraysScript[] = R"js(
var lines = [];
panels().forEach(function (panel) {
    if (panel.screen < 0) return;
    var screen = screenGeometry(panel.screen);
    panel.widgets().forEach(function (widget) {
        var g = widget.geometry;
        if (widget.type != "org.kde.plasma.systemtray" || !g || !(g.width > 0 && g.height > 0)) return;
        lines.push([panel.screen, screen.x, screen.y, screen.width, screen.height, panel.location, panel.height,
                    g.x, g.y, g.width, g.height].join(" "));
    });
});
lines.sort(function (a, b) { return parseInt(a) - parseInt(b); });
print(lines.join("\n"));
)js";

const char itemInterfaceXML[] = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="IconAccessibleDesc" type="s" access="read"/>
    <property name="AttentionAccessibleDesc" type="s" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <property name="XAyatanaOrderingIndex" type="u" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// One icon size: ARGB32 pixels, not premultiplied, each as the bytes A, R, G, B (network order).
struct Pixmap {
    int size = 0;
    std::vector<unsigned char> argb;
    bool operator==(const Pixmap&) const = default;
};

Pixmap drawPixmap(const StatusItem::Painter& painter, int size, Color foreground) {
    Pixmap pixmap{size, std::vector<unsigned char>(static_cast<std::size_t>(size) * size * 4, 0)};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    painter(cr, {double(size), double(size)}, foreground);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < size; ++x) {
            std::uint32_t p = detail::straightARGB(row[x]);
            unsigned char* out = &pixmap.argb[(static_cast<std::size_t>(y) * size + x) * 4];
            out[0] = static_cast<unsigned char>(p >> 24);
            out[1] = static_cast<unsigned char>(p >> 16);
            out[2] = static_cast<unsigned char>(p >> 8);
            out[3] = static_cast<unsigned char>(p);
        }
    }
    cairo_surface_destroy(surface);
    return pixmap;
}

GVariant* pixmapsVariant(const std::vector<Pixmap>& pixmaps) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& p : pixmaps) {
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(), p.argb.size(), 1);
        g_variant_builder_add(&builder, "(ii@ay)", p.size, p.size, bytes);
    }
    return g_variant_builder_end(&builder);
}

// Each live item of the process has its own number, the lowest free one: the first is "-1".
std::mutex numbersMutex;
std::set<int> numbersInUse;

int takeServiceNumber() {
    std::lock_guard lock(numbersMutex);
    int n = 1;
    while (numbersInUse.count(n)) ++n;
    numbersInUse.insert(n);
    return n;
}

void returnServiceNumber(int n) {
    std::lock_guard lock(numbersMutex);
    numbersInUse.erase(n);
}

} // namespace

struct StatusNotifierItem::Impl {
    RunLoop& loop;
    std::string address;
    std::string serviceName;
    std::string id;
    std::weak_ptr<bool> owner;
    // Main-thread callbacks, run only while the item lives.
    std::function<void(Registration)> onRegistration;
    std::function<void(PointerButton, Point, double)> onActivate;
    std::function<void(int, const std::string&)> onMenuEvent;

    // On the D-Bus thread only.
    GDBusConnection* bus = nullptr;
    guint itemObject = 0, menuObject = 0, watch = 0;
    // The watcher's signals about items and hosts.
    std::vector<guint> watcherSignals;
    // Connected, exported and on the bus under its name.
    bool onTheBus = false;
    // What is known of the watcher now. Each watcher that appears or goes starts a new turn, and
    // an answer to a call made in an earlier turn tells nothing of this one.
    bool watcherKnown = false;  // whether one runs is known
    std::string watcherOwner;   // the connection that holds its name; empty while none does
    unsigned turn = 0;
    enum class Asked { notYet, waiting, taken, refused };
    Asked asked = Asked::notYet;
    // Whether a host shows the watcher's items (none: not known yet).
    std::optional<bool> hosted;
    // The latest registration and the latest question about hosts: an older answer may come
    // after a newer one.
    unsigned registrations = 0, hostQuestion = 0;
    // Registrations made again after the panel dropped the item, this turn; dropped once more
    // after the last of them, it stays dropped.
    int registrationsAgain = 0;
    bool droppedForGood = false;
    Registration reported = Registration::pending;
    // Main thread: the pause before the next registration.
    Timer registeringAgain;
    // Whether the shell is asked where its trays are (set before the thread starts).
    bool asksForTrays = false;
    // Main thread: the trays the shell told of last, and whether it is being asked again.
    std::vector<ShellTray> trays;
    bool askingForTrays = false;
    GCancellable* cancellable = g_cancellable_new();
    std::string title;
    std::string iconName, iconThemePath;
    std::vector<Pixmap> pixmaps;
    detail::DbusMenuLayout menu;

    // Last: stopped first, so its queue finishes while the state above still stands.
    dbus::GioThread gio;

    Impl(RunLoop& l) : loop(l) {}
    ~Impl() {
        gio.invoke([this] {
            g_cancellable_cancel(cancellable);
            if (watch) g_bus_unwatch_name(watch);
            if (bus) {
                for (guint subscription : watcherSignals) g_dbus_connection_signal_unsubscribe(bus, subscription);
                if (itemObject) g_dbus_connection_unregister_object(bus, itemObject);
                if (menuObject) g_dbus_connection_unregister_object(bus, menuObject);
                g_object_unref(bus);
            }
            bus = nullptr;
            g_object_unref(cancellable);  // a call still under way holds its own reference
        });
        // The GioThread member joins after this body, running what is still queued first; the
        // cancelled registration call reports in that time, with this state still standing.
    }

    template <class Task> void toMain(Task task) {
        loop.post([weak = owner, task = std::move(task)]() mutable {
            if (!weak.expired()) task();
        });
    }
    // Tells the main thread what the watcher now does with the item, when it changed. A watcher's
    // panel shows the item as soon as it has it, before it answers the registration (GNOME's
    // AppIndicator waits for the shell to finish starting, longer than any timeout on a busy
    // machine): so the item counts as shown from the moment it is asked for, until the watcher
    // refuses it, drops it for good, or goes; and as not shown where the watcher has no host
    // to show it.
    void settle() {
        Registration now = Registration::pending;
        if (!onTheBus) now = Registration::unavailable;
        else if (!watcherKnown) now = Registration::pending;
        else if (watcherOwner.empty() || hosted == false || asked == Asked::refused || droppedForGood) now = Registration::unavailable;
        else if (asked == Asked::taken && hosted == true) now = Registration::registered;
        if (now == reported) return;
        reported = now;
        toMain([this, now] { onRegistration(now); });
        // Where the shell laid out its trays is asked as soon as a tray shows the icon, from
        // here, whatever the main thread is busy with: the shell answers before it can show the
        // icon's menu, so a popup opened from the menu finds the answer in.
        if (now == Registration::registered && asksForTrays) askForTrays();
    }
    void emit(const char* path, const char* interface, const char* signal, GVariant* parameters = nullptr) {
        if (bus) g_dbus_connection_emit_signal(bus, nullptr, path, interface, signal, parameters, nullptr);
        else if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
    }

    // On the D-Bus thread: connect, export, claim the name and follow the watcher.
    void start() {
        bus = dbus::connectBus(address, dbus::BusType::session);
        onTheBus = bus && exportObject(itemPath, itemInterfaceXML, &itemVTable, itemObject) &&
                   exportObject(detail::dbusMenuPath, detail::dbusMenuInterfaceXML, &menuVTable, menuObject) && claimName();
        if (!onTheBus) return settle();
        // Subscribed before the watcher is looked for, so that nothing it says after it appears is
        // missed. Which watcher said it, and which item it names, is told in the handlers.
        for (const char* signal : {"StatusNotifierItemRegistered", "StatusNotifierItemUnregistered", "StatusNotifierHostRegistered",
                                   "StatusNotifierHostUnregistered"})
            watcherSignals.push_back(g_dbus_connection_signal_subscribe(bus, nullptr, watcherName, signal, watcherPath, nullptr,
                                                                        G_DBUS_SIGNAL_FLAGS_NONE, watcherSaid, this, nullptr));
        watch = g_bus_watch_name_on_connection(bus, watcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, watcherAppeared,
                                               watcherVanished, this, nullptr);
    }

    bool exportObject(const char* path, const char* xml, const GDBusInterfaceVTable* vtable, guint& id) {
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
        if (!info) return false;
        id = g_dbus_connection_register_object(bus, path, info->interfaces[0], vtable, this, nullptr, nullptr);
        g_dbus_node_info_unref(info);
        return id != 0;
    }

    bool claimName() {
        // Flag 4: fail rather than queue behind another owner.
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", serviceName.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr);
        if (!reply) return false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1;  // the primary owner
    }

    void newTurn(const std::string& owner) {
        ++turn;
        watcherKnown = true;
        watcherOwner = owner;
        asked = Asked::notYet;
        hosted.reset();
        registrationsAgain = 0;
        droppedForGood = false;
    }
    static void watcherAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        impl->newTurn(owner ? owner : "");
        impl->askWhetherHosted();
        // A panel reads every property the moment the item registers, and some (GNOME's
        // AppIndicator) fail for good on what changes while they read. So the item registers by
        // way of the main loop, after the icon, title and menu the program gave it meanwhile
        // (in the same turn as it made the item) are in place here.
        impl->registerLater(0);
        impl->settle();
    }
    static void watcherVanished(GDBusConnection*, const gchar*, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        impl->newTurn("");
        impl->settle();
    }
    // Registers the item with this turn's watcher after `pause` seconds on the main loop, unless
    // another has come by then.
    void registerLater(double pause) {
        toMain([this, pause, turnAsked = turn] {
            registeringAgain = loop.oneShot(pause, [weak = owner, this, turnAsked] {
                if (!weak.expired()) gio.invoke([this, turnAsked] {
                    if (turnAsked == turn) registerItem();
                });
            });
        });
    }
    // A call to this turn's watcher, whose answer is let go once another turn has begun.
    struct Call {
        Impl* impl;
        unsigned turn;
        unsigned question = 0;
        bool current() const { return turn == impl->turn; }
    };
    // GNOME Shell's AppIndicator, given an item's bus name, also follows that name, and the name
    // seen to appear after it read the item (our answer outran the bus's, on a busy machine) makes
    // it forget the item's id and menu and drop the item, at every registration. Given the path,
    // it follows the item's connection only. So where the shell is the watcher, the item
    // registers by its path; elsewhere by its name, which every watcher takes.
    // A watcher that took the item by itself (GNOME's looks for items on the bus as it starts) is
    // not asked again: given the path after it took the item by its name, it shows a second icon.
    void registerItem() {
        if (!bus || g_cancellable_is_cancelled(cancellable) || watcherOwner.empty() || asked == Asked::taken) return;
        asked = Asked::waiting;
        settle();
        g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                               g_variant_new("(s)", "org.gnome.Shell"), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
                               callTimeoutMs, cancellable, toldShellsOwner, new Call{this, turn, ++registrations});
    }
    // The answer to a call (null where it failed), and whether the call was cancelled (the item is
    // going).
    static GVariant* finishCall(GObject* source, GAsyncResult* result, bool& cancelled) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        return reply;
    }
    // The text a call answered with: empty where the call failed, none where it was cancelled.
    static std::optional<std::string> textReply(GObject* source, GAsyncResult* result) {
        bool cancelled = false;
        GVariant* reply = finishCall(source, result, cancelled);
        std::string text;
        if (reply) {
            const gchar* answered = nullptr;
            g_variant_get(reply, "(&s)", &answered);
            text = answered ? answered : "";
            g_variant_unref(reply);
        }
        if (cancelled) return std::nullopt;
        return text;
    }
    // The registration waits for its answer however long the watcher takes: only the watcher
    // leaving the bus (which ends the call) or another turn ends the wait.
    static void toldShellsOwner(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        auto shell = textReply(source, result);
        Impl* impl = call->impl;
        if (!shell || !impl->bus || g_cancellable_is_cancelled(impl->cancellable) || !call->current() ||
            call->question != impl->registrations)
            return;
        bool byPath = !shell->empty() && *shell == impl->watcherOwner;
        g_dbus_connection_call(impl->bus, impl->watcherOwner.c_str(), watcherPath, watcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", byPath ? itemPath : impl->serviceName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               G_MAXINT, impl->cancellable, registered, call.release());
    }
    // Whether a watcher's name for an item is this one's: the bus name it registered with, alone
    // or followed by its path, or its connection and path ("<connection>/<path>" in KDE's
    // watcher, "<connection>@<path>" in GNOME's).
    bool namesThisItem(const std::string& name) const {
        if (name == serviceName || name == serviceName + itemPath) return true;
        const char* unique = bus ? g_dbus_connection_get_unique_name(bus) : nullptr;
        if (!unique) return false;
        return name == std::string(unique) + itemPath || name == std::string(unique) + "@" + itemPath;
    }
    // What this turn's watcher says of the item and of its hosts.
    static void watcherSaid(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal, GVariant* parameters,
                            gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        if (!sender || impl->watcherOwner != sender || g_cancellable_is_cancelled(impl->cancellable)) return;
        std::string_view said = signal;
        if (said == "StatusNotifierHostRegistered") {
            ++impl->hostQuestion;  // an answer to an older question is older news
            impl->hosted = true;
            return impl->settle();
        }
        // Another host may still be there.
        if (said == "StatusNotifierHostUnregistered") return impl->askWhetherHosted();
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) return;
        const gchar* name = nullptr;
        g_variant_get(parameters, "(&s)", &name);
        if (!name || !impl->namesThisItem(name)) return;
        if (said == "StatusNotifierItemRegistered") {
            impl->asked = Asked::taken;
            impl->settle();
        } else {
            impl->dropped();
        }
    }
    // GNOME's AppIndicator drops an item it fails to read as it registers (its own race, on a busy
    // login), and the icon would be gone for good while the program runs: the item registers
    // again, a few times at most, so that a panel that keeps dropping it is not called forever.
    // Each time after a longer pause (1, 2, 4… seconds): at once, on a machine still as busy, the
    // panel fails the same way. Dropped after the last, the item is not shown there.
    void dropped() {
        asked = Asked::notYet;
        if (++registrationsAgain > maxRegistrationsAgain) droppedForGood = true;
        else registerLater(double(1 << (registrationsAgain - 1)));
        settle();
    }
    static constexpr int maxRegistrationsAgain = 5;
    // Asks the watcher whether a host shows its items (Plasma's shell registers as a host with
    // KDE's watcher a while after the watcher starts; panels' watchers are their own hosts).
    void askWhetherHosted() {
        if (!bus || watcherOwner.empty() || g_cancellable_is_cancelled(cancellable)) return;
        g_dbus_connection_call(bus, watcherOwner.c_str(), watcherPath, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", watcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
                               G_DBUS_CALL_FLAGS_NONE, G_MAXINT, cancellable, toldWhetherHosted, new Call{this, turn, ++hostQuestion});
    }
    static void toldWhetherHosted(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        bool cancelled = false;
        GVariant* reply = finishCall(source, result, cancelled);
        std::optional<bool> told;
        if (reply) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) told = g_variant_get_boolean(value) != FALSE;
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        Impl* impl = call->impl;
        if (cancelled || !call->current() || call->question != impl->hostQuestion) return;
        // A watcher that tells nothing of hosts is taken to show what it takes.
        impl->hosted = told.value_or(true);
        impl->settle();
    }
    // Asks Plasma's shell, where one runs, where it laid out its trays; where none answers there
    // are none.
    void askForTrays() {
        if (!bus || g_cancellable_is_cancelled(cancellable)) return toMain([this] { askingForTrays = false; });
        g_dbus_connection_call(bus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript",
                               g_variant_new("(s)", shellTraysScript), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                               callTimeoutMs, cancellable, toldOfTrays, this);
    }
    static void toldOfTrays(GObject* source, GAsyncResult* result, gpointer data) {
        auto printed = textReply(source, result);
        if (!printed) return;
        std::vector<ShellTray> told = parseShellTrays(*printed);
        auto* impl = static_cast<Impl*>(data);
        impl->toMain([impl, told = std::move(told)]() mutable {
            impl->trays = std::move(told);
            impl->askingForTrays = false;
        });
    }
    // The answer to the latest registration, while it is awaited: an answer that comes after the
    // watcher dropped the item, or to a registration made before, tells nothing of this one.
    static void registered(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        bool cancelled = false;
        GVariant* reply = finishCall(source, result, cancelled);
        if (reply) g_variant_unref(reply);
        Impl* impl = call->impl;
        if (cancelled || !call->current() || call->question != impl->registrations || impl->asked != Asked::waiting) return;
        impl->asked = reply ? Asked::taken : Asked::refused;
        impl->settle();
    }

    GVariant* itemProperty(const std::string& name) {
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") return g_variant_new_string(id.c_str());
        if (name == "Title") return g_variant_new_string(title.c_str());
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "WindowId") return g_variant_new_int32(0);
        if (name == "Menu") return g_variant_new_object_path(detail::dbusMenuPath);
        if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (name == "IconPixmap") return pixmapsVariant(pixmaps);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return pixmapsVariant({});
        if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", pixmapsVariant({}), title.c_str(), "");
        if (name == "IconName") return g_variant_new_string(iconName.c_str());
        if (name == "IconThemePath") return g_variant_new_string(iconThemePath.c_str());
        if (name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName" ||
            name == "XAyatanaLabel" || name == "XAyatanaLabelGuide")
            return g_variant_new_string("");
        // What screen readers say for the icon.
        if (name == "IconAccessibleDesc" || name == "AttentionAccessibleDesc") return g_variant_new_string(title.c_str());
        if (name == "XAyatanaOrderingIndex") return g_variant_new_uint32(0);
        return nullptr;
    }

    static void itemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        std::string name = method;
        // Where the panel was clicked; 0, 0 from the panels that do not say.
        gint32 x = 0, y = 0;
        if (name != "Scroll" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ii)")))
            g_variant_get(parameters, "(ii)", &x, &y);
        Point at{double(x), double(y)};
        // When the report came, which the main loop may take a while to get to.
        double reportedAt = impl->loop.clock().monotonic();
        auto report = [impl, at, reportedAt](PointerButton button) { impl->toMain([=] { impl->onActivate(button, at, reportedAt); }); };
        if (name == "Activate") report(PointerButton::left);
        // A middle click, as GNOME's AppIndicator and most panels report one.
        if (name == "SecondaryActivate") report(PointerButton::middle);
        if (name == "ContextMenu") report(PointerButton::right);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* itemGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                             GError** error, gpointer data) {
        GVariant* value = static_cast<Impl*>(data)->itemProperty(property);
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return value;
    }
    static void menuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                         GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        detail::answerDbusMenuCall(impl->menu, method, parameters, invocation, [impl](int id, const std::string& event) {
            impl->toMain([impl, id, event] { impl->onMenuEvent(id, event); });
        });
    }
    static GVariant* menuGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                             GError** error, gpointer) {
        GVariant* value = detail::dbusMenuProperty(property);
        if (!value) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return value;
    }

    static inline const GDBusInterfaceVTable itemVTable = {itemCall, itemGet, nullptr, {}};
    static inline const GDBusInterfaceVTable menuVTable = {menuCall, menuGet, nullptr, {}};
};

StatusNotifierItem::StatusNotifierItem(RunLoop& loop, Options options) : loop_(loop), options_(std::move(options)) {
    serviceNumber_ = takeServiceNumber();
    serviceName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(serviceNumber_);
    impl_ = std::make_shared<Impl>(loop_);
    impl_->address = options_.busAddress;
    impl_->serviceName = serviceName_;
    impl_->id = options_.id;
    impl_->owner = alive_;
    impl_->asksForTrays = options_.trayFrame != nullptr;
    impl_->onRegistration = [this](Registration r) { setRegistration(r); };
    impl_->onActivate = [this](PointerButton button, Point at, double reportedAt) { activated(button, at, reportedAt); };
    impl_->onMenuEvent = [this](int id, const std::string& event) { menuEvent(id, event); };
    Impl* impl = impl_.get();
    impl->gio.invoke([impl] { impl->start(); });
}

StatusNotifierItem::~StatusNotifierItem() {
    alive_.reset();
    impl_.reset();  // joins the D-Bus thread
    returnServiceNumber(serviceNumber_);
}

void StatusNotifierItem::setPainter(Painter painter) {
    painter_ = std::move(painter);
    refresh();
}

void StatusNotifierItem::refresh() { announceIcon(false); }

void StatusNotifierItem::announceIcon(bool always) {
    std::vector<Pixmap> pixmaps;
    if (painter_)
        for (int size : pixmapSizes) pixmaps.push_back(drawPixmap(painter_, size, panelForeground_.value_or(themeForeground_)));
    Impl* impl = impl_.get();
    impl->gio.invoke([impl, always, pixmaps = std::move(pixmaps)]() mutable {
        if (pixmaps == impl->pixmaps && !always) return;
        impl->pixmaps = std::move(pixmaps);
        impl->emit(itemPath, itemInterface, "NewIcon");
    });
}

void StatusNotifierItem::desktopThemeChanged(std::optional<bool> dark) {
    themeForeground_ = dark.value_or(true) ? defaultForeground : lightPanelForeground;
    announceName();
    announceIcon(true);
}

void StatusNotifierItem::panelForegroundChanged(std::optional<Color> foreground) {
    if (foreground == panelForeground_) return;
    panelForeground_ = foreground;
    announceName();
    announceIcon(true);
}

std::string StatusNotifierItem::nameForPanel(const std::string& name, const std::string& themePath, Color panelForeground) {
    constexpr std::string_view symbolic = "-symbolic";
    bool darkPanel = 0.2126 * panelForeground.red + 0.7152 * panelForeground.green + 0.0722 * panelForeground.blue > 0.5;
    if (!darkPanel || themePath.empty() || !name.ends_with(symbolic)) return name;
    std::string light = name.substr(0, name.size() - symbolic.size()) + "-light" + std::string(symbolic);
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(themePath) / "hicolor/scalable/status" / (light + ".svg"), error) ? light
                                                                                                                                 : name;
}

void StatusNotifierItem::setIconName(std::string name, std::string themePath) {
    if (name == iconName_ && themePath == iconThemePath_) return;
    StatusItem::setIconName(std::move(name), std::move(themePath));
    announceName();
}

void StatusNotifierItem::announceName() {
    std::string name = nameForPanel(iconName_, iconThemePath_, panelForeground_.value_or(themeForeground_));
    std::string themePath = iconThemePath_;
    Impl* impl = impl_.get();
    impl->gio.invoke([impl, name = std::move(name), themePath = std::move(themePath)] {
        if (name == impl->iconName && themePath == impl->iconThemePath) return;
        impl->iconName = name;
        impl->iconThemePath = themePath;
        impl->emit(itemPath, itemInterface, "NewIcon");
    });
}

void StatusNotifierItem::setAccessibilityLabel(const std::string& label) {
    if (label == label_) return;
    label_ = label;
    Impl* impl = impl_.get();
    impl->gio.invoke([impl, label] {
        impl->title = label;
        impl->emit(itemPath, itemInterface, "NewTitle");
        impl->emit(itemPath, itemInterface, "NewToolTip");
    });
}

void StatusNotifierItem::setMenu(std::vector<TrayMenuItem> items) {
    detail::DbusMenuLayout layout;
    layout.revision = ++menuRevision_;
    menuIDs_.clear();
    for (const auto& item : items) {
        int id = nextMenuID_++;
        menuIDs_.push_back(id);
        detail::DbusMenuEntry entry;
        entry.id = id;
        entry.isSeparator = item.isSeparator;
        entry.label = item.title;
        entry.enabled = item.isChoosable();
        entry.checked = item.checked;
        layout.entries.push_back(std::move(entry));
    }
    StatusItem::setMenu(std::move(items));
    Impl* impl = impl_.get();
    impl->gio.invoke([impl, layout = std::move(layout)]() mutable {
        impl->menu = std::move(layout);
        impl->emit(detail::dbusMenuPath, detail::dbusMenuInterface, "LayoutUpdated",
                   g_variant_new("(ui)", impl->menu.revision, 0));
    });
}

void StatusNotifierItem::leaveShellOverview() {
    Impl* impl = impl_.get();
    impl->gio.invoke([impl] {
        if (!impl->bus) return;
        // Not started on demand, and no answer awaited: where no GNOME Shell runs the call fails,
        // and the popup opens as it would anyway.
        g_dbus_connection_call(impl->bus, "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                               g_variant_new("(ssv)", "org.gnome.Shell", "OverviewActive", g_variant_new_boolean(FALSE)), nullptr,
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, impl->cancellable, nullptr, nullptr);
    });
}

std::vector<StatusNotifierItem::ShellTray> StatusNotifierItem::parseShellTrays(const std::string& printed) {
    std::vector<ShellTray> trays;
    std::size_t start = 0;
    while (start < printed.size()) {
        std::size_t end = printed.find('\n', start);
        if (end == std::string::npos) end = printed.size();
        std::string_view line(printed.data() + start, end - start);
        start = end + 1;
        // The screen's number, its frame, the edge, the thickness, the tray's frame.
        std::vector<std::string_view> fields;
        for (std::size_t at = 0; at <= line.size();) {
            std::size_t space = std::min(line.find(' ', at), line.size());
            fields.push_back(line.substr(at, space - at));
            at = space + 1;
        }
        if (fields.size() != 11) continue;
        double n[11] = {};
        bool numbers = true;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i == 5) continue;
            auto [end, error] = std::from_chars(fields[i].data(), fields[i].data() + fields[i].size(), n[i]);
            numbers = numbers && error == std::errc() && end == fields[i].data() + fields[i].size() && std::isfinite(n[i]);
        }
        std::string edge(fields[5]);
        bool knownEdge = edge == "top" || edge == "bottom" || edge == "left" || edge == "right";
        if (!numbers || !knownEdge || n[3] <= 0 || n[4] <= 0 || n[6] <= 0 || n[9] <= 0 || n[10] <= 0) continue;
        trays.push_back({Rect{n[1], n[2], n[3], n[4]}, edge, n[6], Rect{n[7], n[8], n[9], n[10]}});
    }
    return trays;
}

std::optional<Rect> StatusNotifierItem::frame() const {
    if (!isDocked() || !options_.trayFrame) return std::nullopt;
    askShellForTrays();
    std::optional<Rect> first;
    for (const auto& tray : impl_->trays) {
        auto frame = options_.trayFrame(tray);
        if (!frame || frame->isEmpty()) continue;
        // The click was on the icon, which is somewhere in the tray.
        if (lastClick_ && frame->contains({lastClick_->midX(), lastClick_->midY()})) return lastClick_;
        if (!first) first = frame;
    }
    return first;
}

void StatusNotifierItem::askShellForTrays() const {
    Impl* impl = impl_.get();
    if (std::exchange(impl->askingForTrays, true)) return;
    impl->gio.invoke([impl] { impl->askForTrays(); });
}

void StatusNotifierItem::setRegistration(Registration registration) {
    if (registration == registration_) return;
    // Where the shell laid out its trays is forgotten while no tray shows the icon.
    if (registration != Registration::registered) impl_->trays.clear();
    bool wasDocked = isDocked();
    registration_ = registration;
    registrationChanged.emit(registration);
    if (wasDocked != isDocked()) dockedChanged.emit(isDocked());
}

void StatusNotifierItem::activated(PointerButton button, Point panelPoint, double reportedAt) {
    // A panel that gives the point knows it best: under XWayland the pointer is known only over
    // the program's own windows, and on X11 it may have moved on. The others get the pointer.
    // Further than a panel's icon reaches from the pointer that clicked it.
    constexpr double farFromThePointer = 96;
    Point p;
    if (panelPoint.x != 0 || panelPoint.y != 0) {
        p = options_.pointFromPanel ? options_.pointFromPanel(panelPoint) : panelPoint;
        if (options_.pointerKnownEverywhere && options_.pointerLocation) {
            Point pointer = options_.pointerLocation();
            if (std::hypot(pointer.x - p.x, pointer.y - p.y) > farFromThePointer) p = pointer;
        }
    } else if (options_.pointerLocation) {
        p = options_.pointerLocation();
    }
    lastClick_ = Rect{p.x, p.y, 1, 1};
    clicked.emit(StatusClick{button, *lastClick_, options_.pressOfClick ? options_.pressOfClick(button, reportedAt) : std::nullopt});
}

void StatusNotifierItem::menuEvent(int id, const std::string& event) {
    if (id == 0) {
        if (event == "opened") menuWillOpen.emit();
        return;
    }
    if (event != "clicked") return;
    for (std::size_t i = 0; i < menuIDs_.size() && i < menu_.size(); ++i) {
        if (menuIDs_[i] != id) continue;
        if (!menu_[i].isChoosable()) return;
        auto action = menu_[i].action;  // the action may replace the menu
        action();
        return;
    }
}

} // namespace orvane::platform::display
