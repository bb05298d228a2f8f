/*
 * Runs queued closures one at a time on a thread of its own, wrapping each in a one-shot idle
 * source on a private GLib context; the destructor queues the quit the same way, then joins.
 */
#include "platform/dbus/GioThread.h"

#include <gio/gio.h>

namespace orvane::platform::dbus {

namespace {
gboolean runTask(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    return G_SOURCE_REMOVE;
}
void freeTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }
} // namespace

GioThread::GioThread() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
        // GDBus delivers replies and signals to the context that was the thread's default when the
        // call was made.
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        // Let what was already queued (unsubscriptions, unrefs) finish.
        while (g_main_context_iteration(context_, FALSE)) {}
        g_main_context_pop_thread_default(context_);
    });
}

GioThread::~GioThread() {
    // Queued, not called directly: a quit made before g_main_loop_run has begun would be lost.
    invoke([this] { g_main_loop_quit(loop_); });
    if (thread_.joinable()) thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

namespace {
void attach(GMainContext* context, std::function<void()> task, int priority) {
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, priority);
    g_source_set_callback(source, runTask, new std::function<void()>(std::move(task)), freeTask);
    g_source_attach(source, context);
    g_source_unref(source);
}
} // namespace

void GioThread::invoke(std::function<void()> task) { attach(context_, std::move(task), G_PRIORITY_DEFAULT); }

void GioThread::invokeFirst(std::function<void()> task) { attach(context_, std::move(task), G_PRIORITY_HIGH); }

} // namespace orvane::platform::dbus
