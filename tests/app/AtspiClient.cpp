/*
 * Gives libatspi one thread, which turns GLib's default main context, and feeds it work as idle
 * sources. Changes to the listeners are posted there and the caller blocks on a promise until they
 * are made. Events arrive on the same thread and are kept as lines of text under a mutex, for
 * other threads to copy or clear. The tree lookups call the library directly, so they belong
 * inside a posted job.
 */
#include "AtspiClient.h"

#include <atspi/atspi.h>

#include <cstdlib>

namespace orvane::testing {

namespace atspi_client {

gboolean runTask(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    // One run per task: an idle source that asked to continue would be called again on the next
    // turn.
    return G_SOURCE_REMOVE;
}
// GLib calls this when the source is destroyed, so a task is freed even if it never ran.
void freeTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void heard(AtspiEvent* event, void* data) {
    auto* client = static_cast<AtspiClient*>(data);
    gchar* name = event->source ? atspi_accessible_get_name(event->source, nullptr) : nullptr;
    std::string line = std::string(event->type) + "|" + (name ? name : "") + "|" + std::to_string(event->detail1);
    g_free(name);
    client->listenedTo(line);
    // The callback owns the event it is given; the line above has already copied what it needs.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace atspi_client

AtspiClient& AtspiClient::shared(const std::string& address) {
    // Only the first call's address counts: a later call with another one gets the same client.
    static AtspiClient* client = new AtspiClient(address);  // lives as long as the library's bus
    return *client;
}

AtspiClient::AtspiClient(const std::string& address) {
    std::promise<void> ready;
    thread_ = std::thread([this, address, &ready] {
        // The library finds its bus in the environment, once: this process's own copy of the
        // variable is set only for that moment.
        const char* before = std::getenv("AT_SPI_BUS_ADDRESS");
        // Copied, because setenv may invalidate the pointer getenv returned.
        std::string saved = before ? before : "";
        setenv("AT_SPI_BUS_ADDRESS", address.c_str(), 1);
        atspi_init();
        // In milliseconds: one call may wait 20 seconds, a third of the minute `run` allows a
        // whole job.
        atspi_set_timeout(20000, 20000);
        if (before) setenv("AT_SPI_BUS_ADDRESS", saved.c_str(), 1);
        else unsetenv("AT_SPI_BUS_ADDRESS");
        ready.set_value();
        while (!quit_) g_main_context_iteration(nullptr, TRUE);
    });
    ready.get_future().wait();
}

AtspiClient::~AtspiClient() {
    // Set by a task, so the flag stays on the client's thread without a lock and the blocked
    // iteration wakes to see it.
    post([this] { quit_ = true; });
    thread_.join();
}

void AtspiClient::post(std::function<void()> task) {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, atspi_client::runTask, new std::function<void()>(std::move(task)), atspi_client::freeTask);
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

void AtspiClient::listen(const std::string& eventType) {
    std::promise<void> done;
    // Capturing by reference is sound only because the caller waits below; called on the client's
    // own thread, that wait would never end.
    post([&] {
        AtspiEventListener* listener = atspi_event_listener_new(atspi_client::heard, this, nullptr);
        atspi_event_listener_register(listener, eventType.c_str(), nullptr);
        listeners_.emplace_back(listener, eventType);
        done.set_value();
    });
    done.get_future().wait();
}

void AtspiClient::stopListening() {
    std::promise<void> done;
    post([&] {
        for (auto& [listener, eventType] : listeners_) {
            atspi_event_listener_deregister(static_cast<AtspiEventListener*>(listener), eventType.c_str(), nullptr);
            g_object_unref(listener);
        }
        listeners_.clear();
        done.set_value();
    });
    done.get_future().wait();
    // Last, so that lines heard before the listeners went are dropped too.
    forget();
}

void AtspiClient::listenedTo(const std::string& line) {
    std::lock_guard lock(mutex_);
    heard_.push_back(line);
}

std::vector<std::string> AtspiClient::heard() {
    std::lock_guard lock(mutex_);
    return heard_;
}

void AtspiClient::forget() {
    std::lock_guard lock(mutex_);
    heard_.clear();
}

AtspiAccessible* AtspiClient::application(const std::string& name) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        if (AtspiClient::name(app) == name) found = app;
        else g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// Tests the elements below `root`, not `root` itself. The caller unrefs the result.
AtspiAccessible* AtspiClient::find(AtspiAccessible* root, const std::string& wanted, int wantedRole) {
    gint count = atspi_accessible_get_child_count(root, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(root, i, nullptr);
        if (!child) continue;
        if (name(child) == wanted && (wantedRole < 0 || role(child) == wantedRole)) return child;
        AtspiAccessible* inner = find(child, wanted, wantedRole);
        // `inner` holds its own reference, so its parent can go first.
        g_object_unref(child);
        if (inner) return inner;
    }
    return nullptr;
}

std::string AtspiClient::name(AtspiAccessible* accessible) {
    gchar* n = atspi_accessible_get_name(accessible, nullptr);
    // A failed call reads as an empty name, the same as an unnamed element.
    std::string s = n ? n : "";
    g_free(n);
    return s;
}

int AtspiClient::role(AtspiAccessible* accessible) { return static_cast<int>(atspi_accessible_get_role(accessible, nullptr)); }

bool AtspiClient::hasState(AtspiAccessible* accessible, int state) {
    AtspiStateSet* set = atspi_accessible_get_state_set(accessible);
    bool on = set && atspi_state_set_contains(set, static_cast<AtspiStateType>(state));
    if (set) g_object_unref(set);
    return on;
}

} // namespace orvane::testing
