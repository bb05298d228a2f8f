#pragma once

#include "support/StandInService.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace orvane::testing {

// A private session bus with a stand-in StatusNotifierWatcher on it, as a desktop panel runs one:
// it records the items that register, every property each had the moment it registered (read at
// once, as panels read them), and the NewIcon signals they send, and it can leave the bus and come
// back as a panel that restarts does. Like GNOME's AppIndicator it holds (shows, where a host is
// registered) an item from the moment it has read it, and says so before it answers; it can be
// made to keep its answers back, as a busy shell does, and to have no host yet, as KDE's watcher
// has none until Plasma's shell registers. The address is empty when dbus-daemon cannot start.
class NotifierWatcher {
public:
    NotifierWatcher();
    ~NotifierWatcher();
    const std::string& address() const { return service_.address(); }

    std::vector<std::string> registered() const;
    // The items the watcher holds now: registered since it last came on the bus, and neither
    // refused nor dropped since.
    std::vector<std::string> holding() const;
    // The properties of the item at each registration, by name, each printed in GVariant's text
    // form (a string as 'text').
    using Properties = std::map<std::string, std::string>;
    std::vector<Properties> propertiesAtRegistration() const;
    int newIcons() const;
    // Forgets the item `service` while it lives and says so, as GNOME's AppIndicator does with
    // an item it failed to read.
    void drop(const std::string& service);
    // Takes the item `service` by itself, unasked, and says so, as GNOME's AppIndicator takes the
    // items it finds on the bus as it starts.
    void take(const std::string& service);
    // Gives up the watcher's name / claims it again. A watcher that comes back holds nothing.
    void leave();
    void comeBack();
    bool onTheBus() const;
    // Holds GNOME Shell's name beside the watcher's, as the shell does where its AppIndicator
    // extension is the watcher. An item registered by its path is recorded as that extension
    // names it, "<connection>@<path>", and read at that connection and path.
    void actAsGnomeShell();
    // While set, registrations wait for `answer`.
    void keepAnswersBack(bool keep);
    // Answers the registrations kept back: takes the items, or refuses them (and lets them go).
    void answer(bool take);
    // Whether a host is registered (one is, to begin with); a change is said as KDE's watcher says it.
    void setHost(bool registered);
    bool hasHost() const;

    // A method call to `service` made the way a panel makes it; the reply (null on an error,
    // whose message lands in `error`). The caller owns the reply.
    GVariant* call(const std::string& service, const std::string& path, const std::string& interface,
                   const std::string& method, GVariant* parameters, std::string* error = nullptr);
    // A property of the item `service` exports at /StatusNotifierItem (null when absent).
    GVariant* itemProperty(const std::string& service, const std::string& name);

private:
    void setName(const char* name, bool owned);
    // Emits the watcher's `signal` and returns once it is on its way.
    void say(const char* signal, GVariant* parameters);
    // A copy of what the service's thread writes.
    template <class T> T read(const T& value) const {
        std::lock_guard lock(mutex_);
        return value;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> registered_, holding_;
    std::vector<Properties> properties_;
    int newIcons_ = 0;
    bool onTheBus_ = true, keepAnswersBack_ = false, host_ = true;
    struct KeptBack {
        GDBusMethodInvocation* invocation;
        std::string item;
    };
    std::vector<KeptBack> keptBack_;
    StandInService service_;  // last: its connection closes before the state above goes
    friend struct NotifierWatcherHandlers;
};

} // namespace orvane::testing
