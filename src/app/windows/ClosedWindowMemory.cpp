#include "app/windows/ClosedWindowMemory.h"

#include "platform/foundation/ThreadOfItsOwn.h"
#include "platform/ui/ResourceCaches.h"
#include "wallpaper/ForestRenderingCacheCoordinator.h"

#include <malloc.h>

#include <cstdlib>
#include <vector>

namespace orvane {

namespace {

// glibc keeps the last blocks a thread freed of each small size (up to 7 of each of 64 sizes, to
// 1 KB) for that thread's next requests, and counts them as in use. After a window closes they
// lie across the pages the window freed, each keeping its page resident through the trim.
// Taken out of this thread's cache and freed by a thread that ends at once, whose own cache goes
// back to the heap when it ends, they are free blocks like the rest, and the trim gives their
// pages back.
void returnBlocksKeptForReuse() {
    constexpr int sizes = 64, keptOfEach = 7;
    std::vector<void*> blocks;
    blocks.reserve(sizes * keptOfEach);
    for (int size = 0; size < sizes; ++size)
        for (int i = 0; i < keptOfEach; ++i) blocks.push_back(std::malloc(24 + 16 * size));
    platform::runOnThreadOfItsOwn([&blocks] {
        for (void* block : blocks) std::free(block);
    });
}

} // namespace

void releaseClosedWindowMemory() {
    platform::ui::purgeResourceCaches();
    ForestRenderingCacheCoordinator::purgeAll();
    returnBlocksKeptForReuse();
    malloc_trim(0);
}

} // namespace orvane
