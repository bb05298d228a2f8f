/*
 * Keeps open roles in a set, so repeated reports change nothing, and calls the policy callback
 * when the set's emptiness flips.
 */
#include "app/windows/ForegroundWindowLifecycle.h"

namespace orvane {

void ForegroundWindowLifecycle::setOpen(bool isOpen, WindowRole role) {
    bool wasEmpty = openWindows_.empty();
    if (isOpen) openWindows_.insert(role);
    else openWindows_.erase(role);
    if (openWindows_.empty() == wasEmpty) return;
    if (applyPolicy_) applyPolicy_(openWindows_.empty() ? ActivationPolicy::accessory : ActivationPolicy::regular);
}

} // namespace orvane
