#include "platform/system/DesktopHotKey.h"

#include "platform/dbus/GioThread.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/foundation/CurrentDesktop.h"
#include "platform/foundation/Paths.h"
#include "platform/system/detail/DesktopWorker.h"
#include "platform/system/detail/HotKeyWays.h"
#include "platform/system/detail/Portal.h"

#include <gio/gio.h>

#include <array>
#include <map>


namespace orvane::platform::system {

namespace {

// The command line a keybinding runs, each word quoted: the desktop splits it as a shell would,
// but runs no shell.
std::string commandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& word : argv) {
        gchar* quoted = g_shell_quote(word.c_str());
        if (!line.empty()) line += ' ';
        line += quoted;
        g_free(quoted);
    }
    return line;
}

// What delivers the portal's global shortcuts: the portal, Plasma's backend of it and the service
// that holds Plasma's shortcuts.
constexpr std::array<const char*, 3> shortcutServices = {detail::portalName, "org.freedesktop.impl.portal.desktop.kde",
                                                         "org.kde.kglobalaccel"};

std::string ownerOf(GDBusConnection* bus, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                  "GetNameOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return {};
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string out = owner ? owner : "";
    g_variant_unref(reply);
    return out;
}

} // namespace

struct DesktopHotKey::Worker : detail::DesktopWorker<Worker> {
    display::HotKeyCombo combo;
    Options options;
    std::shared_ptr<std::function<void()>> action;

    // Only on the thread.
    std::unique_ptr<dbus::GSettingsAccess> gsettings;
    std::unique_ptr<detail::PortalShortcutSession> portal;
    bool lentKeybinding = false;
    std::vector<guint> watches;
    // Who owned each of the shortcut services when the desktop was last asked; none before that.
    std::optional<std::map<std::string, std::string>> ownersWhenAsked;
    std::function<void()> onDesktopChange;
    // Only on the run loop.
    std::function<void(std::vector<std::string>)> onUnusableLoans;

    Worker(display::HotKeyCombo c, Options o, RunLoop& l, std::function<void()> a)
        : DesktopWorker(l, o.sessionBusAddress), combo(c), options(std::move(o)),
          action(std::make_shared<std::function<void()>>(std::move(a))) {}
    ~Worker() { releaseDesktop(); }

    void releaseDesktop() {
        for (guint watch : watches) g_bus_unwatch_name(watch);
        watches.clear();
        portal.reset();
        gsettings.reset();
        releaseBus();
    }
    // Settings read afresh for each request: the user may have changed their bindings since, and
    // a store that tells of changes only in its own time must not hide that.
    detail::GnomeKeybinding keybinding() {
        gsettings = std::make_unique<dbus::GSettingsAccess>(options.gsettings);
        return detail::GnomeKeybinding(*gsettings, options.memoryFile);
    }
    bool hasLeftovers() const {
        std::error_code error;
        return std::filesystem::exists(options.memoryFile, error);
    }

    std::optional<Way> take() {
        if (hasLeftovers()) keybinding().giveBack();
        // On GNOME the keybinding goes first: the portal answers late (it starts on demand, and
        // GNOME's refuses the shortcuts), and until the binding is there the key goes to whatever
        // program is in front. Where the portal does take the shortcut, the binding goes back.
        if (namesDesktop(options.currentDesktop, "GNOME")) {
            auto binding = keybinding();
            lentKeybinding = binding.isOffered() &&
                             binding.lend(combo, options.name, commandLine(options.command)) == detail::GnomeKeybinding::Outcome::lent;
        }
        rememberOwners();
        if (!portal) portal = std::make_unique<detail::PortalShortcutSession>(sessionBus());
        if (portal->isOffered()) {
            // A press is handed to the run loop, where the program's state lives.
            std::weak_ptr<Worker> weak = weak_from_this();
            auto onActivated = [weak] {
                auto self = weak.lock();
                if (!self) return;
                self->loop.post([weak, action = self->action] {
                    if (weak.lock() && *action) (*action)();
                });
            };
            if (portal->open(options.shortcutID, options.name, detail::portalTrigger(combo), onActivated)) {
                if (lentKeybinding) keybinding().giveBack();
                lentKeybinding = false;
                // A portal this asking started on demand is the one the session is with, not a
                // new one to ask again.
                rememberOwners();
                return Way::portal;
            }
        }
        if (lentKeybinding) return Way::gnomeKeybinding;
        return std::nullopt;
    }

    // Taken before anything is asked: a service that comes while the asking goes on counts as new.
    void rememberOwners() {
        GDBusConnection* bus = sessionBus();
        if (!bus) return;
        std::map<std::string, std::string> owners;
        for (const char* name : shortcutServices) owners[name] = ownerOf(bus, name);
        ownersWhenAsked = std::move(owners);
    }

