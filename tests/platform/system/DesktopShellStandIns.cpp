#include "DesktopShellStandIns.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"

#include <gio/gio.h>

namespace orvane::testing {

namespace {

// Plasma's scripting objects as far as the backdrop uses them: desktops(), desktopById(),
// screenGeometry(), print(), and each containment's id, screen, wallpaperPlugin,
// currentConfigGroup, readConfig() and writeConfig() (which keeps text, as Plasma's
// configuration does).
const char* harness = R"JS(
const fs = require('fs');
const vm = require('vm');
const [stateFile, scriptFile] = process.argv.slice(2);
const state = JSON.parse(fs.readFileSync(stateFile, 'utf8'));
const script = fs.readFileSync(scriptFile, 'utf8');
let printed = '';
function containment(d) {
    let group = [];
    return {
        get id() { return d.id; },
        get screen() { return d.screen; },
        get wallpaperPlugin() { return d.wallpaperPlugin; },
        set wallpaperPlugin(p) { d.wallpaperPlugin = String(p); },
        get currentConfigGroup() { return group; },
        set currentConfigGroup(g) { group = g.map(String); },
        readConfig(key, fallback) {
            const values = (d.config || {})[group.join('/')] || {};
            return key in values ? values[key] : fallback;
        },
        writeConfig(key, value) {
            d.config = d.config || {};
            const name = group.join('/');
            d.config[name] = d.config[name] || {};
            d.config[name][key] = String(value);
        },
    };
}
const api = {
    desktops: () => state.desktops.map(containment),
    desktopById: (id) => { const d = state.desktops.find((x) => x.id === id); return d ? containment(d) : null; },
    screenGeometry: (i) => state.screens[i],
    print: (...parts) => { printed += parts.join(' ') + '\n'; },
    JSON: JSON,
    String: String,
};
vm.runInNewContext(script, api);
fs.writeFileSync(stateFile, JSON.stringify(state));
process.stdout.write(printed);
)JS";

// GDBus checks incoming calls against this description and turns away unknown methods and wrong
// argument types itself, so the handler unpacks its parameters without checking them. A change of
// signature here needs the same change in the handler's format strings.
const char* plasmaInterface = R"(<node><interface name="org.kde.PlasmaShell">
  <method name="evaluateScript"><arg direction="in" type="s" name="script"/><arg direction="out" type="s" name="output"/></method>
</interface></node>)";

const char* portalInterface = R"(<node><interface name="org.freedesktop.portal.Wallpaper">
  <method name="SetWallpaperURI">
    <arg type="s" name="parent_window" direction="in"/><arg type="s" name="uri" direction="in"/>
    <arg type="a{sv}" name="options" direction="in"/><arg type="o" name="handle" direction="out"/>
  </method>
  <property name="version" type="u" access="read"/>
</interface></node>)";

// The xml delimiter is needed because the type a(sa{sv}) puts a closing parenthesis right before a
// quote, which would end a plain raw string there.
const char* shortcutsInterface = R"xml(<node><interface name="org.freedesktop.portal.GlobalShortcuts">
  <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <method name="BindShortcuts"><arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  <property name="version" type="u" access="read"/>
</interface></node>)xml";
// Registered once for each session, at the session's own path, rather than on the portal's object.
const char* sessionInterface = R"(<node><interface name="org.freedesktop.portal.Session">
  <method name="Close"/>
</interface></node>)";

// Each shortcut as "id=trigger".
std::vector<std::string> shortcutsOf(GVariant* list) {
    // A shortcut "open" with preferred_trigger "CTRL+o" becomes "open=CTRL+o". One whose trigger
    // is absent or not a string keeps the empty default and becomes "open=".
    std::vector<std::string> out;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    const gchar* id = nullptr;
    GVariant* properties = nullptr;
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &properties)) {
        const gchar* trigger = "";
        g_variant_lookup(properties, "preferred_trigger", "&s", &trigger);
        out.push_back(std::string(id) + "=" + trigger);
        // g_variant_iter_next hands out a new reference on each round, so it is dropped by hand.
        // That has to come after the push_back, since trigger points into properties.
        g_variant_unref(properties);
    }
    return out;
}

