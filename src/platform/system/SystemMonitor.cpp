#include "platform/system/SystemMonitor.h"

#include "platform/display/DisplayHost.h"
#include "platform/runloop/CoalescedTask.h"
#include "platform/runloop/RunLoop.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/system/detail/Portal.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gio/gio.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace orvane::platform::system {

namespace {

constexpr int callTimeoutMs = 3000;
// Between two applies of what the services reported: a storm of their signals costs an apply every
// so often, while a single change still reaches the program on the loop's next turn.
constexpr double applySpacing = 0.1;
constexpr double longestApplySpacing = 2;
// A desktop sends a few of the portal's setting signals for each change; more than this in a
// second is a storm, and the monitor stops listening for a while, then reads the settings afresh:
// the bus then sends nothing to us, where each signal received costs its share of a core.
constexpr int settingSignalsPerSecond = 40;
constexpr guint deafInterval = 1000;  // ms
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
    guint settingSubscription = 0;
    // Ends the reads still under way when the monitor stops.
    GCancellable* reading = g_cancellable_new();
    gint64 settingSecond = 0;
    int settingSignals = 0;
    GSource* resumeListening = nullptr;

    // The latest of what the services reported, from the GLib thread; the main thread takes it
    // over in one apply, however many signals came meanwhile.
    struct Reported {
        std::optional<std::uint32_t> colorScheme;
        std::optional<double> textScale;
        std::optional<bool> reduceMotion;
        std::optional<bool> lowPower;
        std::optional<bool> sessionActive;
    };
    std::mutex reportedMutex;
    Reported reported;
    std::unique_ptr<CoalescedTask> applyReported;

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
    // Records what a service reported (on the GLib thread) for the next apply on the main thread.
    void report(const std::function<void(Reported&)>& change) {
        {
            std::lock_guard lock(reportedMutex);
            change(reported);
        }
        applyReported->request();
    }
    // On the main thread: everything reported so far, each value published only where it changed.
    void applyReports() {
        Reported now;
        {
            std::lock_guard lock(reportedMutex);
            now = reported;
        }
        if (now.sessionActive) events.sessionActive.set(*now.sessionActive);
        if (now.lowPower) events.lowPowerMode.set(*now.lowPower);
        if (now.reduceMotion) events.reduceMotion.set(*now.reduceMotion);
        if (now.colorScheme) portalColorScheme = now.colorScheme;
        if (now.textScale) portalTextScale = now.textScale;
        if (now.colorScheme || now.textScale) applyDesktop();
    }

    ~Impl() { g_object_unref(reading); }

