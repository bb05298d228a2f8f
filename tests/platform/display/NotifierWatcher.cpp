/*
 * Plays a status notifier watcher on a bus for tests: it answers registrations and property reads,
 * and records what the items did. D-Bus handlers and posted lambdas share the record with the
 * calling thread through mutex_. A public method that changes state does so under the lock,
 * releases it and then has say emit the matching signal, so a client that reacts by reading a
 * property finds the new state. Work on the bus goes through service_.post, and the caller blocks
 * on a promise until the lambda has run.
 */
#include "NotifierWatcher.h"

#include <gio/gio.h>

#include <algorithm>
#include <future>

namespace orvane::testing {

namespace {
constexpr char watcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char watcherPath[] = "/StatusNotifierWatcher";
// GDBus checks incoming calls against this description and turns away unknown methods and wrong
// argument types itself. That is why the method handler neither looks at the method's name nor
// tests the type of its parameters.
const char* introspection = R"(
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>)";
} // namespace

struct NotifierWatcherHandlers {
    static void method(GDBusConnection* bus, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* watcher = static_cast<NotifierWatcher*>(data);
        const char* given = nullptr;
        // The & borrows the string from params instead of copying it, so given needs no freeing
        // and stays valid while the invocation is unanswered.
        g_variant_get(params, "(&s)", &given);
        // Registered by its path, the item is the caller's object at that path.
        std::string service = given, path = "/StatusNotifierItem";
        // Given "/org/example/Item" by connection ":1.7", service becomes ":1.7" and path the
        // given string. Given a bus name such as "org.example.Item", service stays that name and
        // path keeps its default.
        if (service.starts_with('/')) {
            path = service;
            service = g_dbus_method_invocation_get_sender(invocation);
        }
        // Everything at once, before the item hears back, as a panel reads it to show the icon.
        NotifierWatcher::Properties properties;
        // The item has to serve this read while its own registration call is still pending. The
        // wait ends after 5000 ms; an error or timeout yields null, and the registration then goes
        // on with an empty property map. mutex_ is not held here, so other threads can read the
        // record meanwhile.
        GVariant* all = g_dbus_connection_call_sync(bus, service.c_str(), path.c_str(), "org.freedesktop.DBus.Properties",
                                                    "GetAll", g_variant_new("(s)", "org.kde.StatusNotifierItem"),
                                                    G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (all) {
            GVariantIter* iter = nullptr;
            g_variant_get(all, "(a{sv})", &iter);
            const char* name = nullptr;
            GVariant* value = nullptr;
            // Each round borrows name from the reply but hands out a new reference in value, hence
            // the unref at the end of the body.
            while (g_variant_iter_next(iter, "{&sv}", &name, &value)) {
                gchar* printed = g_variant_print(value, FALSE);
                properties[name] = printed;
                g_free(printed);
                g_variant_unref(value);
            }
            g_variant_iter_free(iter);
            g_variant_unref(all);
        }
        // The two are equal just when the item registered by path, since a bus name never starts
        // with a slash. Path "/org/example/Item" from ":1.7" is recorded as
        // ":1.7@/org/example/Item", a bus name as it came.
        std::string item = path == given ? service + "@" + path : service;
        {
            std::lock_guard lock(watcher->mutex_);
            // An item that registers twice appears twice in registered_ but is added to holding_
            // once. properties_ gains one entry per registration, even when the read failed.
            watcher->registered_.push_back(item);
            if (std::find(watcher->holding_.begin(), watcher->holding_.end(), item) == watcher->holding_.end())
                watcher->holding_.push_back(item);
            watcher->properties_.push_back(std::move(properties));
            if (watcher->keepAnswersBack_) {
                // The invocation stays open and belongs to keptBack_ until answer replies to it or
                // the destructor drops it. The item already counts as held, but its signal waits
                // for answer too.
                watcher->keptBack_.push_back({invocation, item});
                return;
            }
        }
        // Sent on the same connection ahead of the reply, so the caller receives the signal first.
        g_dbus_connection_emit_signal(bus, nullptr, watcherPath, watcherName, "StatusNotifierItemRegistered",
                                      g_variant_new("(s)", item.c_str()), nullptr);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                              gpointer data) {
        auto* watcher = static_cast<NotifierWatcher*>(data);
        std::lock_guard lock(watcher->mutex_);
        std::string property = name;
        if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(watcher->host_);
        if (property == "ProtocolVersion") return g_variant_new_int32(0);
        // What remains is RegisteredStatusNotifierItems. The pointers borrow from holding_, so the
        // lock must last until g_variant_new_strv has copied the strings.
        std::vector<const char*> items;
        for (const auto& item : watcher->holding_) items.push_back(item.c_str());
        return g_variant_new_strv(items.data(), gssize(items.size()));
    }
    static void newIcon(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                        gpointer data) {
        auto* watcher = static_cast<NotifierWatcher*>(data);
        std::lock_guard lock(watcher->mutex_);
        ++watcher->newIcons_;
    }
};

NotifierWatcher::NotifierWatcher() {
    service_.start(
        [this](GDBusConnection* bus) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(introspection, nullptr);
            static const GDBusInterfaceVTable vtable = {NotifierWatcherHandlers::method, NotifierWatcherHandlers::property, nullptr, {}};
            g_dbus_connection_register_object(bus, watcherPath, info->interfaces[0], &vtable, this, nullptr, nullptr);
            // Registration took its own reference to the interface description, so this one can
            // go.
            g_dbus_node_info_unref(info);
            g_dbus_connection_signal_subscribe(bus, nullptr, "org.kde.StatusNotifierItem", "NewIcon", nullptr, nullptr,
                                               G_DBUS_SIGNAL_FLAGS_NONE, NotifierWatcherHandlers::newIcon, this,
                                               nullptr);
        },
        {watcherName});
}

