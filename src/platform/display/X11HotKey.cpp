/*
 * Turns a key combination into a passive grab on the root window and runs an action when it is
 * pressed. Registering puts the object in the host's hotKeys set, which x11HandleHotKeyEvent
 * searches for each key event it is given. A matching press marks the key down and posts the
 * action to the run loop; the release clears the mark. Each object keeps a weak reference to the
 * host's alive flag and leaves the host untouched once that has expired.
 */
#include "platform/display/detail/X11Internal.h"

#include <algorithm>

namespace orvane::platform::display {

class X11HotKey final : public GlobalHotKey {
public:
    X11HotKey(X11Host::Impl& host, HotKeyCombo combo, std::function<void()> action)
        : host_(&host), alive_(host.alive), combo_(combo), action_(std::move(action)) {}
    ~X11HotKey() override { unregisterHotKey(); }

    void registerHotKey() override {
        if (registered_ || alive_.expired()) return;
        keycode_ = XKeysymToKeycode(host_->display, combo_.keysym);
        if (!keycode_) return;
        modifiers_ = host_->xModifiers(combo_.modifiers.withoutLocks());
        bool refused;
        {
            X11ErrorTrap trap(host_->display);
            for (unsigned variant : lockVariants())
                XGrabKey(host_->display, keycode_, modifiers_ | variant, host_->root, False, GrabModeAsync, GrabModeAsync);
            refused = trap.failed();
        }
        // X grabs match modifiers exactly, so each lock state is a separate grab and some may have
        // succeeded before one was refused. registered_ stays false, so a later call tries again.
        if (refused) {
            // Another program holds the combination: give back what we got and stay quiet.
            ungrab();
            host_->afterRequests();
            return;
        }
        registered_ = true;
        host_->hotKeys.insert(this);
        host_->afterRequests();
    }

    void unregisterHotKey() override {
        // With the host gone there is no display to ungrab on, so only the flag is cleared.
        if (!registered_ || alive_.expired()) {
            registered_ = false;
            return;
        }
        ungrab();
        registered_ = false;
        down_ = false;
        host_->hotKeys.erase(this);
        host_->letKeyboardGoAfterHotKey();
        host_->afterRequests();
    }

    bool isRegistered() const override { return registered_; }
    HotKeyCombo combo() const override { return combo_; }

    bool matches(const XKeyEvent& e) const {
        // Lock bits are masked out before comparing: with Num Lock on Mod2, Control gives state
        // 0x14, which becomes 0x04 and equals modifiers_.
        unsigned relevant = (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask) &
                            ~(LockMask | host_->numLockMask);
        return e.keycode == keycode_ && (e.state & relevant) == modifiers_;
    }
    void pressed(Time time) {
        if (down_) return;  // auto-repeat while the key stays down
        down_ = true;
        // The posted closure holds copies and not this, so the hot key may be destroyed before the
        // action runs.
        auto action = action_;
        std::weak_ptr<bool> alive = alive_;
        X11Host::Impl* host = host_;
        // What it shows takes the keyboard as the press's doing, on whichever turn it runs.
        host_->loop.post([action, alive, host, time] {
            if (!alive.expired() && action) host->activation.askedByInput(time, action);
        });
    }
    void released() { down_ = false; }
    bool isDown() const { return down_; }

private:
    std::vector<unsigned> lockVariants() const {
        // For a numLockMask of 0x10 these are 0, 0x2, 0x10 and 0x12.
        return {0u, unsigned(LockMask), host_->numLockMask, unsigned(LockMask) | host_->numLockMask};
    }
    void ungrab() {
        X11ErrorTrap trap(host_->display);
        for (unsigned variant : lockVariants()) XUngrabKey(host_->display, keycode_, modifiers_ | variant, host_->root);
        trap.failed();
    }

    X11Host::Impl* host_;
    std::weak_ptr<bool> alive_;
    HotKeyCombo combo_;
    std::function<void()> action_;
    KeyCode keycode_ = 0;
    unsigned modifiers_ = 0;
    bool registered_ = false;
    bool down_ = false;
};

bool x11HandleHotKeyEvent(X11Host::Impl& host, XKeyEvent& event, bool press) {
    bool taken = false;
    // Iterates over a copy, and the count check skips a key that has left the live set before it
    // is dereferenced.
    auto keys = host.hotKeys;
    for (auto* key : keys) {
        if (!host.hotKeys.count(key)) continue;
        if (press && key->matches(event)) {
            key->pressed(event.time);
            taken = true;
        }
        // The release may come with other modifiers than the press (Alt let go first).
        if (!press && event.keycode == XKeysymToKeycode(host.display, key->combo().keysym) && key->isDown()) {
            key->released();
            taken = true;
        }
    }
    if (taken && !press) host.letKeyboardGoAfterHotKey();
    return taken;
}

bool x11HotKeyDown(const X11Host::Impl& host) {
    return std::any_of(host.hotKeys.begin(), host.hotKeys.end(), [](const X11HotKey* key) { return key->isDown(); });
}

std::unique_ptr<GlobalHotKey> X11Host::createHotKey(HotKeyCombo combo, std::function<void()> action) {
    return std::make_unique<X11HotKey>(*impl_, combo, std::move(action));
}

} // namespace orvane::platform::display
