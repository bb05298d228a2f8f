/*
 * Finds an installed program and starts it. dataFolders() and executableFolders() read the
 * environment, and find() takes such lists as arguments, so it depends only on them and the file
 * system. Its result has exactly one of the two paths set, and launch() picks GIO or a plain spawn
 * by which one that is.
 */
#include "platform/dbus/DesktopApplication.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstdlib>
#include <unistd.h>

namespace orvane::platform::dbus {

namespace fs = std::filesystem;

namespace {

// "/a::b:/c" gives /a and /c: empty and relative pieces are dropped. The last piece ends at
// text.size(), which moves start past the end and stops the loop.
std::vector<fs::path> absoluteFolders(const char* list) {
    std::vector<fs::path> folders;
    std::string text = list ? list : "";
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = std::min(text.find(':', start), text.size());
        std::string piece = text.substr(start, end - start);
        if (!piece.empty() && piece.front() == '/') folders.emplace_back(piece);
        start = end + 1;
    }
    return folders;
}

// The error_code overload makes a missing or unreadable path count as false instead of throwing.
bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Runs in the child before exec; the new session detaches the program from our process group and
// controlling terminal.
void newSession(gpointer) { setsid(); }

} // namespace

std::vector<fs::path> DesktopApplication::dataFolders() {
    std::vector<fs::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome == '/') folders.emplace_back(dataHome);
    else if (home && *home == '/') folders.push_back(fs::path(home) / ".local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    auto shared = absoluteFolders(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    folders.insert(folders.end(), shared.begin(), shared.end());
    return folders;
}

std::vector<fs::path> DesktopApplication::executableFolders() { return absoluteFolders(std::getenv("PATH")); }

std::optional<DesktopApplication> DesktopApplication::find(const std::vector<std::string>& desktopIDs,
                                                           const std::string& executableName,
                                                           const std::vector<fs::path>& dataFolders,
                                                           const std::vector<fs::path>& executableFolders) {
    // Folder order outranks ID order: a later ID in the first folder beats the first ID in the
    // second.
    for (const auto& folder : dataFolders)
        for (const auto& id : desktopIDs)
            if (auto entry = folder / "applications" / id; isFile(entry)) return DesktopApplication{entry, {}};
    // A name with a slash is refused because it could lead out of the folder, and an absolute one
    // would replace it in the join.
    if (!executableName.empty() && executableName.find('/') == std::string::npos)
        for (const auto& folder : executableFolders)
            if (auto program = folder / executableName; isFile(program) && access(program.c_str(), X_OK) == 0)
                return DesktopApplication{{}, program};
    return std::nullopt;
}

bool DesktopApplication::launch() const {
    GError* error = nullptr;
    if (!desktopEntry.empty()) {
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(desktopEntry.c_str());
        if (!info) return false;
        gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        g_object_unref(info);
        if (error) g_error_free(error);
        return launched;
    }
    if (executable.empty()) return false;
    std::string program = executable.string();
    // No G_SPAWN_SEARCH_PATH is given, so the path is run as it stands. argv points into program,
    // which outlives the call.
    gchar* argv[] = {program.data(), nullptr};
    // Without G_SPAWN_DO_NOT_REAP_CHILD the child is started through an intermediate process, so
    // it never lingers as our zombie however long it runs.
    gboolean spawned = g_spawn_async(nullptr, argv, nullptr,
                                     static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                     newSession, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return spawned;
}

} // namespace orvane::platform::dbus
