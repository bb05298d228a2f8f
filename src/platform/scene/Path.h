#pragma once

#include "platform/scene/Point.h"
#include "platform/scene/Rect.h"

#include <vector>

namespace orvane::platform::scene {

// A 2D path in a node's own coordinates (y up): subpaths of lines and Bézier curves.
class Path {
public:
    enum class Verb { move, line, quad, cubic, close };
    struct Element {
        Verb verb = Verb::move;
        Point points[3] = {}; // move/line: [0]; quad: control [0], end [1]; cubic: [0], [1], end [2]
        bool operator==(const Element& other) const;
    };

    Path() = default;
    bool operator==(const Path&) const = default;

    // A closed ellipse filling `bounds`.
    static Path ellipse(const Rect& bounds);
    // A closed axis-aligned rectangle.
    static Path rect(const Rect& bounds);
    // Straight segments through the points, closed or open; empty for no points.
    static Path polygon(const std::vector<Point>& points, bool closed = true);

    void moveTo(Point p);
    // Drawing without a current point starts a subpath at `p` first.
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    void close();
    void addEllipse(const Rect& bounds);
    void addRect(const Rect& bounds);

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    // The tight box around the drawn outline (curve extremes, not control points); empty for an
    // empty path.
    Rect bounds() const;

private:
    std::vector<Element> elements_;
    bool hasCurrentPoint_ = false;
};

} // namespace orvane::platform::scene
