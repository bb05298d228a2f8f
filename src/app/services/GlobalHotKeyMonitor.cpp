#include "app/services/GlobalHotKeyMonitor.h"

#include "platform/display/DisplayHost.h"

namespace orvane {

using platform::display::HotKeyCombo;

GlobalHotKeyMonitor::GlobalHotKeyMonitor(platform::display::DisplayHost& host, std::function<void()> action)
    : GlobalHotKeyMonitor(host, std::move(action), Options{}) {}

GlobalHotKeyMonitor::GlobalHotKeyMonitor(platform::display::DisplayHost& host, std::function<void()> action, Options options)
    : host_(host), action_(std::make_shared<std::function<void()>>(std::move(action))), options_(std::move(options)) {}

platform::system::DesktopHotKey& GlobalHotKeyMonitor::desktop() {
    // A press already on its way runs even if the monitor has gone by then: the task holds the
    // action, not the monitor.
    if (!desktop_) {
        desktop_ = std::make_unique<platform::system::DesktopHotKey>(HotKeyCombo::quickFocus(), options_.desktop, [action = action_] {
            if (*action) (*action)();
        });
        desktop_->setOnUnusableLoans([this, alive = std::weak_ptr<bool>(alive_)](std::vector<std::string> sentences) {
            if (!alive.expired() && onUnusableLoans) onUnusableLoans(sentences);
        });
    }
    return *desktop_;
}

GlobalHotKeyMonitor::~GlobalHotKeyMonitor() {
    alive_.reset();
    unregister();
}

void GlobalHotKeyMonitor::registerHotKey() {
    if (isRegistered() || asking_) return;
    if (!options_.waylandSession) {
        // A keybinding a run on another session left lent goes back all the same.
        if (platform::system::DesktopHotKey::hasLeftovers(options_.desktop)) desktop().putBackLeftovers();
        grab();
        return;
    }
    asking_ = true;
    std::weak_ptr<bool> alive = alive_;
    desktop().registerHotKey([this, alive, asked = ++requests_](std::optional<platform::system::DesktopHotKey::Way> way) {
        // An answer to a request that an unregister has overtaken: what it took is given back.
        if (alive.expired() || asked != requests_) return;
        asking_ = false;
        desktopWay_ = way;
        if (!way) grab();
        if (onSettled) onSettled();
    });
}

void GlobalHotKeyMonitor::grab() {
    auto hotKey = host_.createHotKey(HotKeyCombo::quickFocus(), [action = action_] {
        if (*action) (*action)();
    });
    hotKey->registerHotKey();
    if (hotKey->isRegistered()) hotKey_ = std::move(hotKey);
}

void GlobalHotKeyMonitor::unregister() {
    if (hotKey_) {
        hotKey_->unregisterHotKey();
        hotKey_.reset();
    }
    if (desktop_ && (desktopWay_ || asking_)) {
        desktop_->unregister();
        // Given back before the program goes: a keybinding left behind would start it again.
        desktop_->waitUntilDone(givingBackBudget);
    }
    desktopWay_.reset();
    asking_ = false;
    ++requests_;
}

} // namespace orvane
