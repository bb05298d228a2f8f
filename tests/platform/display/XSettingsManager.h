#pragma once

// A settings manager of the test's own on an X server: it owns the screen's XSETTINGS selection,
// says so to every client, and publishes what the test gives it, as often as the test likes (a
// well-behaved daemon, or a rogue one that changes its settings every millisecond).

#include "XSettingsWriter.h"

#include <X11/Xlib.h>

#include <string>

namespace orvane::testing {

class XSettingsManager {
public:
    explicit XSettingsManager(Display* display) : display_(display) {
        ::Window root = DefaultRootWindow(display);
        window_ = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
        selection_ = XInternAtom(display, ("_XSETTINGS_S" + std::to_string(DefaultScreen(display))).c_str(), False);
        settings_ = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
        XSetSelectionOwner(display, selection_, window_, CurrentTime);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = root;
        e.xclient.message_type = XInternAtom(display, "MANAGER", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = static_cast<long>(selection_);
        e.xclient.data.l[2] = static_cast<long>(window_);
        XSendEvent(display, root, False, StructureNotifyMask, &e);
        XFlush(display);
    }
    // Going away ends its ownership, as a daemon's end does.
    ~XSettingsManager() {
        XDestroyWindow(display_, window_);
        XSync(display_, False);
    }
    XSettingsManager(const XSettingsManager&) = delete;
    XSettingsManager& operator=(const XSettingsManager&) = delete;

    void publish(const XSettingsWriter& settings) {
        std::string bytes = settings.property();
        XChangeProperty(display_, window_, settings_, settings_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        XFlush(display_);
    }
    void publishTheme(const std::string& themeName) { publish(XSettingsWriter{}.string("Net/ThemeName", themeName)); }

private:
    Display* display_;
    ::Window window_ = 0;
    Atom selection_ = 0;
    Atom settings_ = 0;
};

} // namespace orvane::testing
