#pragma once

#include "platform/ui/Geometry.h"

#include <vector>

namespace orvane::platform::ui {

enum class RoundedCornerStyle { circular, continuous };

// A vector outline made of lines and cubic curves, in points. Arcs and ellipses are stored as
// cubic curves, so every operation (trim, bounds, transform) sees one kind of curve.
class Path {
public:
    enum class Op { move, line, cubic, close };
    struct Element {
        Op op;
        Point points[3];  // move/line: [0]; cubic: control 1, control 2, end
        bool operator==(const Element&) const = default;
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void cubicTo(Point c1, Point c2, Point end);
    void quadTo(Point control, Point end);
    void close();
    // Adds an arc of a circle from `start` to `end`; clockwise on screen (y down) when `clockwise`.
    // Starts a new subpath unless a current point exists, in which case a line joins it.
    void addArc(Point center, double radius, Angle start, Angle end, bool clockwise = true);

    void addRect(const Rect& r);
    // The outline starts at the trailing edge's midpoint and runs clockwise.
    void addEllipse(const Rect& r);
    void addRoundedRect(const Rect& r, double radius, RoundedCornerStyle style = RoundedCornerStyle::continuous);
    void addCapsule(const Rect& r);
    void addPath(const Path& other);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // Smallest rectangle holding every point and control point.
    Rect bounds() const;
    double length() const;
    // Whether the point is inside (non-zero winding), and how far it is from the outline.
    bool contains(Point p) const;
    double distanceTo(Point p) const;
    // The outline as polylines, one per subpath (closed subpaths end at their start).
    std::vector<std::vector<Point>> flattened() const;
    // The part between two fractions of the total length (the partial-arc "trim"). Fractions are
    // clamped to 0…1; an empty range gives an empty path and 0…1 the path itself.
    Path trimmed(double from, double to) const;
    Path translated(double dx, double dy) const;
    // Maps every point through x' = a x + c y + e, y' = b x + d y + f.
    Path transformed(double a, double b, double c, double d, double e, double f) const;
    bool operator==(const Path&) const = default;

private:
    std::vector<Element> elements_;
    Point current_{};
    Point subpathStart_{};
    bool hasCurrent_ = false;
};

} // namespace orvane::platform::ui
