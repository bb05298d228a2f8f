#include "persistence/StoreIndexCheck.h"

#include "persistence/WorldStore.h"
#include "platform/runloop/RunLoop.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <system_error>

namespace orvane {

struct StoreIndexCheck::Shared {
    // Set on the loop's thread when the check's owner goes; read by the checking thread too.
    std::atomic<bool> cancelled{false};
};

StoreIndexCheck::StoreIndexCheck(WorldStore& store, platform::RunLoop& loop, std::function<void()> mended)
    : shared_(std::make_shared<Shared>()) {
    auto finish = [&store, shared = shared_, finished = finished_, mended = std::move(mended)](IndexCheckResult found) {
        // Run on the loop's thread, as is the owner's destruction: once it is gone, nothing happens.
        if (shared->cancelled.load()) return;
        *finished = true;
        if (store.mendIndexes(found) && mended) mended();
    };
    if (!store.storeFile()) {
        *finished_ = true;
        return;
    }
    try {
        thread_ = std::thread([file = *store.storeFile(), shared = shared_, &loop, finish]() mutable {
            // Lowest priority for this thread alone: it reads while the machine has time to spare.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
            IndexCheckResult found = ModelContainer::checkIndexes(file, &shared->cancelled);
            if (shared->cancelled.load()) return;
            loop.post([finish = std::move(finish), found] { finish(found); });
        });
    } catch (const std::system_error&) {
        // Out of threads: the check still runs, on this one.
        finish(ModelContainer::checkIndexes(*store.storeFile(), nullptr));
    }
}

StoreIndexCheck::~StoreIndexCheck() {
    shared_->cancelled.store(true);
    if (thread_.joinable()) thread_.join();
}

} // namespace orvane
