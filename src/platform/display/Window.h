#pragma once

#include "platform/display/Geometry.h"
#include "platform/display/Screen.h"
#include "platform/display/WindowContent.h"
#include "platform/display/WindowOptions.h"
#include "platform/observe/Signal.h"
#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::display {

class NativeSurface;

// A window of either host. Frames are in screen space (bottom-left origin, y up); the content
// draws and receives events in window space (top-left origin, y down). Damage is collected and
// drawn once per run-loop turn; only the damaged area is redrawn.
class Window : public ContentHost, public std::enable_shared_from_this<Window> {
public:
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowKind kind() const { return options_.kind; }
    const WindowOptions& options() const { return options_; }
    // Unique within the process; the X window id on the X11 host.
    virtual std::uint64_t nativeID() const = 0;

    // Replaces the content (the old one is detached) and redraws everything.
    void setContent(std::shared_ptr<WindowContent> content);
    const std::shared_ptr<WindowContent>& content() const { return content_; }

    // Puts the window on screen in front, without taking the keyboard focus.
    virtual void show() = 0;
    // Puts it in front, gives it the keyboard focus and makes the program active.
    virtual void showAndActivate() = 0;
    // Takes it off screen; it keeps its content and can be shown again.
    virtual void hide() = 0;
    // Destroys the native window. Emits willClose once; afterwards the window does nothing.
    void close();
    // A close request as the title bar's close button makes it: asks `shouldClose`, closes when
    // allowed. Returns whether the window closed.
    bool performClose();
    virtual bool isVisible() const = 0;
    bool isClosed() const { return closed_; }

    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame) = 0;
    // Keeps the top-left corner where it is.
    void setContentSize(Size size);
    // Centres the window in the visible frame of the screen it is on (else the primary screen).
    void center();
    // The screen the window overlaps most.
    std::optional<Screen> screen() const;

    virtual void setTitle(const std::string& title) = 0;
    virtual void setMinSize(std::optional<Size> size) = 0;
    virtual void setMaxSize(std::optional<Size> size) = 0;
    virtual void setLevel(WindowLevel level) = 0;
    virtual void setIgnoresInput(bool ignores) = 0;
    virtual void setAppearance(Appearance appearance) = 0;
    // Whether the window stays out of taskbars and window switchers.
    virtual void setSkipsTaskbar(bool skips) { options_.skipTaskbar = skips; }
    bool skipsTaskbar() const { return options_.skipTaskbar; }

    // Holds the keyboard focus.
    virtual bool isKey() const = 0;
    // Not on screen, or fully covered by other windows.
    virtual bool isOccluded() const = 0;
    // Lets the window manager move the window with the pointer (a press on the background of a
    // window that is movable by its background). Call from a press handler.
    virtual void beginMoveDrag(PointerButton button, Point screenLocation) = 0;

    void setNeedsDisplay() { contentNeedsDisplay(); }
    void setNeedsDisplay(const Rect& area) { contentNeedsDisplay(area); }
    // Draws pending damage now instead of at the end of the turn. A window that is not shown
    // does no drawing and no content work: what changes meanwhile waits, and is brought up to
    // date when the window is shown again.
    void displayIfNeeded();
    // Brings the content up to date now, shown or not: before a window is shown, so that what it
    // measures (its preferred size) is current.
    void updateContentIfNeeded();
    bool needsDisplay() const { return !damage_.empty(); }
    // How many draw passes ran (for tests: unchanged content draws nothing).
    int drawCount() const { return drawCount_; }
    // The areas the last draw pass redrew (for tests: what a change damaged).
    const std::vector<Rect>& lastDamage() const { return lastDamage_; }

    // Writes what the window shows (its last drawn image) as a PNG file.
    virtual bool writePNG(const std::filesystem::path& path) const = 0;

    // A new surface for another program's window, of this window's host, not yet placed (see
    // NativeSurface). It can move to any window of the same host.
    virtual std::shared_ptr<NativeSurface> createNativeSurface();

    // --- Modal dialogs (alerts, sheets) of this window. While one is open the window takes no
    // pointer, scroll or key input: a press on it brings the dialog forward instead.
    void beginModal(const std::shared_ptr<Window>& dialog);
    void endModal(const Window& dialog);
    // The frontmost open modal dialog of the window, if any.
    std::shared_ptr<Window> modalDialog() const;
    // The window, or its frontmost modal dialog, holds the keyboard.
    bool holdsKeyboard() const;

    // Asked when the user asks to close the window; answering false keeps it open.
    std::function<bool()> shouldClose;
    // Keys that no window's content used (the program's keyboard shortcuts), for every window of
    // the process; answers whether the key was used.
    static std::function<bool(Window& window, const KeyEvent& event)>& unhandledKeyHandler();
    // Hears every key of every window of the process first, before the window or a dialog acts on
    // it (assistive technology's turn); answers whether it took the key, which then goes no
    // further.
    static std::function<bool(Window& window, const KeyEvent& event)>& keyListener();
    Signal<> willClose;
    Signal<bool> keyChanged;
    Signal<Rect> frameChanged;
    Signal<bool> occlusionChanged;
    Signal<bool> visibilityChanged;
    // Popups closed by an outside click or Escape (they are hidden, not closed).
    Signal<DismissReason> dismissed;
    // The press outside that closed the popup, while `dismissed` tells of it: where it was (screen
    // space) and, where the host can tell, when (on the clock of PointerEvent::timestamp). None
    // for a popup closed otherwise (Escape, the keyboard going to another program).
    struct OutsidePress {
        Point screenLocation;
        std::optional<std::uint64_t> timestamp;
    };
    const std::optional<OutsidePress>& closingPress() const { return closingPress_; }

    // ContentHost
    void contentNeedsDisplay(const Rect& area) override;
    void contentNeedsDisplay() override;
    void contentNeedsUpdate() override;
    void contentPreferredSizeChanged() override;
    // A window manager redraws the frame it puts around the window when the desktop's look
    // changes, just as the window redraws itself, and a compositor can miss the window's new
    // pixels in that moment: GNOME's keeps showing the old look, until the next change, of a
    // framed window whose redraw lands while it takes in its own frame's. So the whole window is
    // painted and sent again, its views as they stand, a little later and once more later still.
    void contentAppearanceChanged() override;
    Size contentSize() const override { return frame().size(); }
    double contentScale() const override { return backingScale(); }
    // Device pixels per point the window draws at (the desktop's scale on the X server).
    virtual double backingScale() const { return 1; }
    // Shown while the pointer is over the window (the arrow until set).
    void setPointerShape(PointerShape shape) override;
    PointerShape pointerShape() const { return pointerShape_; }
    Signal<> preferredSizeChanged;