    Impl(RunLoop& l, SystemEvents& e, Options o)
        : loop(l), events(e), options(std::move(o)),
          applyReported(std::make_unique<CoalescedTask>(l, [this] { applyReports(); }, applySpacing, longestApplySpacing)) {}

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
        if (sessionBus) listenToSettings();
        ready = true;
    }

    static constexpr std::pair<const char*, const char*> followedSettings[] = {
        {"org.freedesktop.appearance", "color-scheme"},
        {"org.gnome.desktop.interface", "enable-animations"},
        {"org.gnome.desktop.interface", "text-scaling-factor"},
    };

    // At start the settings are read before the monitor is ready; after a storm, without waiting
    // for a portal that may still be busy with it (quitting would wait too).
    void listenToSettings(bool readNow = true) {
        settingSubscription = g_dbus_connection_signal_subscribe(sessionBus, portalName, portalSettings, "SettingChanged", portalPath,
                                                                 nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, this, nullptr);
        for (std::size_t index = 0; index < std::size(followedSettings); ++index) {
            auto [ns, key] = followedSettings[index];
            if (readNow) {
                readSetting(ns, key);
                continue;
            }
            lateReads[index] = {this, index};
            readLate(lateReads[index]);
        }
    }
    // What an answer to a read after a storm needs: held here, so that an answer that never comes
    // (the monitor stopped) leaves nothing behind.
    struct LateRead {
        Impl* impl = nullptr;
        std::size_t setting = 0;
        // Older portals (Debian 12's among them) only have Read, which boxes the value once more.
        bool olderPortal = false;
        // The setting's signals heard when the read was sent.
        std::uint64_t heardBefore = 0;
    };
    LateRead lateReads[std::size(followedSettings)];
    // Each followed setting's signals heard so far. A portal that answers reads apart from the
    // thread that sends its signals may answer with the value it had before a change it has
    // already signalled: a signal heard after the read was sent is the newer word, and the
    // answer is dropped.
    std::uint64_t settingsHeard[std::size(followedSettings)] = {};
    void readLate(LateRead& read) {
        auto [ns, key] = followedSettings[read.setting];
        read.heardBefore = settingsHeard[read.setting];
        g_dbus_connection_call(sessionBus, portalName, portalPath, portalSettings, read.olderPortal ? "Read" : "ReadOne",
                               g_variant_new("(ss)", ns, key), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                               callTimeoutMs, reading, readingDone, &read);
    }
    static void readingDone(GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        auto* read = static_cast<LateRead*>(data);
        if (!reply) {
            // A portal without ReadOne is asked the older way; a stopped monitor is not.
            if (!cancelled && !read->olderPortal) {
                read->olderPortal = true;
                read->impl->readLate(*read);
            }
            return;
        }
        if (read->impl->settingsHeard[read->setting] == read->heardBefore) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            read->impl->applySetting(followedSettings[read->setting].first, followedSettings[read->setting].second, value);
            g_variant_unref(value);
        }
        g_variant_unref(reply);
    }

    // Counts the portal's setting signals; in a storm, stops listening for a while.
    void heardSetting() {
        gint64 now = g_get_monotonic_time();
        if (now - settingSecond >= G_USEC_PER_SEC) {
            settingSecond = now;
            settingSignals = 0;
        }
        if (++settingSignals <= settingSignalsPerSecond || !settingSubscription) return;
        g_dbus_connection_signal_unsubscribe(sessionBus, settingSubscription);
        settingSubscription = 0;
        resumeListening = g_timeout_source_new(deafInterval);
        g_source_set_callback(
            resumeListening,
            [](gpointer data) {
                auto* impl = static_cast<Impl*>(data);
                g_source_unref(impl->resumeListening);
                impl->resumeListening = nullptr;
                impl->listenToSettings(false);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(resumeListening, g_main_context_get_thread_default());
    }

    void stop() {
        for (auto& [c, id] : subscriptions) g_dbus_connection_signal_unsubscribe(c, id);
        subscriptions.clear();
        if (settingSubscription) g_dbus_connection_signal_unsubscribe(sessionBus, settingSubscription);
        settingSubscription = 0;
        g_cancellable_cancel(reading);
        if (resumeListening) {
            g_source_destroy(resumeListening);
            g_source_unref(resumeListening);
            resumeListening = nullptr;
        }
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
            report([scheme](Reported& r) { r.colorScheme = scheme; });
        } else if (std::strcmp(ns, "org.gnome.desktop.interface") == 0 && std::strcmp(key, "enable-animations") == 0 &&
                   g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
            bool reduce = !g_variant_get_boolean(v);
            report([reduce](Reported& r) { r.reduceMotion = reduce; });
        } else if (std::strcmp(ns, "org.gnome.desktop.interface") == 0 && std::strcmp(key, "text-scaling-factor") == 0 &&
                   g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
            double factor = g_variant_get_double(v);
            report([factor](Reported& r) { r.textScale = factor; });
        }
        g_variant_unref(v);
    }

    void applyProfile(GVariant* boxed) {
        GVariant* v = unboxed(boxed);
        if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
            bool saver = std::strcmp(g_variant_get_string(v, nullptr), "power-saver") == 0;
            report([saver](Reported& r) { r.lowPower = saver; });
        }
        g_variant_unref(v);
    }

    void applyActive(GVariant* boxed) {
        GVariant* v = unboxed(boxed);
        if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
            bool active = g_variant_get_boolean(v);
            report([active](Reported& r) { r.sessionActive = active; });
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
        auto* impl = static_cast<Impl*>(data);
        for (std::size_t index = 0; index < std::size(followedSettings); ++index)
            if (std::strcmp(ns, followedSettings[index].first) == 0 && std::strcmp(key, followedSettings[index].second) == 0)
                ++impl->settingsHeard[index];
        impl->applySetting(ns, key, value);
        g_variant_unref(value);
        impl->heardSetting();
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
    // Ahead of any signals still queued: they find no subscription left and cost nothing.
    impl_->gio->invokeFirst([impl] { impl->stop(); });
    impl_->gio.reset();  // joins after stop() ran
}

bool SystemMonitor::isReady() const { return impl_->ready; }

} // namespace orvane::platform::system
