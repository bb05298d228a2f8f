#include "platform/system/SystemMonitor.h"

#include "platform/display/DisplayHost.h"
#include "platform/runloop/RunLoop.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/system/detail/Portal.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <unistd.h>

namespace orvane::platform::system {

namespace {

constexpr int callTimeoutMs = 3000;
constexpr char logindName[] = "org.freedesktop.login1";
constexpr char logindPath[] = "/org/freedesktop/login1";
constexpr char logindManager[] = "org.freedesktop.login1.Manager";
constexpr char powerName[] = "net.hadess.PowerProfiles";
constexpr char powerPath[] = "/net/hadess/PowerProfiles";
using detail::portalName;
using detail::portalPath;
constexpr char portalSettings[] = "org.freedesktop.portal.Settings";
constexpr char propertiesInterface[] = "org.freedesktop.DBus.Properties";

// Calls a method and answers its reply, or null when the service does not answer.
GVariant* call(GDBusConnection* c, const char* name, const char* path, const char* iface, const char* method,
               GVariant* args, const char* replyType) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(c, name, path, iface, method, args,
                                                  replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMs, nullptr, &error);
    if (error) g_error_free(error);
    return reply;
}

// Strips the variant boxes some services wrap values in.
GVariant* unboxed(GVariant* v) {
    GVariant* current = g_variant_ref(v);
    while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(current);
        g_variant_unref(current);
        current = inner;
    }
    return current;
}

} // namespace

ColorScheme desktopColorScheme(std::optional<std::uint32_t> portalScheme, const std::optional<std::string>& themeName) {
    if (portalScheme == 1u) return ColorScheme::dark;
    if (portalScheme == 2u) return ColorScheme::light;
    if (themeName) return display::isDarkThemeName(*themeName) ? ColorScheme::dark : ColorScheme::light;
    return portalScheme ? ColorScheme::light : ColorScheme::dark;
}

struct SystemMonitor::Impl {
    RunLoop& loop;
    SystemEvents& events;
    Options options;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::atomic<bool> ready{false};
    std::unique_ptr<dbus::GioThread> gio;

    // On the GLib thread only.
    GDBusConnection* systemBus = nullptr;
    GDBusConnection* sessionBus = nullptr;
    std::vector<std::pair<GDBusConnection*, guint>> subscriptions;
    std::string sessionPath;

    // On the main thread only.
    int pressureFd = -1;
    FdWatch pressureWatch;
    display::DisplayHost* display = nullptr;
    // What the portal said, where it said anything: it comes before the display's settings.
    std::optional<std::uint32_t> portalColorScheme;
    std::optional<double> portalTextScale;

    // The colour scheme and text size from the portal and the desktop's X settings together.
    void applyDesktop() {
        display::DesktopSettings settings = display ? display->desktopSettings() : display::DesktopSettings{};
        events.colorScheme.set(desktopColorScheme(portalColorScheme, settings.themeName));
        std::optional<double> fromDisplay;
        if (display) {
            auto primary = display->primaryScreen();
            fromDisplay = display::textScale(settings, primary ? static_cast<int>(std::lround(primary->backingScale)) : 1);
        }
        // A factor no desktop would mean keeps the standard size.
        double factor = portalTextScale.value_or(fromDisplay.value_or(1.0));
        events.textScalingFactor.set(std::isfinite(factor) && factor > 0 ? factor : 1.0);
    }
    // Runs `change` on the main thread unless the monitor is gone by then.
    void onMain(std::function<void(Impl&)> change) {
        std::weak_ptr<bool> weak = alive;
        loop.post([weak, this, change = std::move(change)] {
            if (!weak.expired()) change(*this);
        });
    }

    Impl(RunLoop& l, SystemEvents& e, Options o) : loop(l), events(e), options(std::move(o)) {}

    // Runs `change` on the main thread unless the monitor is gone by then.
    void toMain(std::function<void(SystemEvents&)> change) {
        std::weak_ptr<bool> weak = alive;
        SystemEvents* target = &events;
        loop.post([weak, target, change = std::move(change)] {
            if (!weak.expired()) change(*target);
        });
    }

    void subscribe(GDBusConnection* c, const char* sender, const char* iface, const char* member, const char* path,
                   const char* arg0, GDBusSignalCallback callback) {
        guint id = g_dbus_connection_signal_subscribe(c, sender, iface, member, path, arg0, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      callback, this, nullptr);
        subscriptions.push_back({c, id});
    }

