#pragma once

#include "platform/ui/Accessibility.h"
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
// or identifier, read what they resolved to, hit-test, read pixels and write PNG snapshots.
// Registers the bundled fonts. Every query updates the graph first.
class ViewDriver {
public:
    explicit ViewDriver(View view, Size size = {400, 300}, Environment environment = {});

    ViewGraph& graph() { return graph_; }
    void setSize(Size size);
    void setColorScheme(ColorScheme scheme);
    void changeEnvironment(const std::function<void(Environment&)>& change);
    void update();

    Inspected root();
    Inspected text(std::string_view text);
    Inspected label(std::string_view label);
    Inspected identifier(std::string_view identifier);
    std::vector<Inspected> texts(std::string_view text);
    std::vector<Inspected> findAll(const std::function<bool(const Node&)>& match);
    Inspected hitTest(Point point);

    Bitmap render(double scale = 1, Color background = Color::clear());
    // The colour at a point after rendering at `scale` over `background`.
    RGBA pixel(Point point, double scale = 1, Color background = Color::clear());
    void writePNG(const std::filesystem::path& path, double scale = 1, Color background = Color::clear());
    // One line per node: kind, frame and text, indented by depth (for failing tests).
    std::string dump();

private:
    ViewGraph graph_;
};

} // namespace orvane::platform::ui
