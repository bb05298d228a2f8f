#include "app/services/GlobalHotKeyMonitor.h"

#include "platform/display/DisplayHost.h"

#include <algorithm>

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
    wanted_ = true;
    if (!options_.waylandSession) {
        // A keybinding a run on another session left lent goes back all the same.
        if (platform::system::DesktopHotKey::hasLeftovers(options_.desktop)) desktop().putBackLeftovers();
        grab();
        return;
    }
    asking_ = true;
    std::weak_ptr<bool> alive = alive_;
    if (!watching_) {
        watching_ = true;
        desktop().watchDesktop([this, alive] {
            if (!alive.expired()) desktopChanged();
        });
    }
    desktop().registerHotKey([this, alive, asked = ++requests_](std::optional<platform::system::DesktopHotKey::Way> way) {
        // An answer to a request that an unregister has overtaken: what it took is given back.
        if (alive.expired() || asked != requests_) return;
        asking_ = false;
        desktopWay_ = way;
        if (!way) grab();
        if (onSettled) onSettled();
        if (changedWhileAsking_) {
            changedWhileAsking_ = false;
            desktopChanged();
        } else if (way != platform::system::DesktopHotKey::Way::portal && triesLeft_ > 0) {
            // A portal that has just come may offer its shortcuts only a moment later.
            double delay = 0.5 * (1 << (4 - std::min(triesLeft_, 4)));
            --triesLeft_;
            platform::RunLoop& loop = options_.desktop.loop ? *options_.desktop.loop : platform::RunLoop::main();
            retry_ = loop.oneShot(delay, [this, alive] {
                if (!alive.expired() && wanted_ && !asking_) askAgain();
            });
        }
    });
}

void GlobalHotKeyMonitor::desktopChanged() {
    if (!wanted_) return;
    if (asking_) {
        changedWhileAsking_ = true;
        return;
    }
    // GNOME's keybinding does not go with the portal; a portal's session goes with its portal.
    if (desktopWay_ == platform::system::DesktopHotKey::Way::gnomeKeybinding) return;
    triesLeft_ = 4;
    askAgain();
}

void GlobalHotKeyMonitor::askAgain() {
    retry_.cancel();
    if (hotKey_) {
        hotKey_->unregisterHotKey();
        hotKey_.reset();
    }
    // The old session is closed (or found gone) on the desktop's thread before the new one is
    // asked for; nothing here waits for it.
    if (desktop_ && desktopWay_) desktop_->unregister();
    desktopWay_.reset();
    ++requests_;
    registerHotKey();
}

void GlobalHotKeyMonitor::grab() {
    auto hotKey = host_.createHotKey(HotKeyCombo::quickFocus(), [action = action_] {
        if (*action) (*action)();
    });
    hotKey->registerHotKey();
    if (hotKey->isRegistered()) hotKey_ = std::move(hotKey);
}

void GlobalHotKeyMonitor::unregister() {
    wanted_ = false;
    changedWhileAsking_ = false;
    triesLeft_ = 0;
    retry_.cancel();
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
