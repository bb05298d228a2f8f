#include "platform/system/AccountSettings.h"

#include <gio/gio.h>
#include <unistd.h>

namespace orvane::platform::system {

void openOnlineAccountsSettings() {
    gchar* program = g_find_program_in_path("gnome-control-center");
    if (!program) return;
    gchar* argv[] = {program, const_cast<gchar*>("online-accounts"), nullptr};
    GError* error = nullptr;
    // Without DO_NOT_REAP GLib starts it through an intermediate child that it reaps at once, so
    // the settings window outlives us and never lingers as our zombie.
    g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL),
                  [](gpointer) { setsid(); }, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    g_free(program);
}

} // namespace orvane::platform::system