protected:
    Window(RunLoop& loop, WindowOptions options);

    // Draws the damaged rectangles (window points) into the window's image.
    virtual void render(const std::vector<Rect>& damage) = 0;
    // False while the window cannot draw into its image (the server still reads it): damage
    // waits, and the host calls `scheduleDisplay` once it can, so one change is one draw pass.
    virtual bool isReadyToRender() const { return true; }
    // A window that another program shows (a tray's icon) draws even though it never asked to
    // be shown.
    virtual bool drawsWhileHidden() const { return false; }
    void scheduleDisplay();
    virtual void destroyNative() = 0;
    virtual std::vector<Screen> hostScreens() const = 0;
    // Paints background and content into `cr` (window points) for the damaged area.
    void paint(cairo_t* cr, const std::vector<Rect>& damage, double scale);
    // Whether what the passes painted since the last call may have moved a pixel across half
    // opacity: unknown (true) unless the window's pixels are the content's own (a clear
    // background under content that draws every pixel) and the content can tell.
    bool takeOutlineChange();

    // Input from the host, handed to the content.
    void deliverPointer(const PointerEvent& event);
    void deliverScroll(const ScrollEvent& event);
    bool deliverKey(const KeyEvent& event);
    void deliverFocus(bool focused);
    // The window's size changed: tell the content and redraw all.
    void sizeDidChange(Size size);
    // Everything drawn so far is on screen.
    void didPresent();
    void dismissPopup(DismissReason reason, std::optional<OutsidePress> press = std::nullopt);
    // The shape to show changed (`pointerShape()`).
    virtual void pointerShapeChanged() {}
    // Whether it held the keyboard (itself or through a question) as it began to close.
    bool closedHoldingKeyboard() const { return closedHoldingKeyboard_; }

    RunLoop& loop_;
    WindowOptions options_;

private:
    std::shared_ptr<WindowContent> content_;
    std::vector<Rect> damage_;
    std::vector<Rect> lastDamage_;
    std::vector<std::weak_ptr<Window>> modalDialogs_;
    // Shows the whole window again after a change of appearance (see contentAppearanceChanged).
    Timer showAgain_;
    void showAgainAfter(std::size_t step);
    // The content heard that the pointer left when a dialog took the input.
    bool pointerLeftForDialog_ = false;
    bool contentNeedsUpdate_ = false;
    bool displayScheduled_ = false;
    bool closed_ = false;
    bool closedHoldingKeyboard_ = false;
    std::optional<OutsidePress> closingPress_;
    int drawCount_ = 0;
    PointerShape pointerShape_ = PointerShape::arrow;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    void attach(const std::shared_ptr<WindowContent>& content, ContentHost* host);
    bool drawsNow() const { return isVisible() || drawsWhileHidden(); }
    // Input stops here while a modal dialog is open (a press brings it forward).
    bool heldByDialog(const PointerEvent* event);
};

} // namespace orvane::platform::display
