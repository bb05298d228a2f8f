#pragma once

// The numbers of the planting dial: focus lengths of 5 to 180 minutes in steps of 5 on an arc from
// 120° to 420° (clockwise over the top, in the dial square's own coordinates with y down: 0°
// points right, 90° down), leaving a 60° gap at the bottom. The start view's ±5 buttons use the
// same grid.

#include "platform/ui/Geometry.h"
#include "platform/ui/Path.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct CircularDurationScale {
    // The focus lengths the dial holds are those the settings hold, 1…180; the arc begins at 5,
    // where the shorter ones stand.
    static constexpr int shortestMinutes = 1;
    static constexpr int minimumMinutes = 5;
    static constexpr int maximumMinutes = 180;
    static constexpr int stepMinutes = 5;
    static constexpr double startAngle = 120;
    static constexpr double endAngle = 420;
    static constexpr double sweepAngle = 300;
    // What is kept of a full circle to draw the arc (300 of 360 degrees).
    static constexpr double trimFraction = 0.8333333333333334;

    // 25, 45, 60 and 90: their marks are longer and brighter.
    static const std::vector<int>& highlightedMinutes();

    // The nearest point of the 5-minute grid, halves away from zero, clamped to 5…180.
    static int snappedMinutes(double value);
    // Where on the arc (0…1) a length stands; lengths below 5 stand at 5, and nothing is snapped.
    static double fraction(double minutes);
    static double angle(double minutes);
    // The snapped length at an arc angle; angles before the arc give 5, beyond it 180.
    static int minutes(double angle);
    // The pointer's angle about `center`, in 0…360 (360 excluded).
    static double pointerAngle(platform::ui::Point location, platform::ui::Point center);
    // One 5-minute step up or down from `minutes` on the grid (the arrow keys, the adjust actions
    // and the ±5 buttons): from below 5 either way gives 5, the grid's first mark; a length under
    // 5 is only ever typed.
    static int stepped(std::int64_t minutes, bool up);
    // The whole minutes nearest `value` (halves away from zero), within 1…180.
    static int wholeMinutes(double value);

    bool operator==(const CircularDurationScale&) const = default;
};

// The angles of a drag on the dial. The selected angle accumulates the pointer's turns and stays
// on the arc, so a pointer that wanders through the gap holds the end it passed instead of
// jumping to the other end.
struct CircularDurationDragState {
    double selectedAngleDegrees = CircularDurationScale::startAngle;  // 120…420
    double pointerAngleDegrees = 0;                                   // 0…360

    // The state of a press at `pointerAngle`: on the arc where it is, in the gap at the nearer end
    // (the middle of the gap counts as the 5-minute end).
    static CircularDurationDragState pressed(double pointerAngle);
    // Moves by the shortest turn to `pointerAngle` and returns the minutes now selected.
    int update(double pointerAngle);
    int minutes() const { return CircularDurationScale::minutes(selectedAngleDegrees); }

    bool operator==(const CircularDurationDragState&) const = default;
};

// The band that takes presses on the dial: 28 points wide around the arc of radius
// min(width, height)/2 − 7 (63 to 91 points from the centre in the 168-point dial), with round
// ends that reach a little into the gap.
struct DurationArcHitShape {
    platform::ui::Path path(const platform::ui::Rect& rect) const;
};

} // namespace orvane