NotifierWatcher::~NotifierWatcher() {
    // Answers kept back go with the watcher.
    std::promise<void> done;
    service_.post([&](GDBusConnection*) {
        std::lock_guard lock(mutex_);
        for (auto& kept : keptBack_) g_object_unref(kept.invocation);
        keptBack_.clear();
        done.set_value();
    });
    // The lambda uses locals of this destructor, so it must finish first. With an empty address
    // there is no bus to run it, and waiting could hang.
    if (!address().empty()) done.get_future().wait();
}

std::vector<std::string> NotifierWatcher::registered() const { return read(registered_); }

std::vector<std::string> NotifierWatcher::holding() const { return read(holding_); }

std::vector<NotifierWatcher::Properties> NotifierWatcher::propertiesAtRegistration() const { return read(properties_); }

int NotifierWatcher::newIcons() const { return read(newIcons_); }

bool NotifierWatcher::onTheBus() const { return read(onTheBus_); }

bool NotifierWatcher::hasHost() const { return read(host_); }

// Returns once the bus has replied or the call has failed; the reply's content is not looked at.
void NotifierWatcher::setName(const char* name, bool owned) {
    std::promise<void> done;
    service_.post([&](GDBusConnection* bus) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            owned ? "RequestName" : "ReleaseName",
            owned ? g_variant_new("(su)", name, 4u) : g_variant_new("(s)", name), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        done.set_value();
    });
    done.get_future().wait();
}

// Takes over a floating parameters value; null suits a signal without arguments. Don't call it
// with mutex_ held: a handler waiting for that lock would keep the posted lambda from running.
void NotifierWatcher::say(const char* signal, GVariant* parameters) {
    std::promise<void> done;
    service_.post([&](GDBusConnection* bus) {
        g_dbus_connection_emit_signal(bus, nullptr, watcherPath, watcherName, signal, parameters, nullptr);
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        done.set_value();
    });
    done.get_future().wait();
}

