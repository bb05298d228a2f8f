#pragma once

#include <compare>
#include <string>

namespace orvane::platform {

// A moment in time: seconds since 2001-01-01 00:00:00 UTC. That is also its JSON form, so stored
// records keep reading back to the same moment.
struct Date {
    double secondsSinceReferenceDate = 0;

    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double unixEpochOffset = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double seconds) : secondsSinceReferenceDate(seconds) {}

    static constexpr Date fromUnixSeconds(double unix) { return Date(unix - unixEpochOffset); }
    constexpr double unixSeconds() const { return secondsSinceReferenceDate + unixEpochOffset; }

    // Signed seconds from `other` to this moment.
    constexpr double timeIntervalSince(Date other) const {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }
    constexpr Date addingTimeInterval(double seconds) const {
        return Date(secondsSinceReferenceDate + seconds);
    }

    constexpr Date operator+(double seconds) const { return addingTimeInterval(seconds); }
    constexpr Date operator-(double seconds) const { return addingTimeInterval(-seconds); }
    constexpr double operator-(Date other) const { return timeIntervalSince(other); }
    Date& operator+=(double seconds) { secondsSinceReferenceDate += seconds; return *this; }
    Date& operator-=(double seconds) { secondsSinceReferenceDate -= seconds; return *this; }

    constexpr bool operator==(const Date&) const = default;
    constexpr std::partial_ordering operator<=>(const Date& other) const {
        return secondsSinceReferenceDate <=> other.secondsSinceReferenceDate;
    }

    bool isFinite() const;
    // ISO 8601 in UTC with milliseconds, for logs and test messages.
    std::string iso8601() const;
};

} // namespace orvane::platform

namespace orvane {
using platform::Date;
} // namespace orvane
