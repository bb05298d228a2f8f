#pragma once

// What the launch says when it cannot be the one copy of the program on its store: another copy
// holds the lock, or no place could hold it. The texts depend on who holds it and where, so that
// they stay true for each case.

#include "app/ModalAlert.h"
#include "platform/system/SingleInstanceLock.h"

#include <filesystem>
#include <optional>
#include <string>

namespace orvane {

// This copy, as it compares itself with the copy that holds the lock.
struct ThisCopy {
    std::filesystem::path executable;
    std::filesystem::path home;
    std::filesystem::path dataFolder;  // where the forest is kept
};

// Another copy holds the lock on this copy's store (`holder`: what it said of itself, if
// anything): they work on one forest, whatever home or download each was started from.
ModalAlert otherCopyRunningAlert(const std::optional<platform::system::SingleInstanceLock::Holder>& holder, const ThisCopy& self);

// No place could hold the lock (`problems`: why, a line for each place): this copy cannot know
// that it is alone on the store, and stops before opening it.
ModalAlert unavailableLockAlert(const std::string& problems);

} // namespace orvane
