// orvane-web-player: the web views of ORVANE, each a WebKitGTK view on this process's own GTK
// loop. The program drives it through standard input and output, one JSON object per line each
// way, and this process only carries out: the program writes every page and decides what is
// opened. A view stays on the address it was loaded under; every other main-frame navigation and
// every new window is refused and reported. Nothing is kept on disk, no download is ever made,
// and the process ends when its input closes.
//
// Built without the sanitizers: WebKit's allocator and JavaScriptCore's signal handling do not
// work under them, and every rule that matters lives in the program, where the tests run
// sanitized.

#include "platform/web/LineReader.h"
#include "platform/web/ViewID.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

using Json = nlohmann::json;
using orvane::platform::web::LineReader;

// Lines from the program may carry a whole page; lines to it carry the page's messages.
constexpr std::size_t maximumLineIn = std::size_t(1) << 20;
constexpr std::size_t maximumLineOut = std::size_t(64) << 10;
// An offscreen page still gets a player-sized viewport.
constexpr int offscreenWidth = 640;
constexpr int offscreenHeight = 360;
// How many recent navigations are remembered for the user-gesture mark of a later refusal.
constexpr std::size_t rememberedNavigations = 16;
constexpr const char* standInScheme = "orvane-stand-in";

int input = -1;
int output = -1;
WebKitWebContext* context = nullptr;
// A folder served in place of an address (tests run without a network).
std::filesystem::path standInFolder;
std::string standInFor;

// MARK: output

void writeLine(const std::string& line) {
    if (line.size() > maximumLineOut) return;
    std::string data = line + "\n";
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(output, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::exit(0);   // the program is gone
        sent += static_cast<std::size_t>(n);
    }
}

void report(int view, Json event) {
    event["view"] = view;
    writeLine(event.dump());
}

// A value JavaScriptCore wrote as JSON goes out as it stands, as `key` of the event; none leaves
// the key out.
void reportRaw(int view, Json event, const char* key, const char* json) {
    event["view"] = view;
    std::string line = event.dump();
    if (json) {
        line.pop_back();
        line += std::string(",\"") + key + "\":" + json + "}";
    }
    writeLine(line);
}

// MARK: views and where they are shown

struct Surface {
    GtkWidget* plug = nullptr;
    GtkWidget* overlay = nullptr;
    int users = 0;
};
std::map<unsigned long, Surface> surfaces;

struct View {
    int id = 0;
    WebKitWebView* web = nullptr;
    WebKitUserContentManager* content = nullptr;
    GCancellable* cancellable = nullptr;
    std::string baseURL;
    unsigned long surface = 0;
    GtkWidget* offscreen = nullptr;
    std::deque<std::pair<std::string, bool>> navigations;
};
std::map<int, std::unique_ptr<View>> views;

void detach(View& view) {
    GtkWidget* widget = GTK_WIDGET(view.web);
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
    if (view.offscreen) {
        gtk_widget_destroy(view.offscreen);
        view.offscreen = nullptr;
    }
    if (view.surface) {
        auto found = surfaces.find(view.surface);
        if (found != surfaces.end() && --found->second.users == 0) {
            gtk_widget_destroy(found->second.plug);
            surfaces.erase(found);
        }
        view.surface = 0;
    }
}

// Into the program's surface (XEmbed) or, without one, an offscreen window of its own, where the
// page plays on while nothing shows it.
void place(View& view, unsigned long surface) {
    g_object_ref(view.web);
    detach(view);
    GtkWidget* widget = GTK_WIDGET(view.web);
    if (surface) {
        Surface& s = surfaces[surface];
        if (!s.plug) {
            s.plug = gtk_plug_new(static_cast<Window>(surface));
            if (!gtk_plug_get_embedded(GTK_PLUG(s.plug))) {
                // The surface is gone already; a plug without one would open a window of its own.
                gtk_widget_destroy(s.plug);
                surfaces.erase(surface);
                g_object_unref(view.web);
                return place(view, 0);
            }
            s.overlay = gtk_overlay_new();
            gtk_container_add(GTK_CONTAINER(s.plug), s.overlay);
            gtk_widget_show_all(s.plug);
        }
        ++s.users;
        gtk_overlay_add_overlay(GTK_OVERLAY(s.overlay), widget);
        view.surface = surface;
    } else {
        view.offscreen = gtk_offscreen_window_new();
        gtk_window_set_default_size(GTK_WINDOW(view.offscreen), offscreenWidth, offscreenHeight);
        gtk_container_add(GTK_CONTAINER(view.offscreen), widget);
        gtk_widget_show(view.offscreen);
    }
    g_object_unref(view.web);
}