void NotifierWatcher::drop(const std::string& service) {
    {
        std::lock_guard lock(mutex_);
        // The name must be in its recorded form, such as ":1.7@/org/example/Item". Every equal
        // entry goes, while properties_ keeps its entries, so the two lists may no longer match by
        // index.
        std::erase(registered_, service);
        std::erase(holding_, service);
    }
    say("StatusNotifierItemUnregistered", g_variant_new("(s)", service.c_str()));
}

void NotifierWatcher::take(const std::string& service) {
    {
        std::lock_guard lock(mutex_);
        // The item is neither read nor added to registered_, and a second take of the same name
        // adds it again.
        holding_.push_back(service);
    }
    say("StatusNotifierItemRegistered", g_variant_new("(s)", service.c_str()));
}

void NotifierWatcher::leave() {
    {
        std::lock_guard lock(mutex_);
        onTheBus_ = false;
        // Emptied before the name is released; registered_ stays as the history of registrations.
        holding_.clear();
    }
    setName(watcherName, false);
}

void NotifierWatcher::comeBack() {
    setName(watcherName, true);
    std::lock_guard lock(mutex_);
    onTheBus_ = true;
}

void NotifierWatcher::actAsGnomeShell() { setName("org.gnome.Shell", true); }

void NotifierWatcher::keepAnswersBack(bool keep) {
    std::lock_guard lock(mutex_);
    // Turning this off does not release calls already kept back; answer does that.
    keepAnswersBack_ = keep;
}

void NotifierWatcher::answer(bool take) {
    std::promise<void> done;
    service_.post([&](GDBusConnection* bus) {
        std::vector<KeptBack> kept;
        {
            std::lock_guard lock(mutex_);
            // Swapping empties the list under the lock and lets the replies go out without it. A
            // registration arriving later waits for the next answer.
            kept.swap(keptBack_);
            // Refused items leave holding_ before their error is sent, so a caller that then reads
            // the list no longer finds itself there. They remain in registered_.
            if (!take)
                for (const auto& k : kept) std::erase(holding_, k.item);
        }
        for (const auto& k : kept) {
            if (take) {
                g_dbus_connection_emit_signal(bus, nullptr, watcherPath, watcherName, "StatusNotifierItemRegistered",
                                              g_variant_new("(s)", k.item.c_str()), nullptr);
                // Replying consumes the invocation, as the error reply below does, so neither
                // branch unrefs it.
                g_dbus_method_invocation_return_value(k.invocation, nullptr);
            } else {
                g_dbus_method_invocation_return_dbus_error(k.invocation, "org.kde.StatusNotifierWatcher.Error.Refused", "not taken");
            }
        }
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        done.set_value();
    });
    done.get_future().wait();
}

void NotifierWatcher::setHost(bool registered) {
    {
        std::lock_guard lock(mutex_);
        host_ = registered;
    }
    say(registered ? "StatusNotifierHostRegistered" : "StatusNotifierHostUnregistered", nullptr);
}

GVariant* NotifierWatcher::call(const std::string& service, const std::string& path, const std::string& interface,
                                const std::string& method, GVariant* parameters, std::string* error) {
    std::promise<GVariant*> reply;
    service_.post([&](GDBusConnection* bus) {
        GError* failure = nullptr;
        GVariant* r = g_dbus_connection_call_sync(bus, service.c_str(), path.c_str(), interface.c_str(), method.c_str(),
                                                  parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
        if (failure) {
            // Written on failure alone; after a success the caller's string still has its earlier
            // content.
            if (error) *error = failure->message;
            g_error_free(failure);
        }
        reply.set_value(r);
    });
    return reply.get_future().get();
}

GVariant* NotifierWatcher::itemProperty(const std::string& service, const std::string& name) {
    GVariant* reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.kde.StatusNotifierItem", name.c_str()));
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // Get wraps its result in a variant. Unpacking gives a new reference to the inner value, which
    // outlives the reply and is the caller's to unref.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

} // namespace orvane::testing