// The request object's path for a caller's handle token, and its Response.
void respond(GDBusConnection* bus, const gchar* sender, GVariant* options, GDBusMethodInvocation* invocation, unsigned code,
             GVariant* results) {
    // token points into options when the lookup finds one, so the caller must hold options until
    // this function returns. Without a handle_token the path ends in "t".
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    // The path uses the sender's unique bus name without its leading colon and with dots turned
    // into underscores: ":1.42" gives "1_42". A client can work out the same path beforehand and
    // subscribe to it before it calls.
    std::string caller = sender + 1;
    for (auto& c : caller)
        if (c == '.') c = '_';
    std::string handle = "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
    // The reply goes out before the signal, so the client has the handle by the time the Response
    // for it arrives.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
    // Sent to the caller alone, not broadcast. The @ in the format takes results as a ready-made
    // value, and a floating one, as g_variant_builder_end returns, is consumed here.
    g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", code, results), nullptr);
}

// Registers only the first interface in the XML, so each description holds exactly one. data is
// kept as a bare pointer and must outlive the registration. No error is collected from either GLib
// call.
void registerObject(GDBusConnection* bus, const char* xml, const char* path, const GDBusInterfaceVTable* vtable, void* data) {
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    g_dbus_connection_register_object(bus, path, info->interfaces[0], vtable, data, nullptr, nullptr);
    // GDBus holds its own reference to the interface description while the object is registered,
    // so the parsed tree can be released here.
    g_dbus_node_info_unref(info);
}

} // namespace

// GDBus takes plain C function pointers, hence a static function that finds its object through
// data.
struct PlasmaShellHandlers {
    static void method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* shell = static_cast<PlasmaShellStandIn*>(data);
        const gchar* script = nullptr;
        g_variant_get(params, "(&s)", &script);
        // Held while node runs, so state() and setState() wait for a running script and never see
        // or replace state.json halfway through it.
        std::lock_guard lock(shell->mutex_);
        // Counted before the run, so scripts that fail are included in scripts().
        ++shell->scripts_;
        platform::ProcessRequest run;
        run.executable = "node";
        run.arguments = {(shell->folder_ / "harness.js").string(), (shell->folder_ / "state.json").string(),
                         shell->folder_.write("script.js", script).string()};
        run.timeout = 20;
        auto result = platform::SystemProcessRunner().run(run);
        // A script that throws makes node exit with an error before the harness writes state.json,
        // so the desktops stay as they were and the caller gets node's error text as a D-Bus
        // error.
        if (!result.succeeded()) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", result.standardError.c_str());
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", result.standardOutput.c_str()));
    }
};

PlasmaShellStandIn::PlasmaShellStandIn(const std::string& state) {
    folder_.write("harness.js", harness);
    folder_.write("state.json", state);
    if (!whyUnavailable().empty()) return;
    service_.start(
        [this](GDBusConnection* bus) {
            static const GDBusInterfaceVTable vtable = {PlasmaShellHandlers::method, nullptr, nullptr, {}};
            registerObject(bus, plasmaInterface, "/PlasmaShell", &vtable, this);
        },
        {"org.kde.plasmashell"});
}

// Starts node anew on each call; the answer is not remembered.
std::string PlasmaShellStandIn::whyUnavailable() const {
    platform::ProcessRequest version;
    version.executable = "node";
    version.arguments = {"--version"};
    version.timeout = 20;
    if (!platform::SystemProcessRunner().run(version).succeeded()) return "node is not installed (scripts/setup installs it)";
    return {};
}

// Returns the file as the last successful script or setState() left it, or an empty string when it
// cannot be read.
std::string PlasmaShellStandIn::state() const {
    std::lock_guard lock(mutex_);
    return platform::paths::readFile(folder_ / "state.json").value_or("");
}

void PlasmaShellStandIn::setState(const std::string& state) const {
    std::lock_guard lock(mutex_);
    folder_.write("state.json", state);
}

