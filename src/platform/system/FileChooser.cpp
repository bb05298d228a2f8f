#include "platform/system/FileChooser.h"

#include "platform/display/DisplayHost.h"
#include "platform/runloop/RunLoop.h"
#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/system/detail/PathDialogView.h"
#include "platform/system/detail/Portal.h"
#include "platform/ui/ViewContent.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <gio/gio.h>

namespace orvane::platform::system {

namespace {

using detail::portalName;
using detail::portalPath;
constexpr char fileChooserInterface[] = "org.freedesktop.portal.FileChooser";
constexpr char requestInterface[] = "org.freedesktop.portal.Request";
constexpr int portalCallTimeoutMs = 10000;

enum class Kind { folder, save };

std::filesystem::path expandHome(const std::string& text) {
    if (text == "~" || text.rfind("~/", 0) == 0) {
        if (const char* home = std::getenv("HOME")) return std::filesystem::path(home) / text.substr(text.size() > 1 ? 2 : 1);
    }
    return text;
}

// A save location with one of the allowed extensions: a name without one gets the first.
std::filesystem::path withAllowedExtension(std::filesystem::path path, const std::vector<std::string>& extensions) {
    if (extensions.empty() || path.filename().empty()) return path;
    std::string extension = path.extension().string();
    for (const auto& allowed : extensions)
        if (extension == "." + allowed) return path;
    path += "." + extensions.front();
    return path;
}

// A folder still to be made must lie where one can be: not in or over a file.
bool canBeMade(const std::filesystem::path& folder) {
    std::error_code ec;
    for (auto p = folder; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec)) return false;
    return true;
}

// The problem with a typed path, or empty when it will do.
std::string problemWith(Kind kind, const FileDialogRequest& request, const std::string& text) {
    std::error_code ec;
    auto path = expandHome(text);
    if (kind == Kind::folder) {
        if (!text.empty() && std::filesystem::is_directory(path, ec)) return {};
        // A new folder is named by its whole path, never beside wherever the program runs.
        if (request.canCreateFolders && path.is_absolute() && canBeMade(path)) return {};
        return request.canCreateFolders ? "Choose a folder, or where a new one goes." : "Choose a folder that exists.";
    }
    path = withAllowedExtension(path, request.allowedFileExtensions);
    auto parent = path.parent_path();
    if (text.empty() || path.filename().empty() || std::filesystem::is_directory(path, ec))
        return "Choose a file name in a folder that exists.";
    // A file is saved only where a folder already is: a mistyped folder is said, never made.
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        return "There is no folder " + parent.string() + ". Choose a file name in a folder that exists.";
    return {};
}

} // namespace

struct FileChooser::Impl : std::enable_shared_from_this<FileChooser::Impl> {
    RunLoop& loop;
    display::DisplayHost& display;
    Options options;
    std::unique_ptr<dbus::GioThread> gio;
    GDBusConnection* bus = nullptr;  // GLib thread only
    bool busTried = false;
    unsigned counter = 0;
    std::shared_ptr<display::Window> dialog;
    std::shared_ptr<ui::ViewContent> dialogContent;
    // The window our dialog belongs to, which takes no input while it is open.
    std::weak_ptr<display::Window> dialogParent;
    // A chooser is open, ours or the portal's, until its answer is handed over. Main thread.
    bool choosing = false;

    Impl(RunLoop& l, display::DisplayHost& d, Options o) : loop(l), display(d), options(std::move(o)) {}

    // The open chooser's answer, on the main loop; the next ask may open another chooser.
    void finish(const FileDialogResult& done, std::optional<std::filesystem::path> result) {
        std::weak_ptr<Impl> weak = shared_from_this();
        loop.post([weak, done, result] {
            auto self = weak.lock();
            if (!self) return;
            self->choosing = false;
            if (done) done(result);
        });
    }

    void request(Kind kind, const FileDialogRequest& r, FileDialogResult done) {
        std::weak_ptr<Impl> weak = shared_from_this();
        if (choosing) {
            // One chooser at a time: ours comes forward; the portal's is kept above the window it
            // belongs to. The later ask is answered with nothing, as a cancelled one is.
            if (dialog) dialog->showAndActivate();
            loop.post([weak, done] {
                if (weak.lock() && done) done(std::nullopt);
            });
            return;
        }
        choosing = true;
        if (!options.usePortal) {
            openFallback(kind, r, std::move(done));
            return;
        }
        std::string parent = portalParent(r.parentWindow);
        gio->invoke([weak, kind, r, parent, done] {
            if (auto self = weak.lock()) self->askPortal(kind, r, parent, done);
        });
    }

    // The asking window as the portal names a window ("x11:" and its id in hex); none without a
    // display server's window.
    std::string portalParent(std::uint64_t window) const {
        if (!window || display.isHeadless()) return {};
        char name[32];
        std::snprintf(name, sizeof name, "x11:%llx", static_cast<unsigned long long>(window));
        return name;
    }

