#pragma once

// Xfce's settings store, xfconfd (org.xfce.Xfconf on the session bus, started on demand): reads,
// writes and resets properties of a channel, and hears of their changes. Values travel exactly
// as xfconfd holds them, so what is read can be written back unchanged. Calls block, each for at
// most the client's time limit.

#include "platform/dbus/DesktopSetting.h"
#include "platform/dbus/SettingValue.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;

namespace orvane::platform::dbus {

class XfconfClient {
public:
    // `bus` is not owned and must outlive the client.
    explicit XfconfClient(GDBusConnection* bus, int timeoutMs = 3000);
    ~XfconfClient();
    XfconfClient(const XfconfClient&) = delete;
    XfconfClient& operator=(const XfconfClient&) = delete;

    // xfconfd answers (it is started when the bus knows how).
    bool isAvailable();
    // The property's value; read but without one when it does not exist.
    DesktopSetting::Reading property(const std::string& channel, const std::string& property);
    bool setProperty(const std::string& channel, const std::string& property, const SettingValue& value);
    // Removes the property (and those below it when `recursive`): it is back at its default.
    bool resetProperty(const std::string& channel, const std::string& property, bool recursive = false);
    // Every property at or below `base` ("/backdrop/screen0/monitorHDMI-1") by its full name, or no
    // value when xfconfd does not answer.
    std::optional<std::map<std::string, SettingValue>> allProperties(const std::string& channel, const std::string& base);

    // Calls `changed` with the property's name and new value (none: removed) for every change in
    // `channel`, on the thread whose GLib main context was the default when this was called.
    // Ends with the client or `unwatch`.
    using Watcher = std::function<void(const std::string& property, const std::optional<SettingValue>& value)>;
    void watch(const std::string& channel, Watcher changed);
    void unwatch();

private:
    struct Watch;
    GDBusConnection* bus_;
    int timeoutMs_;
    Watch* watch_ = nullptr;
};

// One property of a channel, as a setting the program may change for a while. xfconf has no
// schema: a property's type is that of the value it holds, and a write of a value of another type
// is refused, as GSettings refuses one, since the programs that read the property expect its type.
class XfconfSetting final : public DesktopSetting {
public:
    XfconfSetting(XfconfClient& client, std::string channel, std::string property)
        : client_(client), channel_(std::move(channel)), property_(std::move(property)) {}
    Reading read() override { return client_.property(channel_, property_); }
    bool write(const std::optional<SettingValue>& value) override;

private:
    XfconfClient& client_;
    std::string channel_;
    std::string property_;
};

} // namespace orvane::platform::dbus