    void start() {
        systemBus = dbus::connectBus(options.systemBusAddress, dbus::BusType::system);
        sessionBus = dbus::connectBus(options.sessionBusAddress, dbus::BusType::session);
        if (systemBus) {
            subscribe(systemBus, logindName, logindManager, "PrepareForSleep", logindPath, nullptr, onPrepareForSleep);
            watchSession();
            subscribe(systemBus, powerName, propertiesInterface, "PropertiesChanged", powerPath, nullptr, onPowerChanged);
            if (GVariant* reply = call(systemBus, powerName, powerPath, propertiesInterface, "Get",
                                       g_variant_new("(ss)", powerName, "ActiveProfile"), "(v)")) {
                GVariant* value = nullptr;
                g_variant_get(reply, "(v)", &value);
                applyProfile(value);
                g_variant_unref(value);
                g_variant_unref(reply);
            }
        }
        if (sessionBus) {
            subscribe(sessionBus, portalName, portalSettings, "SettingChanged", portalPath, nullptr, onSettingChanged);
            readSetting("org.freedesktop.appearance", "color-scheme");
            readSetting("org.gnome.desktop.interface", "enable-animations");
            readSetting("org.gnome.desktop.interface", "text-scaling-factor");
        }
        ready = true;
    }

    void stop() {
        for (auto& [c, id] : subscriptions) g_dbus_connection_signal_unsubscribe(c, id);
        subscriptions.clear();
        if (systemBus) g_object_unref(systemBus);
        if (sessionBus) g_object_unref(sessionBus);
        systemBus = sessionBus = nullptr;
    }

    void watchSession() {
        GVariant* reply = call(systemBus, logindName, logindPath, logindManager, "GetSessionByPID",
                               g_variant_new("(u)", static_cast<guint32>(getpid())), "(o)");
        if (!reply) {
            if (const char* id = std::getenv("XDG_SESSION_ID"))
                reply = call(systemBus, logindName, logindPath, logindManager, "GetSession", g_variant_new("(s)", id),
                             "(o)");
        }
        if (!reply) return;
        const char* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        sessionPath = path;
        g_variant_unref(reply);
        subscribe(systemBus, logindName, propertiesInterface, "PropertiesChanged", sessionPath.c_str(),
                  "org.freedesktop.login1.Session", onSessionChanged);
        if (GVariant* active = call(systemBus, logindName, sessionPath.c_str(), propertiesInterface, "Get",
                                    g_variant_new("(ss)", "org.freedesktop.login1.Session", "Active"), "(v)")) {
            GVariant* value = nullptr;
            g_variant_get(active, "(v)", &value);
            applyActive(value);
            g_variant_unref(value);
            g_variant_unref(active);
        }
    }

    void readSetting(const char* ns, const char* key) {
        GVariant* reply = call(sessionBus, portalName, portalPath, portalSettings, "ReadOne",
                               g_variant_new("(ss)", ns, key), "(v)");
        // Older portals only have Read, which boxes the value once more.
        if (!reply)
            reply = call(sessionBus, portalName, portalPath, portalSettings, "Read", g_variant_new("(ss)", ns, key),
                         "(v)");
        if (!reply) return;
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        applySetting(ns, key, value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }

    void applySetting(const char* ns, const char* key, GVariant* boxed) {
        GVariant* v = unboxed(boxed);
        if (std::strcmp(ns, "org.freedesktop.appearance") == 0 && std::strcmp(key, "color-scheme") == 0 &&
            g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) {
            std::uint32_t scheme = g_variant_get_uint32(v);
            onMain([scheme](Impl& impl) {
                impl.portalColorScheme = scheme;
                impl.applyDesktop();
            });
        } else if (std::strcmp(ns, "org.gnome.desktop.interface") == 0 && std::strcmp(key, "enable-animations") == 0 &&
                   g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
            bool reduce = !g_variant_get_boolean(v);
            toMain([reduce](SystemEvents& e) { e.reduceMotion.set(reduce); });
        } else if (std::strcmp(ns, "org.gnome.desktop.interface") == 0 && std::strcmp(key, "text-scaling-factor") == 0 &&
                   g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
            double factor = g_variant_get_double(v);
            onMain([factor](Impl& impl) {
                impl.portalTextScale = factor;
                impl.applyDesktop();
            });
        }
        g_variant_unref(v);
    }

    void applyProfile(GVariant* boxed) {
        GVariant* v = unboxed(boxed);
        if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
            bool saver = std::strcmp(g_variant_get_string(v, nullptr), "power-saver") == 0;
            toMain([saver](SystemEvents& e) { e.lowPowerMode.set(saver); });
        }
        g_variant_unref(v);
    }

