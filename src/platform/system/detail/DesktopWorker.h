#pragma once

// Internal to platform/system: the part of a desktop service that talks to the desktop on a GIO
// thread of its own (the desktop's settings and portals answer over the bus, and slowly). Requests
// run there in turn, counted until done; answers go back to the run loop, unless the service is
// gone by then. The bus connection is made there, on first use, so that it belongs to the thread.

#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/runloop/RunLoop.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace orvane::platform::system::detail {

template <class Derived> class DesktopWorker : public std::enable_shared_from_this<Derived> {
public:
    DesktopWorker(RunLoop& loop, std::string busAddress) : loop(loop), busAddress_(std::move(busAddress)) {}
    ~DesktopWorker() { releaseBus(); }

    RunLoop& loop;
    // Owned by the service, which ends it (running what is queued) before it lets go of this.
    dbus::GioThread* thread = nullptr;

    // Runs `task` on the thread, counted until it is done.
    void run(std::function<void(Derived&)> task) {
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        thread->invoke([self = this->shared_from_this(), task = std::move(task)] {
            task(*self);
            std::lock_guard lock(self->mutex_);
            if (--self->pending_ == 0) self->idle_.notify_all();
        });
    }
    // Hands `answer` to the run loop, unless the service is gone by then.
    template <class F> void answer(F answer) {
        loop.post([weak = this->weak_from_this(), answer = std::move(answer)]() mutable {
            if (weak.lock()) answer();
        });
    }
    // Blocks until everything asked before is done or `seconds` have passed; true when done.
    bool waitUntilDone(double seconds) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return pending_ == 0; });
    }

    // Only on the thread: the session bus (null when it cannot be reached).
    GDBusConnection* sessionBus() {
        if (!triedBus_) {
            triedBus_ = true;
            bus_ = dbus::connectBus(busAddress_, dbus::BusType::session);
            if (bus_) g_dbus_connection_set_exit_on_close(bus_, FALSE);
        }
        return bus_;
    }
    void releaseBus() {
        if (bus_) g_object_unref(bus_);
        bus_ = nullptr;
    }

private:
    std::string busAddress_;
    GDBusConnection* bus_ = nullptr;
    bool triedBus_ = false;
    std::mutex mutex_;
    std::condition_variable idle_;
    int pending_ = 0;
};

} // namespace orvane::platform::system::detail
