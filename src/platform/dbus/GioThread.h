#pragma once

// For the platform folders that talk D-Bus: a thread that owns a GLib main context and runs its
// loop. Every GDBus object of ours lives on one; results reach the program through RunLoop::post.
//
// Why a thread rather than iterating the context from our run loop: GLib wakes a context only
// for sources added from other threads, so driving it from the main thread would need a hook
// before every sleep of our loop to re-query its descriptors and timeouts. On its own thread the
// context runs as GLib intends, and nothing of GLib ever touches program state.

#include <functional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace orvane::platform::dbus {

class GioThread {
public:
    GioThread();
    ~GioThread();  // stops the loop and joins
    GioThread(const GioThread&) = delete;
    GioThread& operator=(const GioThread&) = delete;

    // Runs `task` on the thread, after the tasks invoked before it.
    void invoke(std::function<void()> task);
    // Runs `task` on the thread ahead of what waits at the ordinary priority (tasks, and the
    // signals GDBus hands over): for a stop that must not wait behind a storm of signals.
    void invokeFirst(std::function<void()> task);
    GMainContext* context() const { return context_; }

private:
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

} // namespace orvane::platform::dbus