int PlasmaShellStandIn::scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
}

struct WallpaperPortalHandlers {
    static void method(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* params,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* portal = static_cast<WallpaperPortalStandIn*>(data);
        const gchar *parent = nullptr, *uri = nullptr;
        GVariant* options = nullptr;
        // parent and uri point into params, while options is a reference of its own that is
        // released at the end.
        g_variant_get(params, "(&s&s@a{sv})", &parent, &uri, &options);
        WallpaperPortalStandIn::Call call{uri};
        // The "b" format writes a gboolean, which is an int, so the lookup cannot write straight
        // into the bool member. When the option is absent or of another type, showPreview keeps
        // its default of true.
        gboolean preview = TRUE;
        if (g_variant_lookup(options, "show-preview", "b", &preview)) call.showPreview = preview;
        const gchar* setOn = nullptr;
        if (g_variant_lookup(options, "set-on", "&s", &setOn)) call.setOn = setOn;
        // The request path follows the same rule as in respond().
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        std::string caller = sender + 1;
        for (auto& c : caller)
            if (c == '.') c = '_';
        std::string handle = "/org/freedesktop/portal/desktop/request/" + caller + "/" + token;
        {
            // Recorded before the reply is sent, so a client that has its answer already finds the
            // call in calls(). The lock covers just this step.
            std::lock_guard lock(portal->mutex_);
            portal->calls_.push_back(call);
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        // The results are an empty dictionary whatever the code; g_variant_new consumes the
        // builder.
        g_dbus_connection_emit_signal(bus, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(ua{sv})", portal->responseCode_, &results), nullptr);
        g_variant_unref(options);
    }
    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer data) {
        if (auto* portal = static_cast<ShortcutsPortalStandIn*>(data); portal->onAsked) portal->onAsked();
        return g_variant_new_uint32(1);
    }
};

// service_ is the last member of the class, so it is destroyed first, while the mutex and the
// recorded calls that the handlers use still exist. Keep that order when adding members.
WallpaperPortalStandIn::WallpaperPortalStandIn(unsigned responseCode) : responseCode_(responseCode) {
    service_.start(
        [this](GDBusConnection* bus) {
            static const GDBusInterfaceVTable vtable = {WallpaperPortalHandlers::method, WallpaperPortalHandlers::property, nullptr, {}};
            registerObject(bus, portalInterface, "/org/freedesktop/portal/desktop", &vtable, this);
        },
        {"org.freedesktop.portal.Desktop"});
}

std::vector<WallpaperPortalStandIn::Call> WallpaperPortalStandIn::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

struct ShortcutsPortalHandlers {
    // Serves both the portal object and the session objects, and tells the calls apart by name:
    // Close, CreateSession, and otherwise BindShortcuts.
    static void method(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar*, const gchar* name, GVariant* params,
                       GDBusMethodInvocation* invocation, gpointer data) {
        auto* portal = static_cast<ShortcutsPortalStandIn*>(data);
        // Runs before the lock is taken, so the callback may call sessions(), which locks the same
        // non-recursive mutex.
        if (portal->onAsked) portal->onAsked();
        std::lock_guard lock(portal->mutex_);
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        if (std::string(name) == "Close") {
            // Close arrives on the session's own object, so path says which session is meant. The
            // entry stays in the list, marked closed, for tests to see.
            for (auto& session : portal->sessions_)
                if (session.handle == path) session.closed = true;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // The builder was started but never ended on this path, so its memory is freed by
            // hand.
            g_variant_builder_clear(&results);
            return;
        }
        if (std::string(name) == "CreateSession") {
            GVariant* options = nullptr;
            g_variant_get(params, "(@a{sv})", &options);
            unsigned code = 2;
            if (portal->opensSessions_) {
                // A session_handle_token of "abc" gives a handle ending in "/stand_in/abc";
                // without one it ends in "s". Close and BindShortcuts find sessions by this handle
                // alone, so a client with several sessions needs distinct tokens.
                const gchar* token = "s";
                g_variant_lookup(options, "session_handle_token", "&s", &token);
                ShortcutsPortalStandIn::Session session;
                session.handle = "/org/freedesktop/portal/desktop/session/stand_in/" + std::string(token);
                // Shortcuts may already be given when the session is created. They go to created,
                // apart from those that BindShortcuts puts in bound.
                if (GVariant* shortcuts = g_variant_lookup_value(options, "shortcuts", G_VARIANT_TYPE("a(sa{sv})"))) {
                    session.created = shortcutsOf(shortcuts);
                    g_variant_unref(shortcuts);
                }
                static const GDBusInterfaceVTable closing = {ShortcutsPortalHandlers::method, nullptr, nullptr, {}};
                // Registered before the Response tells the client the handle, so that a Close sent
                // right away finds its object.
                registerObject(bus, sessionInterface, session.handle.c_str(), &closing, portal);
                g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.handle.c_str()));
                portal->sessions_.push_back(session);
                // press() sends its signal to this bus name, that of the client which opened the
                // latest session.
                portal->client_ = sender;
                code = 0;
            }
            respond(bus, sender, options, invocation, code, g_variant_builder_end(&results));
            g_variant_unref(options);
            return;
        }
        const gchar* session = nullptr;
        GVariant *shortcuts = nullptr, *options = nullptr;
        const gchar* parent = nullptr;
        // session and parent are borrowed from params; shortcuts and options are references
        // released below.
        g_variant_get(params, "(&o@a(sa{sv})&s@a{sv})", &session, &shortcuts, &parent, &options);
        unsigned code = 2;
        // An unknown handle matches nothing, so the code stays 2 and no shortcuts are kept.
        // Binding again replaces the earlier list instead of adding to it.
        for (auto& s : portal->sessions_) {
            if (s.handle != session) continue;
            s.bound = shortcutsOf(shortcuts);
            code = 0;
        }
        respond(bus, sender, options, invocation, code, g_variant_builder_end(&results));
        g_variant_unref(shortcuts);
        g_variant_unref(options);
    }
    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer data) {
        if (auto* portal = static_cast<ShortcutsPortalStandIn*>(data); portal->onAsked) portal->onAsked();
        // version is the only property the interface declares, so the property name need not be
        // looked at.
        return g_variant_new_uint32(1);
    }
};

