// The desktop's settings as an XSETTINGS manager publishes them (xfsettingsd, gsd-xsettings,
// mate-settings-daemon, xsettingsd), and the scale the program's windows follow from them.

#include "platform/display/detail/X11Internal.h"

#include <X11/Xatom.h>

namespace orvane::platform::display {

namespace {

// Between two reads of the settings while another program keeps changing them.
constexpr double readSpacing = 0.1;
constexpr double longestReadSpacing = 2;

// A property's bytes, whatever its type (format 8).
std::string readBytes(Display* d, ::Window w, Atom property) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    // 1 MiB is far more than any desktop publishes.
    if (XGetWindowProperty(d, w, property, 0, 1 << 18, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 8)
        out.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return out;
}

} // namespace

void X11Host::Impl::readDesktopSettings(bool notify) {
    ::Window owner = XGetSelectionOwner(display, atoms.xsettingsSelection);
    if (owner != xsettingsOwner || xsettingsQuiet) {
        // Listening again before the read: a change after it is told, one before it is in it.
        xsettingsOwner = 0;
        xsettingsQuiet = false;
        if (owner != None) {
            // Told of the manager's changes, and of its end.
            X11ErrorTrap trap(display);
            XSelectInput(display, owner, StructureNotifyMask | PropertyChangeMask);
            if (!trap.failed()) xsettingsOwner = owner;
        }
    }
    DesktopSettings next;
    if (xsettingsOwner) next = desktopSettingsFromXSettings(readBytes(display, xsettingsOwner, atoms.xsettingsSettings));
    // Desktops without a settings daemon name the font resolution as an X resource (xrdb), and
    // the pointer's theme too.
    const std::string resources = readBytes(display, root, XA_RESOURCE_MANAGER);
    if (!next.fontDPI) next.fontDPI = fontDPIFromResources(resources);
    cursorThemeFromResources(resources, next);
    afterRoundTrip();
    // The scale is worked out even when the settings are still the defaults: GDK_SCALE alone
    // states one.
    const bool changed = !(next == desktopSettings);
    desktopSettings = std::move(next);

    int nextScale = windowScale(desktopSettings, gdkScale.empty() ? nullptr : gdkScale.c_str());
    if (nextScale != scale) {
        // Every window keeps its size in points, so it takes more pixels at a larger scale. Their
        // frames are read before the screens change under them.
        std::vector<std::pair<std::shared_ptr<X11Window>, Rect>> frames;
        for (auto& [id, weak] : windows)
            if (auto w = weak.lock(); w && !w->isClosed()) frames.push_back({w, w->frame()});
        scale = nextScale;
        refreshScreens(false);
        for (auto& [w, frame] : frames) w->scaleChanged(frame);
        x11NativeSurfacesRescaled(*this);
        if (notify) host->screensChanged.emit();
    }
    followPointerTheme();
    if (!changed) return;
    x11TrayDesktopSettingsChanged(*this);
    if (notify) host->desktopSettingsChanged.emit();
}

bool X11Host::Impl::desktopSettingsEvent(const XEvent& event) {
    if (event.type == ClientMessage && event.xclient.window == root && event.xclient.message_type == atoms.manager &&
        static_cast<Atom>(event.xclient.data.l[1]) == atoms.xsettingsSelection) {
        desktopSettingsRead->request();  // a new manager took over
        return true;
    }
    if (event.type == PropertyNotify && event.xproperty.window == root && event.xproperty.atom == XA_RESOURCE_MANAGER) {
        desktopSettingsRead->request();
        return true;
    }
    if (xsettingsOwner && event.xany.window == xsettingsOwner &&
        ((event.type == PropertyNotify && event.xproperty.atom == atoms.xsettingsSettings) || event.type == DestroyNotify)) {
        if (event.type == DestroyNotify) xsettingsOwner = 0;
        desktopSettingsRead->request();
        // Until the read, only the manager's end is of interest; unless its window serves the tray
        // as well, whose colours are followed on it.
        bool servesTray = xsettingsOwner == panelColoursManager;
        for (auto* item : statusItems) servesTray = servesTray || x11TrayManagerOf(*item) == xsettingsOwner;
        if (xsettingsOwner && !xsettingsQuiet && !servesTray) {
            X11ErrorTrap trap(display);
            XSelectInput(display, xsettingsOwner, StructureNotifyMask);
            xsettingsQuiet = !trap.failed();
        }
        // The same window may serve the tray as well: others see the event too.
        return false;
    }
    return false;
}

DesktopSettings X11Host::desktopSettings() const { return impl_->desktopSettings; }

void X11Host::Impl::followDesktopSettings() {
    desktopSettingsRead = std::make_unique<CoalescedTask>(loop, [this] { readDesktopSettings(true); }, readSpacing, longestReadSpacing);
    readDesktopSettings(false);
}

} // namespace orvane::platform::display
