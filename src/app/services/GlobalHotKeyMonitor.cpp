#include "app/services/GlobalHotKeyMonitor.h"

#include "platform/display/DisplayHost.h"

namespace orvane {

GlobalHotKeyMonitor::GlobalHotKeyMonitor(platform::display::DisplayHost& host, std::function<void()> action)
    : host_(host), action_(std::make_shared<std::function<void()>>(std::move(action))) {}

GlobalHotKeyMonitor::~GlobalHotKeyMonitor() { unregister(); }

void GlobalHotKeyMonitor::registerHotKey() {
    if (hotKey_) return;
    // A press already on its way runs even if the monitor has gone by then: the task holds the
    // action, not the monitor.
    auto hotKey = host_.createHotKey(platform::display::HotKeyCombo::quickFocus(), [action = action_] {
        if (*action) (*action)();
    });
    hotKey->registerHotKey();
    if (hotKey->isRegistered()) hotKey_ = std::move(hotKey);
}

void GlobalHotKeyMonitor::unregister() {
    if (!hotKey_) return;
    hotKey_->unregisterHotKey();
    hotKey_.reset();
}

} // namespace orvane
