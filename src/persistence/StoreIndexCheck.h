#pragma once

// The full check of the store's indexes, run once the program is up: on a thread and a read-only
// connection of its own, so that neither the launch nor the person's clicks wait for it. What it
// finds is acted on on the run loop's thread (WorldStore::mendIndexes).

#include <functional>
#include <memory>
#include <thread>

namespace orvane {

namespace platform {
class RunLoop;
}

class WorldStore;

class StoreIndexCheck {
public:
    // Starts checking the store's file at once; `mended` is called on `loop` when damaged indexes
    // were made again (lists read through them are then worth reading again). The store and the
    // loop must outlive this object.
    StoreIndexCheck(WorldStore& store, platform::RunLoop& loop, std::function<void()> mended);
    // Stops a check still reading (a program that quits does not wait for it) and hears no more.
    ~StoreIndexCheck();
    StoreIndexCheck(const StoreIndexCheck&) = delete;
    StoreIndexCheck& operator=(const StoreIndexCheck&) = delete;

    // The check's finding was acted on (or there was no file to check).
    bool isFinished() const { return *finished_; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<bool> finished_ = std::make_shared<bool>(false);
    std::thread thread_;
};

} // namespace orvane
