#pragma once

// The user's calendar (Gregorian) in a time zone, over ICU. Tests pass a fixed zone and first
// weekday; the program uses `Calendar::current()`.
//
// One Calendar may be used from several threads. Wall times that a zone skips (a spring-forward
// hour, or a midnight) resolve to the first moment after the gap; wall times that occur twice
// resolve to the earlier one. Operations giving a date return a non-finite date unchanged; other
// queries read it as the reference date, and dates beyond ±100,000 years are clamped.

#include "platform/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>

namespace orvane::platform {

struct DateComponents {
    int year = 1;
    int month = 1;       // 1 … 12
    int day = 1;         // 1 … 31
    int hour = 0;        // 0 … 23
    int minute = 0;
    int second = 0;
    int weekday = 1;     // 1 = Sunday … 7 = Saturday
    bool operator==(const DateComponents&) const = default;
};

struct DateInterval {
    Date start;
    Date end;            // exclusive
    double duration() const { return end - start; }
    bool contains(Date d) const { return d >= start && d < end; }
    bool operator==(const DateInterval&) const = default;
};

class Calendar {
public:
    // `timeZoneID` is an Olson name ("Europe/Berlin"); an unknown name falls back to UTC.
    // `firstWeekday` is 1 = Sunday … 7 = Saturday; 0 takes the locale's.
    explicit Calendar(std::string timeZoneID, int firstWeekday = 0, std::string localeID = "");
    // True when `timeZoneID` names a zone (or an alias of one) rather than falling back to UTC.
    static bool knowsTimeZone(const std::string& timeZoneID);
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    // The user's zone (TZ, else /etc/localtime) and locale.
    static Calendar current();
    // Replaces what `current()` returns, for tests; none, or `resetCurrent()`, undoes it. Returns
    // the replacement it replaces.
    static std::optional<Calendar> setCurrentForTesting(std::optional<Calendar> calendar);
    static void resetCurrent();

    const std::string& timeZoneID() const;
    int firstWeekday() const;
    // The locale used for texts that follow the user's locale; empty means the process's.
    const std::string& localeID() const;

    DateComponents components(Date date) const;
    int weekday(Date date) const;
    int hour(Date date) const;
    int minute(Date date) const;

    // The first moment of the day of `date`; a day whose midnight is skipped starts at its first
    // existing moment.
    Date startOfDay(Date date) const;
    bool isSameDay(Date a, Date b) const;
    // Same wall-clock time `days` days later (or earlier), across daylight-saving changes.
    Date addingDays(Date date, int days) const;
    Date addingMonths(Date date, int months) const;
    Date addingYears(Date date, int years) const;
    // Whole calendar days from the day of `from` to the day of `to`.
    int daysBetween(Date from, Date to) const;

    // A date from components in this zone (weekday ignored); no value for impossible components.
    std::optional<Date> date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;

    DateInterval dayInterval(Date date) const;
    DateInterval weekInterval(Date date) const;   // starts on `firstWeekday`
    DateInterval monthInterval(Date date) const;
    DateInterval yearInterval(Date date) const;

    // The next moment strictly after `after` whose weekday, hour and minute match (second 0).
    // Out-of-range arguments are clamped (weekday 1…7, hour 0…23, minute 0…59).
    Date nextDate(Date after, int weekday, int hour, int minute) const;

    // Seconds east of UTC at `date`.
    double utcOffset(Date date) const;

private:
    friend struct CalendarICUAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::platform