    void watch() {
        GDBusConnection* bus = sessionBus();
        if (!bus || !watches.empty()) return;
        struct Watch {
            std::weak_ptr<Worker> worker;
        };
        // A service that goes counts as much as one that comes: a portal that exited takes its
        // session and the shortcuts with it, and where nothing else calls it no new one would ever
        // appear. Asking again starts it on demand.
        for (const char* name : shortcutServices) {
            watches.push_back(g_bus_watch_name_on_connection(
                bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                [](GDBusConnection*, const gchar* name, const gchar* owner, gpointer data) {
                    if (auto self = static_cast<Watch*>(data)->worker.lock()) self->ownerChanged(name, owner);
                },
                [](GDBusConnection*, const gchar* name, gpointer data) {
                    if (auto self = static_cast<Watch*>(data)->worker.lock()) self->ownerChanged(name, "");
                },
                new Watch{weak_from_this()}, [](gpointer data) { delete static_cast<Watch*>(data); }));
        }
    }

    void ownerChanged(const std::string& name, const std::string& owner) {
        if (!ownersWhenAsked || !onDesktopChange) return;
        std::string& known = (*ownersWhenAsked)[name];
        if (known == owner) return;
        known = owner;
        answer(onDesktopChange);
    }

    // Tells the run loop what of the saved keybinding settings cannot be used.
    void sayUnusable() {
        answer([weak = weak_from_this(), sentences = dbus::SettingLoans(options.memoryFile).contents().sentences()] {
            if (auto self = weak.lock(); self && self->onUnusableLoans) self->onUnusableLoans(sentences);
        });
    }

    void letGo() {
        if (portal) portal->close();
        if (lentKeybinding || hasLeftovers()) keybinding().giveBack();
        lentKeybinding = false;
    }

};

std::filesystem::path DesktopHotKey::memoryFile(const Options& options) {
    return options.memoryFile.empty() ? dbus::SettingLoans::savedSettingsFolder() / memoryFileName : options.memoryFile;
}

bool DesktopHotKey::hasLeftovers(const Options& options) {
    std::error_code error;
    return std::filesystem::exists(memoryFile(options), error);
}

DesktopHotKey::DesktopHotKey(display::HotKeyCombo combo, Options options, std::function<void()> action) {
    options.memoryFile = memoryFile(options);
    RunLoop& loop = options.loop ? *options.loop : RunLoop::main();
    worker_ = std::make_shared<Worker>(combo, std::move(options), loop, std::move(action));
}

DesktopHotKey::~DesktopHotKey() {
    if (!thread_) return;
    // Ending the thread runs what is queued first; what was lent goes back with it.
    thread_->invoke([worker = worker_] {
        worker->letGo();
        worker->releaseDesktop();
    });
    thread_.reset();
}

void DesktopHotKey::run(std::function<void(Worker&)> task) {
    if (!thread_) {
        thread_ = std::make_unique<dbus::GioThread>();
        worker_->thread = thread_.get();
    }
    worker_->run(std::move(task));
}

void DesktopHotKey::registerHotKey(std::function<void(std::optional<Way>)> done) {
    run([done = std::move(done)](Worker& w) {
        auto way = w.take();
        w.sayUnusable();
        if (done) w.answer([done, way] { done(way); });
    });
}

void DesktopHotKey::unregister(std::function<void()> done) {
    if (!thread_) {
        if (done) worker_->answer(std::move(done));
        return;
    }
    run([done = std::move(done)](Worker& w) {
        w.letGo();
        w.sayUnusable();
        if (done) w.answer(done);
    });
}

void DesktopHotKey::putBackLeftovers(std::function<void()> done) {
    // Nothing lent by an earlier run: nothing to ask the desktop.
    if (!thread_ && !worker_->hasLeftovers()) {
        if (done) worker_->answer(std::move(done));
        return;
    }
    run([done = std::move(done)](Worker& w) {
        if (w.hasLeftovers()) w.keybinding().giveBack();
        w.sayUnusable();
        if (done) w.answer(done);
    });
}

void DesktopHotKey::watchDesktop(std::function<void()> onChange) {
    run([onChange = std::move(onChange)](Worker& w) {
        w.onDesktopChange = onChange;
        w.watch();
    });
}

void DesktopHotKey::setOnUnusableLoans(std::function<void(std::vector<std::string>)> report) {
    worker_->onUnusableLoans = std::move(report);
}

bool DesktopHotKey::waitUntilDone(double seconds) { return worker_->waitUntilDone(seconds); }

} // namespace orvane::platform::system
