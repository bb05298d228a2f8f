/*
 * Shows notifications by calling the desktop's notification server over D-Bus, and passes requests
 * with a trigger to a reminder scheduler. Public methods queue their D-Bus work on the GLib
 * thread, where blocking calls don't hold up the main loop, and results come back through
 * toMain(). When a reminder falls due, the scheduler's delivery callback brings it to add(), which
 * shows it like any other request. The connection and the table of shown ids belong to the GLib
 * thread.
 */
#include "platform/notify/FreedesktopNotificationCenter.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Text.h"
#include "platform/runloop/RunLoop.h"

#include <gio/gio.h>
#include <map>

namespace orvane::platform::notify {

namespace {

constexpr char serverName[] = "org.freedesktop.Notifications";
constexpr char serverPath[] = "/org/freedesktop/Notifications";
constexpr char serverInterface[] = "org.freedesktop.Notifications";
// A server that is activated on demand may take a moment to come up.
constexpr int callTimeoutMs = 10000;

// GVariant strings must be valid UTF-8. Valid text is returned unchanged, and other text is
// rebuilt by way of UTF-32.
std::string validUTF8(const std::string& text) {
    return text::isValidUTF8(text) ? text : text::fromUTF32(text::toUTF32(text));
}

} // namespace

struct FreedesktopNotificationCenter::Impl {
    RunLoop& loop;
    Options options;
    // Tasks posted to the main loop hold only a weak pointer to this. Once the center's destructor
    // has reset it, a task still waiting in the loop finds it expired and does nothing, so no
    // completion is called after the center is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // On the GLib thread only.
    GDBusConnection* bus = nullptr;
    // Set before connecting, so a failed attempt counts too: connection() then keeps returning
    // null without trying again.
    bool busTried = false;
    // The server's id for the last notification shown under each identifier, so that showing the
    // same identifier again replaces it.
    std::map<std::string, guint32> shown;

    // Last: it is stopped first, finishing its queue while the state above still stands.
    dbus::GioThread gio;

    Impl(RunLoop& l, Options o) : loop(l), options(std::move(o)) {}

    ~Impl() {
        // Released on the thread that uses it, and queued behind earlier work, so notifications
        // already waiting still find the connection.
        gio.invoke([this] {
            if (bus) g_object_unref(bus);
            bus = nullptr;
        });
        // The GioThread member joins after this body, running what is still queued first.
    }

    template <class Task> void toMain(Task task) {
        std::weak_ptr<bool> weak = alive;
        loop.post([weak, task = std::move(task)]() mutable {
            if (!weak.expired()) task();
        });
    }

    GDBusConnection* connection() {
        if (!busTried) {
            busTried = true;
            bus = dbus::connectBus(options.busAddress, dbus::BusType::session);
        }
        return bus;
    }