    // The asking window, while it is one of ours still open.
    std::shared_ptr<display::Window> parentOf(const FileDialogRequest& r) const {
        for (const auto& w : display.windows())
            if (r.parentWindow && w->nativeID() == r.parentWindow && !w->isClosed()) return w;
        return nullptr;
    }

    struct Pending {
        std::weak_ptr<Impl> owner;
        FileDialogResult done;
        guint subscription = 0;
        guint watch = 0;
        GDBusConnection* bus = nullptr;
    };

    // Ends a portal request once, with its answer, or with nothing when the portal left the bus
    // without one (the next ask may open a chooser again). On the GLib thread.
    static void settle(Pending* pending, std::optional<std::filesystem::path> result) {
        auto owner = pending->owner.lock();
        FileDialogResult done = pending->done;
        if (pending->watch) g_bus_unwatch_name(pending->watch);
        g_dbus_connection_signal_unsubscribe(pending->bus, pending->subscription);  // frees `pending`
        if (owner) owner->finish(done, result);
    }

    static void onPortalGone(GDBusConnection*, const gchar*, gpointer data) { settle(static_cast<Pending*>(data), std::nullopt); }

    static void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                           gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        std::optional<std::filesystem::path> result;
        if (g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) {
            guint32 code = 1;
            GVariant* results = nullptr;
            g_variant_get(params, "(u@a{sv})", &code, &results);
            const gchar** uris = nullptr;
            if (code == 0 && g_variant_lookup(results, "uris", "^a&s", &uris) && uris && uris[0]) {
                if (gchar* file = g_filename_from_uri(uris[0], nullptr, nullptr)) {
                    result = std::filesystem::path(file);
                    g_free(file);
                }
            }
            g_free(uris);
            g_variant_unref(results);
        }
        settle(pending, result);
    }

    // On the GLib thread.
    void askPortal(Kind kind, const FileDialogRequest& r, const std::string& parent, const FileDialogResult& done) {
        if (!busTried) {
            busTried = true;
            bus = dbus::connectBus(options.sessionBusAddress, dbus::BusType::session);
        }
        if (!bus) {
            fallbackOnMain(kind, r, done);
            return;
        }
        std::string token = "orvane" + std::to_string(++counter);
        std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the leading ':'
        for (auto& c : sender)
            if (c == '.') c = '_';
        std::string handle = std::string(portalPath) + "/request/" + sender + "/" + token;

        auto* pending = new Pending{weak_from_this(), done, 0, 0, bus};
        // Subscribed before the call, so a quick answer cannot slip past.
        pending->subscription = g_dbus_connection_signal_subscribe(
            bus, portalName, requestInterface, "Response", handle.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            onResponse, pending, [](gpointer p) { delete static_cast<Pending*>(p); });

        GVariantBuilder opts;
        g_variant_builder_init(&opts, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&opts, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&opts, "{sv}", "accept_label", g_variant_new_string(r.acceptLabel.c_str()));
        g_variant_builder_add(&opts, "{sv}", "modal", g_variant_new_boolean(TRUE));
        if (kind == Kind::folder) g_variant_builder_add(&opts, "{sv}", "directory", g_variant_new_boolean(TRUE));
        if (kind == Kind::save && !r.suggestedName.empty())
            g_variant_builder_add(&opts, "{sv}", "current_name", g_variant_new_string(r.suggestedName.c_str()));
        if (kind == Kind::save && !r.allowedFileExtensions.empty()) {
            // One filter, chosen from the start: the portal's dialog offers no other type.
            GVariantBuilder patterns;
            g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
            std::string name;
            for (const auto& extension : r.allowedFileExtensions) {
                g_variant_builder_add(&patterns, "(us)", 0u, ("*." + extension).c_str());
                for (char c : extension) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                if (&extension != &r.allowedFileExtensions.back()) name += ", ";
            }
            GVariant* filter = g_variant_new("(s@a(us))", name.c_str(), g_variant_builder_end(&patterns));
            g_variant_ref_sink(filter);
            GVariantBuilder filters;
            g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
            g_variant_builder_add_value(&filters, filter);
            g_variant_builder_add(&opts, "{sv}", "filters", g_variant_builder_end(&filters));
            g_variant_builder_add(&opts, "{sv}", "current_filter", filter);
            g_variant_unref(filter);
        }
        if (r.folder)
            g_variant_builder_add(&opts, "{sv}", "current_folder", g_variant_new_bytestring(r.folder->c_str()));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, portalName, portalPath, fileChooserInterface, kind == Kind::folder ? "OpenFile" : "SaveFile",
            g_variant_new("(ssa{sv})", parent.c_str(), r.title.c_str(), &opts), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
            portalCallTimeoutMs, nullptr, &error);
        if (!reply) {
            // No portal (or none that can show a file chooser): our own dialog.
            if (error) g_error_free(error);
            g_dbus_connection_signal_unsubscribe(bus, pending->subscription);
            fallbackOnMain(kind, r, done);
            return;
        }
        g_variant_unref(reply);
        pending->watch = g_bus_watch_name_on_connection(bus, portalName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, onPortalGone, pending, nullptr);
    }

    void fallbackOnMain(Kind kind, const FileDialogRequest& r, const FileDialogResult& done) {
        std::weak_ptr<Impl> weak = shared_from_this();
        loop.post([weak, kind, r, done] {
            if (auto self = weak.lock()) self->openFallback(kind, r, done);
        });
    }

    void openFallback(Kind kind, const FileDialogRequest& r, FileDialogResult done) {
        std::filesystem::path start = r.folder.value_or(std::filesystem::path(std::getenv("HOME") ? std::getenv("HOME") : "/"));
        std::string text = kind == Kind::save ? (start / r.suggestedName).string() : start.string();
        dialogDone = std::move(done);
        std::weak_ptr<Impl> weak = shared_from_this();
        detail::PathDialogView face{
            .title = r.title,
            .message = r.message,
            .initialPath = text,
            .acceptLabel = r.acceptLabel,
            .validate = [kind, r](const std::string& path) { return problemWith(kind, r, path); },
            .onAccept =
                [weak, kind, r](const std::string& typed) {
                    auto self = weak.lock();
                    if (!self) return;
                    auto path = expandHome(typed);
                    if (kind == Kind::save) path = withAllowedExtension(path, r.allowedFileExtensions);
                    std::error_code ec;
                    if (kind == Kind::folder && r.canCreateFolders) std::filesystem::create_directories(path, ec);
                    self->closeDialog(path, self->dialogDone);
                },
            .onCancel =
                [weak] {
                    if (auto self = weak.lock()) self->closeDialog(std::nullopt, self->dialogDone);
                },
        };
        dialogContent = std::make_shared<ui::ViewContent>(ui::View(face));
        auto size = dialogContent->preferredSize().value_or(display::Size{detail::PathDialogView::width, 160});
        // It belongs to the window that asked, as the portal's chooser does: kept above it, and
        // that window takes no input until it is answered.
        auto parent = parentOf(r);
        auto options = parent ? display::WindowOptions::dialog(r.title, size, parent->nativeID()) : display::WindowOptions::normal(r.title, size);
        options.resizable = false;
        dialog = display.createWindow(options);
        dialog->setContent(dialogContent);
        dialogContent->presentInWindows(display, *dialog);
        dialog->shouldClose = [weak] {
            if (auto self = weak.lock()) self->closeDialog(std::nullopt, self->dialogDone);
            return false;  // closeDialog closed it already
        };
        if (parent) parent->beginModal(dialog);
        dialogParent = parent;
        dialog->showAndActivate();
    }

    void closeDialog(std::optional<std::filesystem::path> result, FileDialogResult done) {
        auto window = std::move(dialog);
        dialog.reset();
        dialogContent.reset();
        dialogDone = nullptr;
        if (auto parent = dialogParent.lock(); parent && window) parent->endModal(*window);
        dialogParent.reset();
        if (window) window->close();
        finish(done, result);
    }

    FileDialogResult dialogDone;
};

