/*
 * Turns focus lengths into angles on the dial's arc and back, and follows a press or drag around
 * it. A drag starts with `pressed`, which picks the selected angle, and goes on through `update`,
 * which adds the pointer's turns to it and reads the minutes off the arc. Input is clamped to the
 * arc or the length limits before use, and lengths that are not a number become 5 minutes. The hit
 * shape takes its ends from the same two angles, so presses land where the scale runs.
 */
#include "ui/timer/CircularDurationScale.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::ui::Angle;
using platform::ui::Path;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// The last test matters for tiny negative angles: adding 360 to them can round to exactly 360,
// which must read as 0 to stay below 360.
double normalizedDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360;
    return a >= 360 ? 0 : a;
}

} // namespace

const std::vector<int>& CircularDurationScale::highlightedMinutes() {
    static const std::vector<int> minutes{25, 45, 60, 90};
    return minutes;
}

int CircularDurationScale::snappedMinutes(double value) {
    if (std::isnan(value)) return minimumMinutes;
    // Clamped before rounding, so no value is too large to convert.
    double clamped = std::clamp(value, double(minimumMinutes), double(maximumMinutes));
    // Counts steps from 5, not from 0: 52 is 9.4 steps, rounds to 9 and gives 50.
    double steps = std::round((clamped - minimumMinutes) / stepMinutes);
    return std::clamp(static_cast<int>(steps) * stepMinutes + minimumMinutes, minimumMinutes, maximumMinutes);
}

double CircularDurationScale::fraction(double minutes) {
    double m = std::clamp(std::isnan(minutes) ? minimumMinutes : minutes, double(minimumMinutes), double(maximumMinutes));
    return (m - minimumMinutes) / (maximumMinutes - minimumMinutes);
}

double CircularDurationScale::angle(double minutes) { return startAngle + sweepAngle * fraction(minutes); }

// Inverse of `angle`, then snapped: 270° is halfway along, 92.5 minutes, which snaps to 95.
int CircularDurationScale::minutes(double angle) {
    double f = (angle - startAngle) / sweepAngle;
    // Written as a negation so that a NaN angle also ends here.
    if (!(f >= 0)) return minimumMinutes;
    return snappedMinutes(std::min(f, 1.0) * (maximumMinutes - minimumMinutes) + minimumMinutes);
}

double CircularDurationScale::pointerAngle(Point location, Point center) {
    return normalizedDegrees(std::atan2(location.y - center.y, location.x - center.x) * 180 / M_PI);
}

int CircularDurationScale::stepped(std::int64_t minutes, bool up) {
    if (minutes < minimumMinutes) return minimumMinutes;
    // Snaps first, then steps: 47 goes to 45 and up to 50, while 48 goes to 50 and up to 55.
    int next = snappedMinutes(double(minutes)) + (up ? stepMinutes : -stepMinutes);
    return std::clamp(next, minimumMinutes, maximumMinutes);
}

int CircularDurationScale::wholeMinutes(double value) {
    if (std::isnan(value)) return minimumMinutes;
    // Clamped before rounding, so no value is too large to convert.
    return static_cast<int>(std::round(std::clamp(value, double(shortestMinutes), double(maximumMinutes))));
}

CircularDurationDragState CircularDurationDragState::pressed(double pointerAngle) {
    double a = normalizedDegrees(pointerAngle);
    double selected = 0;
    // Angles from 120 stand on the arc as they are; those up to 60 lie past the full turn, so 10
    // becomes 370.
    if (a >= CircularDurationScale::startAngle)
        selected = a;
    else if (a <= 60)
        selected = a + 360;
    else
        selected = (CircularDurationScale::startAngle - a) <= (a - 60) ? CircularDurationScale::startAngle : CircularDurationScale::endAngle;
    return {selected, a};
}

int CircularDurationDragState::update(double pointerAngle) {
    double a = normalizedDegrees(pointerAngle);
    double d = a - normalizedDegrees(pointerAngleDegrees);
    // Crossing 0° must count as a small turn: from 350 to 10 the difference is -340, which becomes
    // 20.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    // Turns past an end are dropped, so turning back leaves that end at once.
    selectedAngleDegrees = std::clamp(selectedAngleDegrees + d, CircularDurationScale::startAngle, CircularDurationScale::endAngle);
    pointerAngleDegrees = a;
    return minutes();
}

Path DurationArcHitShape::path(const Rect& rect) const {
    constexpr double inset = 7;
    constexpr double halfWidth = 14;
    Rect r{rect.x + inset, rect.y + inset, std::max(0.0, rect.width - 2 * inset), std::max(0.0, rect.height - 2 * inset)};
    Point c{r.x + r.width / 2, r.y + r.height / 2};
    double radius = std::min(r.width, r.height) / 2;
    auto onArc = [&](double degrees) {
        double t = degrees * M_PI / 180;
        return Point{c.x + radius * std::cos(t), c.y + radius * std::sin(t)};
    };
    const double start = CircularDurationScale::startAngle;
    const double end = CircularDurationScale::endAngle;
    // The stroked arc's outline: outer arc, round end, inner arc back, round start.
    Path path;
    path.addArc(c, radius + halfWidth, Angle::degrees(start), Angle::degrees(end), true);
    path.addArc(onArc(end), halfWidth, Angle::degrees(end), Angle::degrees(end + 180), true);
    // Runs backwards from end to start, so the outline continues from where the round end arrives
    // on the inner side.
    path.addArc(c, std::max(0.0, radius - halfWidth), Angle::degrees(end), Angle::degrees(start), false);
    path.addArc(onArc(start), halfWidth, Angle::degrees(start + 180), Angle::degrees(start + 360), true);
    path.close();
    return path;
}

} // namespace orvane
