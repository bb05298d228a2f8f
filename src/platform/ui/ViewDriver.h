#pragma once

#include "platform/ui/Accessibility.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Paint.h"
#include "platform/ui/StrokeStyle.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewGraph.h"

#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::ui {

// A rendered image: premultiplied ARGB pixels, row by row.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Straight (not premultiplied) colour; clear outside the image.
    RGBA at(int x, int y) const;
    double alphaAt(int x, int y) const { return at(x, y).a; }
};

// A node found by the driver, with what it resolved to after layout. Reading from a missing
// node throws std::logic_error naming what was asked. Valid until the driver updates again.
// Fill, stroke, font and text scale are read from the drawing leaf under the node (through
// single-child wrappers and background contents), so a trait set after `.frame(…)` still finds
// the shape or text it frames.
class Inspected {
public:
    Inspected() = default;
    explicit Inspected(Node* node, std::string description = {}) : node_(node), description_(std::move(description)) {}
    explicit operator bool() const { return node_ != nullptr; }
    Node& node() const;

    // The frame in root coordinates, moved (and grown to a bounding box) by render transforms.
    Rect frame() const;
    // A text's string, or the strings of all texts below, joined with spaces.
    std::string text() const;
    // The fill as drawn: a shape's fill, a text's or symbol's foreground (first gradient stop for
    // gradients), resolved in the node's appearance.
    std::optional<RGBA> fill() const;
    std::optional<Paint> fillPaint() const;
    std::optional<RGBA> stroke() const;
    std::optional<StrokeStyle> strokeStyle() const;
    // A text's font as drawn (after scaling down); the environment's font elsewhere.
    Font font() const;
    double textScale() const;
    bool isTruncated() const;
    // Product of the opacity modifiers from the root down to this node.
    double opacity() const;
    bool isEnabled() const;
    bool isHidden() const;
    ColorScheme colorScheme() const;
    const Accessibility& accessibility() const;
    // The explicit label, else the text.
    std::string accessibilityLabel() const;

    Inspected parent() const;
    std::vector<Inspected> children() const;
    // Depth-first search below (and including) this node.
    Inspected find(const std::function<bool(const Node&)>& match) const;
    std::vector<Inspected> findAll(const std::function<bool(const Node&)>& match) const;

private:
    Node* node_ = nullptr;
    std::string description_;
};

// Renders a view at a size and environment for tests: find nodes by text, accessibility label
// or identifier, read what they resolved to, hit-test, read pixels and write PNG snapshots; click,
// drag, hover, scroll, type and press keys as a window would deliver them; advance the clock of a
// ManualRunLoop given through the environment (`Environment{}.withRunLoop(loop)`). Presentations
// are drawn into the same surface, and queries find views in them too. Registers the bundled
// fonts. Every query updates the graph first (until it is settled).
class ViewDriver {
public:
    explicit ViewDriver(View view, Size size = {400, 300}, Environment environment = {});
    ~ViewDriver();
    ViewDriver(const ViewDriver&) = delete;
    ViewDriver& operator=(const ViewDriver&) = delete;

    ViewGraph& graph() { return graph_; }
    void setSize(Size size);
    void setColorScheme(ColorScheme scheme);
    void changeEnvironment(const std::function<void(Environment&)>& change);
    void update();

    // --- Input, in window points. Each tells whether a view (or a presentation) used it.
    bool tap(Point point, int clickCount = 1);
    // At the centre of the view's frame.
    bool tap(const Inspected& view);
    bool pressPointer(Point point, int clickCount = 1);
    // A drag while the pointer is pressed, a plain move otherwise.
    bool movePointer(Point point);
    bool releasePointer(Point point, int clickCount = 1);
    // Press at `from`, `steps` moves to `to`, release there.
    bool drag(Point from, Point to, int steps = 4);
    void hover(Point point);
    // The pointer comes into the window at `point` without moving (the window appeared under it).
    void enterWindow(Point point);
    void leaveWindow();
    bool scroll(Point at, double dx, double dy);
    // Presses and releases a key; true when the press was used.
    bool key(std::uint32_t keysym, Modifiers modifiers = {});
    // Types each character of `text` as a key press carrying it.
    bool type(std::string_view text);
    bool tab(bool backward = false);
    void setWindowFocused(bool focused);
    // What the views' clipboard answers at once (the process's own outside a window).
    std::optional<std::string> clipboardText();

    // --- Time: advances the ManualRunLoop of the environment (timers fire, frames pass).
    void advance(double seconds);

    // --- Presentations open over the window, oldest first, each followed by those it opened
    // itself (an alert over a sheet). Queries find views in all of them.
    std::vector<Presentation*> presentations();

    // --- Accessibility: the elements of the window (and its presentations), as assistive
    // technology reads them: hidden ones left out, combined ones merged, controls whole.
    std::vector<AccessibilityElement> accessibilityElements();
    // The first element (depth first) with this label or identifier.
    AccessibilityElement accessibilityElement(std::string_view labelOrIdentifier);
    // Performs the default action (a press) or an adjustment; false when the element has none.
    bool accessibilityActivate(const AccessibilityElement& element);
    bool accessibilityAdjust(const AccessibilityElement& element, AccessibilityAdjustment adjustment);
    // Sets an adjustable element's value at once, as a screen reader's value field does.
    bool accessibilitySetValue(const AccessibilityElement& element, double value);

    Inspected root();
    Inspected text(std::string_view text);
    Inspected label(std::string_view label);
    Inspected identifier(std::string_view identifier);
    std::vector<Inspected> texts(std::string_view text);
    // Every text the tree shows, in tree order (to compare a window with a fresh build of it).
    std::vector<std::string> shownTexts();
    std::vector<Inspected> findAll(const std::function<bool(const Node&)>& match);
    Inspected hitTest(Point point);

    Bitmap render(double scale = 1, Color background = Color::clear());
    // The colour at a point after rendering at `scale` over `background`.
    RGBA pixel(Point point, double scale = 1, Color background = Color::clear());
    void writePNG(const std::filesystem::path& path, double scale = 1, Color background = Color::clear());
    // One line per node: kind, frame and text, indented by depth (for failing tests).
    std::string dump();

private:
    Inspected findFirst(const std::function<bool(const Node&)>& match, std::string description);
    std::vector<Node*> roots();
    bool pointer(display::PointerEvent::Kind kind, Point point, int clickCount);
    ViewGraph graph_;
    // Like a window, the driver updates on the run loop's next turn when the graph asks (timers
    // of timelines and animation frames then work as in a window).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool pressed_ = false;
    display::PointerButton button_ = display::PointerButton::left;
};

} // namespace orvane::platform::ui