FileChooser::FileChooser(RunLoop& loop, display::DisplayHost& display) : FileChooser(loop, display, Options{}) {}

FileChooser::FileChooser(RunLoop& loop, display::DisplayHost& display, Options options)
    : impl_(std::make_shared<Impl>(loop, display, std::move(options))) {
    if (impl_->options.usePortal) impl_->gio = std::make_unique<dbus::GioThread>();
}

FileChooser::~FileChooser() {
    if (impl_->dialog) impl_->dialog->close();
    if (impl_->gio) {
        Impl* impl = impl_.get();
        impl_->gio->invoke([impl] {
            if (impl->bus) g_object_unref(impl->bus);
            impl->bus = nullptr;
        });
        impl_->gio.reset();
    }
}

void FileChooser::chooseFolder(const FileDialogRequest& request, FileDialogResult done) {
    impl_->request(Kind::folder, request, std::move(done));
}

void FileChooser::chooseSaveLocation(const FileDialogRequest& request, FileDialogResult done) {
    impl_->request(Kind::save, request, std::move(done));
}

std::shared_ptr<display::Window> FileChooser::fallbackWindow() const { return impl_->dialog; }

void DesktopFolderChooser::chooseFolder(const FolderChooserRequest& request, FolderChooserAnswer done) {
    FileDialogRequest r;
    r.title = request.title.empty() ? request.message : request.title;
    if (!request.title.empty()) r.message = request.message;
    if (!request.prompt.empty()) r.acceptLabel = request.prompt;
    r.canCreateFolders = request.canCreateDirectories;
    r.parentWindow = request.parentWindow;
    chooser_.chooseFolder(r, std::move(done));
}

} // namespace orvane::platform::system
