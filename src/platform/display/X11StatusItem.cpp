#include "platform/display/DrawingContent.h"
#include "platform/display/TrayStatusItem.h"
#include "platform/display/detail/X11Internal.h"

#include <X11/Xatom.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace orvane::platform::display {

namespace {
constexpr double initialIconSize = 24;
constexpr long requestDock = 0;
// When a tray repaints after it took the icon or after the desktop's theme changed is up to it:
// its background is looked at again a moment later, and twice more after that.
constexpr double backgroundLooks[] = {0.3, 1.2, 3.0};

// The relative luminance of a colour (0 black … 1 white), as contrast is measured.
double luminance(unsigned long rgb) {
    auto channel = [](unsigned long c) {
        double v = double(c & 0xff) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

// The first of the colours a tray's manager names for its icons (_NET_SYSTEM_TRAY_COLORS: the
// normal one, then those for errors, warnings and success), where it names any.
std::optional<Color> namedTrayForeground(X11Host::Impl& host, ::Window manager) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::optional<Color> named;
    X11ErrorTrap trap(host.display);
    if (XGetWindowProperty(host.display, manager, host.atoms.trayColors, 0, 12, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count >= 3) {
        auto* v = reinterpret_cast<long*>(data);
        named = Color{double(v[0] & 0xffff) / 65535.0, double(v[1] & 0xffff) / 65535.0, double(v[2] & 0xffff) / 65535.0, 1};
    }
    if (data) XFree(data);
    trap.failed();
    return named;
}
} // namespace

// The XEmbed system-tray protocol: find the tray manager (the owner of _NET_SYSTEM_TRAY_Sn), ask
// it to dock our icon window, and dock again whenever a new manager announces itself.
class X11StatusItem final : public StatusItem {
public:
    explicit X11StatusItem(X11Host::Impl& host) : host_(&host), alive_(host.alive) {
        content_ = std::make_shared<DrawingContent>([this](cairo_t* cr, Size size, const Rect&) { draw(cr, size); });
        content_->onPointer = [this](const PointerEvent& e) { pointer(e); };
        host_->statusItems.insert(this);
        dock();
    }
    ~X11StatusItem() override {
        if (alive_.expired()) return;
        host_->statusItems.erase(this);
        if (window_) window_->close();
    }

    void setPainter(Painter painter) override {
        painter_ = std::move(painter);
        refresh();
    }
    void refresh() override { content_->setNeedsDisplay(); }
    void setAccessibilityLabel(const std::string& label) override {
        label_ = label;
        if (window_ && !alive_.expired()) window_->setTitle(label);
    }
    std::string accessibilityLabel() const override { return label_; }
    bool isDocked() const override { return docked_; }
    std::optional<Rect> frame() const override {
        if (!docked_ || !window_ || alive_.expired()) return std::nullopt;
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(host_->display, window_->xid(), host_->root, 0, 0, &x, &y, &child);
        host_->afterRequests();
        Rect root{double(x), double(y), window_->rootFrame().width, window_->rootFrame().height};
        return host_->space.rectFromRoot(root);
    }

    void dock() {
        if (alive_.expired()) return;
        Display* d = host_->display;
        manager_ = XGetSelectionOwner(d, host_->atoms.traySelection);
        if (manager_ == None) {
            // No tray yet: wait for one to announce itself. The round trip may have read events
            // into Xlib's queue (a finished image put, say), which must not wait there for other traffic.
            host_->afterRequests();
            return;
        }
        {
            X11ErrorTrap trap(d);
            XSelectInput(d, manager_, StructureNotifyMask | PropertyChangeMask);
            if (trap.failed()) {
                manager_ = None;
                host_->afterRequests();
                return;
            }
        }
        readColors();
        bool argb = false;
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, manager_, host_->atoms.trayVisual, 0, 1, False, XA_VISUALID, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1 && host_->argbVisual)
            argb = static_cast<VisualID>(*reinterpret_cast<long*>(data)) == XVisualIDFromVisual(host_->argbVisual);
        if (data) XFree(data);

        if (!window_ || window_->setup().argb != argb) makeWindow(argb);
        host_->sendClientMessage(manager_, host_->atoms.trayOpcode,
                                 {static_cast<long>(host_->activation.timeNow()), requestDock, static_cast<long>(window_->xid()), 0, 0});
        host_->afterRequests();
    }

    ::Window manager() const { return manager_; }
    void managerGone() {
        manager_ = None;
        inTray_ = false;
        setDocked(false);
    }
    void readColors() {
        // Trays that care tell their icons which colours to use; the first is the normal one.
        // Other trays sit in a panel of the desktop's theme: light on a dark theme, dark on a light
        // one. Where neither is known, the tray's own background says (a light tray, a dark
        // glyph), and failing that, the light glyph of most panels.
        const auto& theme = host_->desktopSettings.themeName;
        background_ = trayBackground();
        if (theme) foreground_ = isDarkThemeName(*theme) ? defaultForeground : lightPanelForeground;
        else if (background_) foreground_ = luminance(*background_) > 0.4 ? lightPanelForeground : defaultForeground;
        else foreground_ = defaultForeground;
        if (auto named = namedTrayForeground(*host_, manager_)) foreground_ = *named;
        refresh();
    }

    // The desktop's theme changed: the glyph takes its new colour now, and the tray's background
    // is read again once the tray has repainted.
    void themeChanged() { readColorsNowAndAfterRepaint(); }

private:
    void readColorsNowAndAfterRepaint() {
        readColors();
        backgroundLooks_.clear();
        for (double delay : backgroundLooks)
            backgroundLooks_.push_back(host_->loop.oneShot(delay, [this, alive = alive_] {
                if (!alive.expired() && manager_ != None) readColors();
            }));
    }

    // The colour the tray shows beside the icon, read from the screen on both sides of it (where
    // a neighbour icon may sit on one), when two of those pixels agree; none while the icon is not
    // in a tray, or where the tray blends an icon with alpha itself.
    std::optional<unsigned long> trayBackground() const {
        if (!inTray_ || !window_ || window_->setup().argb || alive_.expired()) return std::nullopt;
        Display* d = host_->display;
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(d, window_->xid(), host_->root, 0, 0, &x, &y, &child);
        int w = static_cast<int>(window_->rootFrame().width), h = static_cast<int>(window_->rootFrame().height);
        int screenWidth = DisplayWidth(d, host_->screenNumber);
        std::vector<unsigned long> seen;
        X11ErrorTrap trap(d);
        for (int px : {x - 2, x - 1, x + w, x + w + 1}) {
            if (px < 0 || px >= screenWidth) continue;
            XImage* image = XGetImage(d, host_->root, px, y + h / 2, 1, 1, AllPlanes, ZPixmap);
            if (!image) continue;
            seen.push_back(XGetPixel(image, 0, 0) & 0xffffff);
            XDestroyImage(image);
        }
        trap.failed();
        host_->afterRequests();
        for (unsigned long a : seen)
            if (std::count(seen.begin(), seen.end(), a) >= 2) return a;
        return std::nullopt;
    }

    void makeWindow(bool argb) {
        if (window_) window_->close();
        inTray_ = false;
        WindowOptions options = WindowOptions::popup({}, {initialIconSize, initialIconSize});
        options.grabsInput = false;
        options.acceptsFocus = false;
        options.transparent = true;
        options.background = {0, 0, 0, 0};
        options.title = label_;
        // XEmbed trays size an icon by its minimum size, and without one shrink it to a pixel. The
        // tray counts pixels, whatever the desktop's scale.
        options.minSize = Size{initialIconSize / host_->scale, initialIconSize / host_->scale};
        X11WindowSetup setup;
        if (argb) {
            setup.visual = host_->argbVisual;
            setup.depth = 32;
            setup.colormap = host_->argbColormap;
            setup.argb = true;
        } else {
            setup.visual = DefaultVisual(host_->display, host_->screenNumber);
            setup.depth = DefaultDepth(host_->display, host_->screenNumber);
            setup.colormap = DefaultColormap(host_->display, host_->screenNumber);
            setup.shapeFromAlpha = host_->hasShape;
        }
        setup.overrideRedirect = true;
        setup.trayIcon = true;
        Rect frame = host_->space.rectFromRoot({0, 0, initialIconSize, initialIconSize});
        window_ = host_->makeWindow(options, setup, frame);
        window_->setContent(content_);
        window_->onReparent = [this](::Window parent) {
            inTray_ = parent != host_->root;
            // Back on the root after its tray went away: it must not linger as a lone square.
            if (!inTray_) {
                XUnmapWindow(host_->display, window_->xid());
                setDocked(false);
            }
        };
        // A tray reparents the icon first and maps it once it has laid it out: only then are its
        // place and size the ones it keeps.
        window_->onMap = [this] {
            if (!inTray_) return;
            setDocked(true);
            // The tray's background is there to see now, or, on a busy machine, once the tray has
            // painted around its new icon: until then the screen beside it may still be black.
            readColorsNowAndAfterRepaint();
        };
    }

    void setDocked(bool docked) {
        if (docked_ == docked) return;
        docked_ = docked;
        dockedChanged.emit(docked);
    }

    void draw(cairo_t* cr, Size size) {
        // An icon without alpha is cut to its glyph, and a tray that changed its colours may leave
        // its old background in the cut: the icon brings the tray's current one along instead.
        if (background_) {
            unsigned long b = *background_;
            cairo_set_source_rgb(cr, double((b >> 16) & 0xff) / 255, double((b >> 8) & 0xff) / 255, double(b & 0xff) / 255);
            cairo_paint(cr);
        }
        if (!painter_) return;
        double side = std::min(size.width, size.height);
        cairo_translate(cr, (size.width - side) / 2, (size.height - side) / 2);
        painter_(cr, {side, side}, foreground_);
    }

    void pointer(const PointerEvent& e) {
        if (e.kind == PointerEvent::Kind::press) pressedAt_ = e.timestamp;
        if (e.kind != PointerEvent::Kind::release) return;
        // A middle click opens the popover as a left click does.
        if (e.button != PointerButton::left && e.button != PointerButton::right && e.button != PointerButton::middle) return;
        Size size = window_ ? window_->frame().size() : Size{};
        if (e.location.x < 0 || e.location.y < 0 || e.location.x >= size.width || e.location.y >= size.height) return;
        auto f = frame();
        clicked.emit(StatusClick{e.button, f.value_or(Rect{}), pressedAt_});
    }

    X11Host::Impl* host_;
    std::weak_ptr<bool> alive_;
    // The press of the click a release ends.
    std::optional<std::uint64_t> pressedAt_;
    std::shared_ptr<DrawingContent> content_;
    std::shared_ptr<X11Window> window_;
    Painter painter_;
    std::string label_;
    Color foreground_ = defaultForeground;
    ::Window manager_ = None;
    std::vector<Timer> backgroundLooks_;
    std::optional<unsigned long> background_;
    bool inTray_ = false;
    bool docked_ = false;
};

void x11TrayManagerAppeared(X11Host::Impl& host, const XClientMessageEvent& event) {
    if (static_cast<Atom>(event.data.l[1]) != host.atoms.traySelection) return;
    host.panelColoursChanged.emit();
    auto items = host.statusItems;
    for (auto* item : items)
        if (host.statusItems.count(item) && !item->isDocked()) item->dock();
}

void x11TrayDesktopSettingsChanged(X11Host::Impl& host) {
    auto items = host.statusItems;
    for (auto* item : items)
        if (host.statusItems.count(item) && item->manager() != None) item->themeChanged();
}

::Window x11TrayManagerOf(const X11StatusItem& item) { return item.manager(); }

std::optional<Color> x11PanelForeground(X11Host::Impl& host) {
    ::Window manager = XGetSelectionOwner(host.display, host.atoms.traySelection);
    if (manager != host.panelColoursManager && manager != None) {
        X11ErrorTrap trap(host.display);
        XSelectInput(host.display, manager, StructureNotifyMask | PropertyChangeMask);
        if (trap.failed()) manager = None;
    }
    host.panelColoursManager = manager;
    std::optional<Color> named = manager != None ? namedTrayForeground(host, manager) : std::nullopt;
    host.afterRequests();
    return named;
}

namespace {
// Where a tray Plasma's shell tells of stands on the screen: inside its panel, which is the one
// dock window of the shell's along that edge of the monitor that is the shell's screen. The shell
// counts in its own pixels, which the server's are a multiple of (its scale): the monitor is that
// much larger. The panel's window may be thicker than the panel, with room around it (a floating
// panel); the tray's frame is counted from the window's corner all the same.
std::optional<Rect> shellTrayFrame(X11Host::Impl& host, const StatusNotifierItem::ShellTray& tray) {
    constexpr double slack = 1;
    auto inside = [](const Rect& inner, const Rect& outer) {
        return inner.x >= outer.x - slack && inner.maxX() <= outer.maxX() + slack && inner.y >= outer.y - slack &&
               inner.maxY() <= outer.maxY() + slack;
    };
    auto docks = host.scanWindowsOfType(host.atoms.typeDock);
    host.afterRoundTrip();
    std::vector<Rect> holding;
    for (const auto& monitor : host.screens) {
        Rect screen = host.space.rectToRoot(monitor.frame);
        double scale = screen.width / tray.screen.width;
        // Scaled, a screen keeps its corner where the server has it, or scales it too.
        bool sameCorner = (std::abs(screen.x - tray.screen.x) <= slack && std::abs(screen.y - tray.screen.y) <= slack) ||
                          (std::abs(screen.x - tray.screen.x * scale) <= slack && std::abs(screen.y - tray.screen.y * scale) <= slack);
        if (!(scale >= 0.5 && scale <= 4) || std::abs(screen.height - tray.screen.height * scale) > slack || !sameCorner) continue;
        for (const auto& dock : docks) {
            if (dock.className != "plasmashell") continue;
            Rect panel = host.space.rectToRoot(dock.frame);
            bool alongEdge = tray.edge == "top"      ? std::abs(panel.y - screen.y) <= slack
                             : tray.edge == "bottom" ? std::abs(panel.maxY() - screen.maxY()) <= slack
                             : tray.edge == "left"   ? std::abs(panel.x - screen.x) <= slack
                                                     : std::abs(panel.maxX() - screen.maxX()) <= slack;
            double thickness = tray.edge == "top" || tray.edge == "bottom" ? panel.height : panel.width;
            Rect trayInRoot{panel.x + tray.inPanel.x * scale, panel.y + tray.inPanel.y * scale, tray.inPanel.width * scale,
                            tray.inPanel.height * scale};
            if (alongEdge && thickness >= tray.thickness * scale - slack && inside(panel, screen) && inside(trayInRoot, panel))
                holding.push_back(trayInRoot);
        }
    }
    // Two such panels: which one holds the tray is not known.
    if (holding.size() != 1) return std::nullopt;
    return host.space.rectFromRoot(holding.front());
}
} // namespace

bool x11TrayEvent(X11Host::Impl& host, XEvent& event) {
    if (host.panelColoursManager != None && event.xany.window == host.panelColoursManager &&
        (event.type == DestroyNotify || (event.type == PropertyNotify && event.xproperty.atom == host.atoms.trayColors))) {
        if (event.type == DestroyNotify) host.panelColoursManager = None;
        host.panelColoursChanged.emit();
    }
    for (auto* item : host.statusItems) {
        if (item->manager() == None || event.xany.window != item->manager()) continue;
        if (event.type == DestroyNotify) item->managerGone();
        else if (event.type == PropertyNotify && event.xproperty.atom == host.atoms.trayColors) item->readColors();
        return true;
    }
    return false;
}

std::unique_ptr<StatusItem> X11Host::createStatusItem() {
    Impl* impl = impl_.get();
    std::weak_ptr<bool> alive = impl->alive;
    StatusNotifierItem::Options options;
    options.busAddress = impl->sessionBusAddress;
    options.pointerLocation = [this, alive] { return alive.expired() ? Point{} : pointerLocation(); };
    options.pointFromPanel = [impl, alive](Point p) { return alive.expired() ? p : impl->space.pointFromRoot(p); };
    options.pointerKnownEverywhere = !impl->xwayland;
    options.pressOfClick = [impl, alive](PointerButton button, double reportedAt) -> std::optional<std::uint64_t> {
        if (alive.expired()) return std::nullopt;
        return impl->pressOfClickBefore(button, reportedAt);
    };
    options.trayFrame = [impl, alive](const StatusNotifierItem::ShellTray& tray) -> std::optional<Rect> {
        if (alive.expired()) return std::nullopt;
        return shellTrayFrame(*impl, tray);
    };
    auto xembed = [impl, alive]() -> std::unique_ptr<StatusItem> {
        if (alive.expired()) return nullptr;
        return std::make_unique<X11StatusItem>(*impl);
    };
    auto notifier = std::make_unique<StatusNotifierItem>(impl->loop, std::move(options));
    auto themeIsDark = [impl]() -> std::optional<bool> {
        const auto& theme = impl->desktopSettings.themeName;
        return theme ? std::optional(isDarkThemeName(*theme)) : std::nullopt;
    };
    StatusNotifierItem* raw = notifier.get();
    raw->desktopThemeChanged(themeIsDark());
    auto tray = std::make_unique<TrayStatusItem>(std::move(notifier), std::move(xembed));
    std::string theme = impl->desktopSettings.themeName.value_or("");
    raw->panelForegroundChanged(x11PanelForeground(*impl));
    tray->keep(impl->panelColoursChanged.connect([raw, impl] { raw->panelForegroundChanged(x11PanelForeground(*impl)); }));
    tray->keep(desktopSettingsChanged.connect([raw, impl, themeIsDark, theme]() mutable {
        std::string now = impl->desktopSettings.themeName.value_or("");
        if (now == theme) return;
        theme = now;
        raw->desktopThemeChanged(themeIsDark());
    }));
    return tray;
}

void X11Host::setSessionBusAddress(std::string address) { impl_->sessionBusAddress = std::move(address); }

} // namespace orvane::platform::display