bool staysOnPage(const View& view, const char* uri) {
    if (!uri) return false;
    std::string address = uri;
    return address == view.baseURL || address.rfind("about:", 0) == 0;
}

bool rememberedGesture(const View& view, const std::string& uri) {
    for (auto it = view.navigations.rbegin(); it != view.navigations.rend(); ++it)
        if (it->first == uri) return it->second;
    return false;
}

void reportRefused(View& view, const std::string& uri, bool userGesture) {
    report(view.id, {{"event", "navigationRefused"}, {"url", uri}, {"userGesture", userGesture}});
}

// WebKit does not tell which frame a navigation is for until its response arrives. Navigations
// are let through and remembered with their user-gesture mark; the main frame's own response
// decides, and a main frame that would leave the page is refused there, before anything of it is
// shown. New windows are refused at once.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    View& view = *static_cast<View*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (webkit_response_policy_decision_is_main_frame_main_resource(response) && !staysOnPage(view, uri)) {
            webkit_policy_decision_ignore(decision);
            if (uri) reportRefused(view, uri, rememberedGesture(view, uri));
        } else if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);   // it could only be saved, never shown
        } else {
            webkit_policy_decision_use(decision);
        }
        return TRUE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    bool gesture = webkit_navigation_action_is_user_gesture(action);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        if (uri) reportRefused(view, uri, gesture);
        return TRUE;
    }
    if (uri && !staysOnPage(view, uri)) {
        view.navigations.emplace_back(uri, gesture);
        if (view.navigations.size() > rememberedNavigations) view.navigations.pop_front();
    }
    webkit_policy_decision_use(decision);
    return TRUE;
}

GtkWidget* createWindow(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    View& view = *static_cast<View*>(data);
    if (const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))
        reportRefused(view, uri, webkit_navigation_action_is_user_gesture(action));
    return nullptr;
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, char* uri, GError* error, gpointer data) {
    View& view = *static_cast<View*>(data);
    bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                     g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (event != WEBKIT_LOAD_COMMITTED && !cancelled && uri && view.baseURL == uri) report(view.id, {{"event", "loadFailed"}});
    return TRUE;   // no error page
}

void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    report(static_cast<View*>(data)->id, {{"event", "processEnded"}});
}

void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    char* json = jsc_value_to_json(webkit_javascript_result_get_js_value(result), 0);
    reportRaw(static_cast<View*>(data)->id, {{"event", "message"}}, "body", json ? json : "null");
    g_free(json);
}

View& viewFor(int id) {
    auto& slot = views[id];
    if (slot) return *slot;
    slot = std::make_unique<View>();
    View& view = *slot;
    view.id = id;
    view.content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(view.content, "orvane");
    g_signal_connect(view.content, "script-message-received::orvane", G_CALLBACK(scriptMessage), &view);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    view.web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            view.content, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_ref_sink(view.web);
    view.cancellable = g_cancellable_new();
    g_signal_connect(view.web, "decide-policy", G_CALLBACK(decidePolicy), &view);
    g_signal_connect(view.web, "create", G_CALLBACK(createWindow), &view);
    g_signal_connect(view.web, "load-failed", G_CALLBACK(loadFailed), &view);
    g_signal_connect(view.web, "web-process-terminated", G_CALLBACK(webProcessTerminated), &view);
    // New pages stay hidden until the program shows them.
    gtk_widget_set_no_show_all(GTK_WIDGET(view.web), TRUE);
    place(view, 0);
    return view;
}

void tearDown(int id) {
    auto found = views.find(id);
    if (found == views.end()) return;
    std::unique_ptr<View> view = std::move(found->second);
    views.erase(found);
    webkit_user_content_manager_unregister_script_message_handler(view->content, "orvane");
    g_signal_handlers_disconnect_by_data(view->content, view.get());
    g_signal_handlers_disconnect_by_data(view->web, view.get());
    g_cancellable_cancel(view->cancellable);
    webkit_web_view_stop_loading(view->web);
    webkit_web_view_load_html(view->web, "", nullptr);
    detach(*view);
    gtk_widget_destroy(GTK_WIDGET(view->web));
    g_object_unref(view->web);
    g_object_unref(view->content);
    g_object_unref(view->cancellable);
}

// MARK: scripts

struct Reply {
    int view;
    std::int64_t id;
};

void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled || !views.contains(reply->view)) {
        if (value) g_object_unref(value);
        return;
    }
    char* json = value ? jsc_value_to_json(value, 0) : nullptr;
    // An answer too long to send still arrives, without its value.
    bool fits = json && std::strlen(json) + 128 < maximumLineOut;
    reportRaw(reply->view, {{"event", "result"}, {"reply", reply->id}}, "value", fits ? json : nullptr);
    g_free(json);
    if (value) g_object_unref(value);
}