ShortcutsPortalStandIn::ShortcutsPortalStandIn(bool opensSessions) : opensSessions_(opensSessions) {
    service_.start(
        [this](GDBusConnection* bus) {
            static const GDBusInterfaceVTable vtable = {ShortcutsPortalHandlers::method, ShortcutsPortalHandlers::property, nullptr, {}};
            registerObject(bus, shortcutsInterface, "/org/freedesktop/portal/desktop", &vtable, this);
        },
        {"org.freedesktop.portal.Desktop"});
}

// Returns a copy, which later calls to the portal do not change.
std::vector<ShortcutsPortalStandIn::Session> ShortcutsPortalStandIn::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

void ShortcutsPortalStandIn::press(const std::string& id) {
    // id is captured by value, so the posted task does not depend on the caller's string.
    service_.post([this, id](GDBusConnection* bus) {
        std::lock_guard lock(mutex_);
        // With no session yet there is no client to tell, and the press is dropped.
        if (sessions_.empty()) return;
        // Takes the last session opened, even if it is closed by now. The reference stays valid
        // because the lock keeps sessions_ from growing.
        const std::string& handle = sessions_.back().handle;
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        // The timestamp is cast because the "t" format reads a 64-bit value from the variable
        // arguments, and a plain 0 would be passed as an int.
        g_dbus_connection_emit_signal(bus, client_.c_str(), "/org/freedesktop/portal/desktop", "org.freedesktop.portal.GlobalShortcuts",
                                      "Activated", g_variant_new("(osta{sv})", handle.c_str(), id.c_str(), guint64(0), &options), nullptr);
    });
    service_.flush();
}

} // namespace orvane::testing