    // On the GLib thread.
    bool serverAnswers() {
        if (!connection()) return false;
        GError* error = nullptr;
        // The question has no side effect, so it serves as a test of whether a server is there. A
        // reply of any type other than four strings is reported as an error and counts as no
        // answer.
        GVariant* reply = g_dbus_connection_call_sync(bus, serverName, serverPath, serverInterface,
                                                      "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
                                                      G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
        if (error) g_error_free(error);
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }

    // On the GLib thread.
    void notify(const NotificationRequest& request) {
        // Without a bus the request is dropped; only a call that fails is logged.
        if (!connection()) return;
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
        if (request.playsDefaultSound)
            g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
        else
            g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
        g_variant_builder_add(&hints, "{sv}", identifierHint, g_variant_new_string(request.identifier.c_str()));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(notifyingDesktopEntry));
        // Zero asks the server for a new notification. If the first "focus" is sent with 0 and the
        // server returns 7, the next "focus" is sent with 7 and takes its place.
        auto previous = shown.find(request.identifier);
        guint32 replaces = previous == shown.end() ? 0 : previous->second;
        const std::string title = validUTF8(request.title), body = validUTF8(request.body);
        const std::string icon = validUTF8(notificationIcon());
        GError* error = nullptr;
        // The arguments follow the order of Notify: application, id to replace, icon, title, body,
        // actions, hints, timeout. The empty list offers no actions and -1 leaves the timeout to
        // the server. The call takes over the floating tuple and the tuple consumes the builder,
        // so neither is freed here.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, serverName, serverPath, serverInterface, "Notify",
            g_variant_new("(susss@asa{sv}i)", validUTF8(options.applicationName).c_str(), replaces, icon.c_str(), title.c_str(),
                          body.c_str(), g_variant_new_strv(nullptr, 0), &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, &error);
        // On failure the table keeps the earlier id, so the next attempt still replaces the
        // notification shown before.
        if (!reply) {
            SystemLog::shared().log(LogLevel::error, "Kestrune", "notifications",
                                    std::string("cannot show a notification: ") + (error ? error->message : "no reply"));
            if (error) g_error_free(error);
            return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        shown[request.identifier] = id;
    }
};

FreedesktopNotificationCenter::FreedesktopNotificationCenter(RunLoop& loop,
                                                             std::unique_ptr<WeeklyReminderScheduler> reminders)
    : FreedesktopNotificationCenter(loop, std::move(reminders), Options{}) {}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(RunLoop& loop,
                                                             std::unique_ptr<WeeklyReminderScheduler> reminders,
                                                             Options options)
    : impl_(std::make_shared<Impl>(loop, std::move(options))), reminders_(std::move(reminders)) {
    // Deliveries must arrive without a trigger, or add() would schedule them again instead of
    // showing them.
    if (reminders_) reminders_->setDelivery([this](const NotificationRequest& request) { add(request); });
}

FreedesktopNotificationCenter::~FreedesktopNotificationCenter() {
    // The scheduler goes first because its delivery callback points at this object. After that,
    // answers still on their way to the main loop are cut off.
    reminders_.reset();
    impl_->alive.reset();
}

void FreedesktopNotificationCenter::authorizationStatus(
    std::function<void(NotificationAuthorizationStatus)> completion) {
    Impl* impl = impl_.get();
    // A raw pointer is enough here, since destroying Impl finishes the queue before the state it
    // uses goes away.
    impl->gio.invoke([impl, completion = std::move(completion)]() mutable {
        auto status = impl->serverAnswers() ? NotificationAuthorizationStatus::authorized
                                            : NotificationAuthorizationStatus::denied;
        impl->toMain([completion = std::move(completion), status] { completion(status); });
    });
}

void FreedesktopNotificationCenter::requestAuthorization(AuthorizationOptions,
                                                         std::function<void(bool granted)> completion) {
    // Nothing to ask: whoever runs a notification server wants notifications.
    Impl* impl = impl_.get();
    // The options play no part: the answer is the same server check that authorizationStatus()
    // makes.
    impl->gio.invoke([impl, completion = std::move(completion)]() mutable {
        bool granted = impl->serverAnswers();
        impl->toMain([completion = std::move(completion), granted] { completion(granted); });
    });
}

void FreedesktopNotificationCenter::add(NotificationRequest request) {
    if (request.trigger) {
        if (reminders_) reminders_->schedule(std::move(request));
        return;
    }
    Impl* impl = impl_.get();
    // The caller learns nothing of the outcome; a failed call appears only in the log.
    impl->gio.invoke([impl, request = std::move(request)] { impl->notify(request); });
}

// Only reminders are withdrawn. Notifications already on screen stay, and so do their ids in the
// table.
void FreedesktopNotificationCenter::removePendingRequests(std::vector<std::string> identifiers) {
    if (reminders_) reminders_->remove(std::move(identifiers));
}

void FreedesktopNotificationCenter::pendingRequests(
    std::function<void(std::vector<NotificationRequest>)> completion) {
    if (reminders_) {
        reminders_->pending(std::move(completion));
        return;
    }
    // The empty answer goes through the loop too, so callers get it the same way as the other
    // answers.
    impl_->toMain([completion = std::move(completion)] { completion({}); });
}

} // namespace orvane::platform::notify
