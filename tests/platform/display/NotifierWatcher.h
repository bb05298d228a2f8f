#pragma once

#include "support/StandInService.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;

namespace orvane::testing {

// A private session bus with a stand-in StatusNotifierWatcher on it, as a desktop panel runs one:
// it records the items that register, every property each had the moment it registered (read at
// once, as panels read them), and the NewIcon signals they send, and it can leave the bus and come
// back as a panel that restarts does. The address is empty when dbus-daemon cannot start.
class NotifierWatcher {
public:
    NotifierWatcher();
    const std::string& address() const { return service_.address(); }

    std::vector<std::string> registered() const;
    // The properties of the item at each registration, by name, each printed in GVariant's text
    // form (a string as 'text').
    using Properties = std::map<std::string, std::string>;
    std::vector<Properties> propertiesAtRegistration() const;
    int newIcons() const;
    // Forgets the item `service` while it lives and says so, as GNOME's AppIndicator does with
    // an item it failed to read.
    void drop(const std::string& service);
    // Gives up the watcher's name / claims it again.
    void leave();
    void comeBack();
    // Holds GNOME Shell's name beside the watcher's, as the shell does where its AppIndicator
    // extension is the watcher. An item registered by its path is recorded as that extension
    // names it, "<connection>@<path>", and read at that connection and path.
    void actAsGnomeShell();

    // A method call to `service` made the way a panel makes it; the reply (null on an error,
    // whose message lands in `error`). The caller owns the reply.
    GVariant* call(const std::string& service, const std::string& path, const std::string& interface,
                   const std::string& method, GVariant* parameters, std::string* error = nullptr);
    // A property of the item `service` exports at /StatusNotifierItem (null when absent).
    GVariant* itemProperty(const std::string& service, const std::string& name);

private:
    void setName(const char* name, bool owned);

    mutable std::mutex mutex_;
    std::vector<std::string> registered_;
    std::vector<Properties> properties_;
    int newIcons_ = 0;
    StandInService service_;  // last: its connection closes before the state above goes
    friend struct NotifierWatcherHandlers;
};

} // namespace orvane::testing
