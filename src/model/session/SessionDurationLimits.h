#pragma once

// The bounds a session's length is held to wherever it is counted.

namespace orvane {

// The longest session there is. No setting comes near it; it only stops a damaged record (an
// infinite or absurd length) from making a session that never ends, or a total that overflows.
inline constexpr double maximumSessionSeconds = 24 * 60 * 60;

// What one session adds to a total of focus time: its seconds, none when they are negative or not
// a number, and at most a day. Lengths in that range count unchanged.
inline double countedSessionSeconds(double seconds) {
    if (!(seconds > 0)) return 0;   // NaN too
    return seconds < maximumSessionSeconds ? seconds : maximumSessionSeconds;
}

} // namespace orvane