    void applyActive(GVariant* boxed) {
        GVariant* v = unboxed(boxed);
        if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
            bool active = g_variant_get_boolean(v);
            toMain([active](SystemEvents& e) { e.sessionActive.set(active); });
        }
        g_variant_unref(v);
    }

    // Looks up `name` in the changed properties of a PropertiesChanged signal.
    static GVariant* changedProperty(GVariant* params, const char* name) {
        GVariant* changed = g_variant_get_child_value(params, 1);
        GVariant* value = g_variant_lookup_value(changed, name, nullptr);
        g_variant_unref(changed);
        return value;
    }

    static void onPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                  GVariant* params, gpointer data) {
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
        gboolean starting = FALSE;
        g_variant_get(params, "(b)", &starting);
        static_cast<Impl*>(data)->toMain([starting](SystemEvents& e) {
            if (starting) e.willSleep.emit();
            else e.didWake.emit();
        });
    }

    static void onSessionChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* params, gpointer data) {
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) return;
        if (GVariant* value = changedProperty(params, "Active")) {
            static_cast<Impl*>(data)->applyActive(value);
            g_variant_unref(value);
        }
    }

    static void onPowerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* params, gpointer data) {
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(sa{sv}as)"))) return;
        if (GVariant* value = changedProperty(params, "ActiveProfile")) {
            static_cast<Impl*>(data)->applyProfile(value);
            g_variant_unref(value);
        }
    }

    static void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                 GVariant* params, gpointer data) {
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ssv)"))) return;
        const char* ns = nullptr;
        const char* key = nullptr;
        GVariant* value = nullptr;
        g_variant_get(params, "(&s&sv)", &ns, &key, &value);
        static_cast<Impl*>(data)->applySetting(ns, key, value);
        g_variant_unref(value);
    }

    void watchMemoryPressure() {
        // A stall of 150 ms within 2 s: the kernel's own trigger, delivered as POLLPRI. Kernels that
        // refuse unprivileged triggers simply give no memory-pressure events.
        int fd = open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        const char trigger[] = "some 150000 2000000";
        if (write(fd, trigger, sizeof trigger) < 0) {
            close(fd);
            return;
        }
        pressureFd = fd;
        std::weak_ptr<bool> weak = alive;
        pressureWatch = loop.watch(fd, POLLPRI, [this, weak](short revents) {
            if (weak.expired()) return;
            if (revents & (POLLERR | POLLNVAL)) {
                pressureWatch.cancel();
                return;
            }
            if (revents & POLLPRI) events.memoryPressure.emit(MemoryPressure::warning);
        });
    }
};

SystemMonitor::SystemMonitor(RunLoop& loop, SystemEvents& events, display::DisplayHost* display)
    : SystemMonitor(loop, events, display, Options{}) {}

SystemMonitor::SystemMonitor(RunLoop& loop, SystemEvents& events, display::DisplayHost* display, Options options)
    : impl_(std::make_shared<Impl>(loop, events, std::move(options))) {
    if (display) {
        SystemEvents* e = &events;
        Impl* impl = impl_.get();
        impl->display = display;
        displaySubscriptions_.push_back(display->desktopChanged.connect([e] { e->activeSpaceChanged.emit(); }));
        displaySubscriptions_.push_back(display->screensChanged.connect([e] { e->screenParametersChanged.emit(); }));
        // Where the portal says nothing (Xfce, MATE), the desktop's X settings decide, live.
        displaySubscriptions_.push_back(display->desktopSettingsChanged.connect([impl] { impl->applyDesktop(); }));
        impl->applyDesktop();
    }
    if (impl_->options.watchMemoryPressure) impl_->watchMemoryPressure();
    impl_->gio = std::make_unique<dbus::GioThread>();
    Impl* impl = impl_.get();
    impl_->gio->invoke([impl] { impl->start(); });
}

SystemMonitor::~SystemMonitor() {
    *impl_->alive = false;
    impl_->pressureWatch.cancel();
    if (impl_->pressureFd >= 0) close(impl_->pressureFd);
    Impl* impl = impl_.get();
    impl_->gio->invoke([impl] { impl->stop(); });
    impl_->gio.reset();  // joins after stop() ran
}

bool SystemMonitor::isReady() const { return impl_->ready; }

} // namespace orvane::platform::system