// MARK: the stand-in folder

std::string mimeTypeFor(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Script addresses often have no extension, as YouTube's API script has none.
    if (extension == ".js" || extension.empty()) return "text/javascript";
    if (extension == ".html") return "text/html";
    if (extension == ".css") return "text/css";
    return "application/octet-stream";
}

void serveStandIn(WebKitURISchemeRequest* request, gpointer) {
    std::filesystem::path relative = std::filesystem::path(webkit_uri_scheme_request_get_path(request)).relative_path();
    bool inside = !relative.empty();
    for (const auto& part : relative)
        if (part == "..") inside = false;
    std::ifstream file(standInFolder / relative, std::ios::binary);
    if (!inside || !file) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not in the stand-in folder");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::stringstream contents;
    contents << file.rdbuf();
    std::string text = contents.str();
    gsize size = text.size();
    GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(text.data(), size), static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), mimeTypeFor(relative).c_str());
    g_object_unref(stream);
}

std::string withStandIn(std::string html) {
    if (standInFor.empty()) return html;
    std::string replacement = std::string(standInScheme) + ":///" +
                              std::filesystem::path(standInFor).filename().string();
    for (std::size_t at = html.find(standInFor); at != std::string::npos; at = html.find(standInFor, at + replacement.size()))
        html.replace(at, standInFor.size(), replacement);
    return html;
}

// MARK: commands

std::string text(const Json& message, const char* key) {
    auto found = message.find(key);
    return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void perform(const Json& message) {
    auto id = orvane::platform::web::viewIDOf(message);
    if (!id) return;
    int viewID = *id;
    std::string op = text(message, "op");
    if (op == "tearDown") return tearDown(viewID);
    View& view = viewFor(viewID);
    if (op == "load") {
        view.baseURL = text(message, "baseURL");
        view.navigations.clear();
        webkit_web_view_load_html(view.web, withStandIn(text(message, "html")).c_str(), view.baseURL.c_str());
    } else if (op == "evaluate") {
        std::string script = text(message, "script");
        auto reply = message.find("reply");
        Reply* answer = nullptr;
        if (reply != message.end() && reply->is_number_integer()) answer = new Reply{viewID, reply->get<std::int64_t>()};
        webkit_web_view_evaluate_javascript(view.web, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, view.cancellable, answer ? evaluated : nullptr, answer);
    } else if (op == "show") {
        auto visible = message.find("visible");
        gtk_widget_set_visible(GTK_WIDGET(view.web), visible != message.end() && visible->is_boolean() && visible->get<bool>());
    } else if (op == "embed") {
        auto surface = message.find("surface");
        unsigned long target = surface != message.end() && surface->is_number_unsigned() ? surface->get<unsigned long>() : 0;
        if (target != view.surface || (!target && !view.offscreen)) place(view, target);
    }
}

LineReader reader(maximumLineIn);

gboolean readInput(gint fd, GIOCondition, gpointer) {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
    if (n <= 0) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    for (const std::string& line : reader.append(std::string_view(buffer, static_cast<std::size_t>(n)))) {
        Json message = Json::parse(line, nullptr, false);
        if (!message.is_discarded()) perform(message);
    }
    return G_SOURCE_CONTINUE;
}

void cancelDownload(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// Standard input and output become private descriptors, so the processes WebKit starts never
// hold the program's socket open.
bool takeStandardStreams() {
    input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    output = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (input < 0 || output < 0 || null < 0) return false;
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::close(null);
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) | O_NONBLOCK);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--stand-in-folder") standInFolder = argv[i + 1];
        else if (option == "--stand-in-for") standInFor = argv[i + 1];
    }
    if (!takeStandardStreams()) return 1;
    // The program's windows are X11 windows, and the page embeds into them.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return 1;

    context = webkit_web_context_new_ephemeral();
    g_signal_connect(context, "download-started", G_CALLBACK(cancelDownload), nullptr);
    if (!standInFolder.empty()) {
        webkit_web_context_register_uri_scheme(context, standInScheme, serveStandIn, nullptr, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
        webkit_security_manager_register_uri_scheme_as_secure(security, standInScheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, standInScheme);
    }

    g_unix_fd_add(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), readInput, nullptr);
    gtk_main();

    std::vector<int> open;
    for (const auto& [id, view] : views) open.push_back(id);
    for (int id : open) tearDown(id);
    g_object_unref(context);
    return 0;
}
