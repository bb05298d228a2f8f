/*
 * Answers calendar questions (date fields, day arithmetic, intervals, next occurrences) for one
 * time zone, first weekday and locale, on top of an ICU Gregorian calendar. The typical method
 * locks, sets the ICU calendar to an instant, reads or sets fields and looks at the collected
 * error status at the end. Local times become instants through wallTime, so skipped and repeated
 * times resolve the same way throughout. A process-wide current calendar is kept beside this; it
 * is rebuilt when TZ or the /etc/localtime link changes, and a testing override takes precedence
 * over it.
 */
#include "platform/foundation/Calendar.h"

#include "platform/foundation/IcuCalendarAccess.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <unistd.h>

namespace orvane::platform {

// The zone, weekday and locale fields stay as the constructor set them, so they are read without
// the lock. The ICU calendar is the part that changes, even in const methods of Calendar.
struct Calendar::Impl {
    std::string zoneID;
    int firstWeekday = 1;
    std::string localeID;
    icu::Locale locale;
    // ICU calendars keep state while they compute, so every use holds the lock.
    std::unique_ptr<icu::Calendar> calendar;
    // Mutable because the copy constructor locks a const source.
    mutable std::mutex mutex;

    Impl() = default;
    // The mutex is not copied: the new object gets its own, and its own ICU calendar, so the two
    // never contend afterwards.
    Impl(const Impl& other) : zoneID(other.zoneID), firstWeekday(other.firstWeekday), localeID(other.localeID), locale(other.locale) {
        std::lock_guard lock(other.mutex);
        calendar.reset(other.calendar->clone());
        if (!calendar) throw std::bad_alloc();
    }
};

namespace {

// ±100,000 years around 1970, far inside what ICU computes with.
constexpr double maxMillis = 100000.0 * 365.2425 * 86400000.0;

Date fromMillis(double millis) { return Date::fromUnixSeconds(millis / 1000.0); }

// For an ID it does not know, ICU hands back its "unknown" zone, which behaves like GMT, instead
// of failing. Comparing against that zone turns the case into null, so a misspelt ID is not
// mistaken for a real one.
std::unique_ptr<icu::TimeZone> knownZone(const std::string& id) {
    if (id.empty()) return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    return zone;
}

// The local time on a day given as year, zero-based month and day, which may run past the month's
// end (ICU carries them over).
double wallTime(icu::Calendar& c, int32_t year, int32_t month0, int32_t day, int32_t hour, int32_t minute,
                int32_t second, UErrorCode& status) {
    // Drops whatever the previous use left behind, milliseconds included. Afterwards the calendar
    // stands at the computed time, and nextDate reads the weekday from it.
    c.clear();
    // The extended year runs through zero into negative numbers, so no era has to be set.
    c.set(UCAL_EXTENDED_YEAR, year);
    c.set(UCAL_MONTH, month0);
    c.set(UCAL_DATE, day);
    c.set(UCAL_HOUR_OF_DAY, hour);
    c.set(UCAL_MINUTE, minute);
    c.set(UCAL_SECOND, second);
    return c.getTime(status);
}

double midnight(icu::Calendar& c, int32_t year, int32_t month0, int32_t day, UErrorCode& status) {
    return wallTime(c, year, month0, day, 0, 0, 0, status);
}

// Fields as ICU counts them: January is 0 and Sunday is 1.
struct Day {
    int32_t year, month0, day, weekday;
};

Day dayOf(icu::Calendar& c, double millis, UErrorCode& status) {
    c.setTime(millis, status);
    return {c.get(UCAL_EXTENDED_YEAR, status), c.get(UCAL_MONTH, status), c.get(UCAL_DATE, status),
            c.get(UCAL_DAY_OF_WEEK, status)};
}

// ICU calls do nothing once the status holds a failure, so a run of them can share one status and
// be checked once at the end.
void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

} // namespace

double CalendarICUAccess::millis(Date date) {
    // NaN has to go first: its comparisons are false, so clamp would pass it through. Infinities
    // are caught by the clamp and end up at the limits.
    if (std::isnan(date.secondsSinceReferenceDate)) return Date().unixSeconds() * 1000.0;
    return std::clamp(date.unixSeconds() * 1000.0, -maxMillis, maxMillis);
}

// The caller owns the copy and can compute with it without holding this calendar's lock.
std::unique_ptr<icu::Calendar> CalendarICUAccess::clone(const Calendar& calendar) {
    std::lock_guard lock(calendar.impl_->mutex);
    std::unique_ptr<icu::Calendar> copy(calendar.impl_->calendar->clone());
    if (!copy) throw std::bad_alloc();
    return copy;
}

// ICU compares behaviour such as zone and week rules here, not the instant each calendar is set
// to.
bool CalendarICUAccess::isEquivalent(const Calendar& calendar, const icu::Calendar& other) {
    std::lock_guard lock(calendar.impl_->mutex);
    return calendar.impl_->calendar->isEquivalentTo(other);
}

icu::Locale CalendarICUAccess::locale(const Calendar& calendar) { return calendar.impl_->locale; }

Calendar::Calendar(std::string timeZoneID, int firstWeekday, std::string localeID) : impl_(std::make_unique<Impl>()) {
    std::unique_ptr<icu::TimeZone> zone = knownZone(timeZoneID);
    // An unknown zone becomes UTC, and the stored ID changes with it, so timeZoneID() names the
    // zone really in use.
    if (!zone) {
        timeZoneID = "UTC";
        zone = knownZone(timeZoneID);
    }
    impl_->zoneID = std::move(timeZoneID);
    impl_->localeID = std::move(localeID);
    impl_->locale = impl_->localeID.empty() ? icu::Locale::getDefault() : icu::Locale(impl_->localeID.c_str());
    UErrorCode status = U_ZERO_ERROR;
    // The ICU calendar adopts the zone, hence the release().
    impl_->calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), impl_->locale, status);
    check(status, "calendar");
    // A value outside 1 to 7 keeps the locale's own first weekday. Reading it back below stores
    // the effective day, which weekInterval relies on.
    if (firstWeekday >= 1 && firstWeekday <= 7)
        impl_->calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
    impl_->firstWeekday = impl_->calendar->getFirstDayOfWeek(status);
    check(status, "calendar");
    // If clocks jump from 02:00 to 03:00, 02:30 becomes 03:00; if 02:30 occurs twice, the earlier
    // one is taken. This also settles midnight: where the jump happens at 00:00, the day starts at
    // 01:00.
    impl_->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    impl_->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
}

bool Calendar::knowsTimeZone(const std::string& timeZoneID) { return knownZone(timeZoneID) != nullptr; }

Calendar::Calendar(const Calendar& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Calendar& Calendar::operator=(const Calendar& other) {
    // The copy is complete before the old Impl is released, so an exception leaves this object as
    // it was.
    if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}
// The source is left without an Impl, so it may be assigned to or destroyed but not queried.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

namespace {

// The mutex guards the other three fields. sourceKey records the TZ value and link that the
// detected calendar was built from.
struct CurrentState {
    std::mutex mutex;
    std::optional<Calendar> forTesting;
    std::string sourceKey;
    std::optional<Calendar> detected;
};

CurrentState& currentState() {
    static auto* state = new CurrentState();   // never destroyed: threads may still ask at exit
    return *state;
}

std::string readLink(const char* path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path, buffer, sizeof buffer);
    // readlink cuts long targets silently and adds no terminator. A completely filled buffer
    // therefore counts as cut off, and gives an empty string just like a failed call.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

// "/usr/share/zoneinfo/Europe/Berlin" (or a relative link, or the posix/ and right/ trees) → "Europe/Berlin".
std::string zoneFromPath(const std::string& path) {
    const auto at = path.find("zoneinfo/");
    if (at == std::string::npos) return {};
    std::string id = path.substr(at + 9);
    for (const char* tree : {"posix/", "right/"})
        if (id.rfind(tree, 0) == 0) id.erase(0, std::char_traits<char>::length(tree));
    return id;
}

// Tries the sources in order and accepts an ID only if ICU knows it. A non-empty TZ rules out the
// link and /etc/timezone even when its own value is not a known ID; then ICU's host detection
// decides, and UTC is the last resort.
std::string detectZoneID(const std::string& tz, const std::string& link) {
    if (!tz.empty()) {
        // TZ may hold ":Europe/Berlin" or an absolute path as well as a plain ID.
        std::string id = tz[0] == ':' ? tz.substr(1) : tz;
        if (!id.empty() && id[0] == '/') id = zoneFromPath(id);
        if (knownZone(id)) return id;
    } else {
        if (std::string id = zoneFromPath(link); knownZone(id)) return id;
        std::ifstream file("/etc/timezone");
        std::string id;
        if (file && std::getline(file, id)) {
            // On a blank line the search returns npos, and adding 1 wraps to 0, so the whole line
            // is erased and the empty ID is refused.
            id.erase(id.find_last_not_of(" \t\r") + 1);
            if (knownZone(id)) return id;
        }
    }
    // A POSIX rule in TZ or a copied /etc/localtime: ICU matches it against its own zones.
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host) {
        icu::UnicodeString unicodeID;
        std::string id;
        host->getID(unicodeID).toUTF8String(id);
        if (knownZone(id)) return id;
    }
    return "UTC";
}

} // namespace

Calendar Calendar::current() {
    CurrentState& state = currentState();
    // Reading the sources each time is two cheap calls and notices a zone change while running.
    const char* tzVariable = std::getenv("TZ");
    const std::string tz = tzVariable ? tzVariable : "", link = readLink("/etc/localtime");
    // Neither part can contain a zero byte, so it separates them without ambiguity: "a" + "bc" and
    // "ab" + "c" give different keys.
    std::string key = tz + std::string(1, '\0') + link;
    std::lock_guard lock(state.mutex);
    if (state.forTesting) return *state.forTesting;
    if (!state.detected || key != state.sourceKey) {
        // The key is stored after the calendar is built. If building throws, detected stays empty
        // and the next call tries again.
        state.detected.emplace(detectZoneID(tz, link));
        state.sourceKey = std::move(key);
    }
    return *state.detected;
}

std::optional<Calendar> Calendar::setCurrentForTesting(std::optional<Calendar> calendar) {
    CurrentState& state = currentState();
    std::lock_guard lock(state.mutex);
    // Hands back the previous override so a caller can restore it; passing no value ends the
    // override.
    return std::exchange(state.forTesting, std::move(calendar));
}

void Calendar::resetCurrent() {
    CurrentState& state = currentState();
    std::lock_guard lock(state.mutex);
    state.forTesting.reset();
}

const std::string& Calendar::timeZoneID() const { return impl_->zoneID; }
int Calendar::firstWeekday() const { return impl_->firstWeekday; }
const std::string& Calendar::localeID() const { return impl_->localeID; }

DateComponents Calendar::components(Date date) const {
    std::lock_guard lock(impl_->mutex);
    icu::Calendar& c = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    c.setTime(CalendarICUAccess::millis(date), status);
    DateComponents result;
    result.year = c.get(UCAL_EXTENDED_YEAR, status);
    // ICU counts months from 0, DateComponents from 1. The weekday needs no shift and runs from 1
    // for Sunday to 7.
    result.month = c.get(UCAL_MONTH, status) + 1;
    result.day = c.get(UCAL_DATE, status);
    result.hour = c.get(UCAL_HOUR_OF_DAY, status);
    result.minute = c.get(UCAL_MINUTE, status);
    result.second = c.get(UCAL_SECOND, status);
    result.weekday = c.get(UCAL_DAY_OF_WEEK, status);
    check(status, "calendar components");
    return result;
}

int Calendar::weekday(Date date) const { return components(date).weekday; }
int Calendar::hour(Date date) const { return components(date).hour; }
int Calendar::minute(Date date) const { return components(date).minute; }

// May be later than 00:00 where a clock change skips midnight. A date that is not finite comes
// back unchanged.
Date Calendar::startOfDay(Date date) const { return dayInterval(date).start; }

bool Calendar::isSameDay(Date a, Date b) const { return daysBetween(a, b) == 0; }

int Calendar::daysBetween(Date from, Date to) const {
    std::lock_guard lock(impl_->mutex);
    icu::Calendar& c = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    // Julian day numbers count local calendar days, whatever their length.
    c.setTime(CalendarICUAccess::millis(from), status);
    const int32_t first = c.get(UCAL_JULIAN_DAY, status);
    c.setTime(CalendarICUAccess::millis(to), status);
    const int32_t last = c.get(UCAL_JULIAN_DAY, status);
    check(status, "calendar days");
    // From 23:00 to 01:00 the next morning is 1, though only two hours pass. The result is
    // negative when `to` lies on an earlier day.
    return last - first;
}

namespace {

// Adds in a calendar field, keeping the wall time; the date's fraction of a millisecond is kept too.
Date adding(icu::Calendar& c, Date date, UCalendarDateFields field, int amount) {
    if (!date.isFinite() || amount == 0) return date;
    // ICU works in whole milliseconds, so the shift is measured from this floor and added to the
    // original date. From 1234.5 ms, a 24-hour day later is 86401234 - 1234 = 86400000 ms on, and
    // the half millisecond survives.
    const double base = std::floor(CalendarICUAccess::millis(date));
    UErrorCode status = U_ZERO_ERROR;
    c.setTime(base, status);
    c.add(field, amount, status);
    // ICU's add lands on whichever of a twice-occurring wall time keeps the old offset, which is
    // the later one when stepping back over a fall-back night. Setting the wall time it reached
    // again resolves it the way every other date of ours is: the earlier one.
    const int32_t year = c.get(UCAL_EXTENDED_YEAR, status), month0 = c.get(UCAL_MONTH, status),
                  day = c.get(UCAL_DATE, status), hour = c.get(UCAL_HOUR_OF_DAY, status),
                  minute = c.get(UCAL_MINUTE, status), second = c.get(UCAL_SECOND, status),
                  millisecond = c.get(UCAL_MILLISECOND, status);
    double result = wallTime(c, year, month0, day, hour, minute, second, status);
    // wallTime cleared the milliseconds, so they are put back here.
    result += millisecond;
    // A failure returns the date unmoved instead of throwing as check does.
    if (U_FAILURE(status)) return date;
    return date + (result - base) / 1000.0;
}

} // namespace

Date Calendar::addingDays(Date date, int days) const {
    std::lock_guard lock(impl_->mutex);
    return adding(*impl_->calendar, date, UCAL_DATE, days);
}

// ICU pins the day to the length of the target month: January 31 plus one month is the last day of
// February. Adding the months singly can therefore end on a different day than adding them at
// once.
Date Calendar::addingMonths(Date date, int months) const {
    std::lock_guard lock(impl_->mutex);
    return adding(*impl_->calendar, date, UCAL_MONTH, months);
}

Date Calendar::addingYears(Date date, int years) const {
    std::lock_guard lock(impl_->mutex);
    return adding(*impl_->calendar, date, UCAL_YEAR, years);
}

std::optional<Date> Calendar::date(int year, int month, int day, int hour, int minute, int second) const {
    if (year < -100000 || year > 100000 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    std::lock_guard lock(impl_->mutex);
    icu::Calendar& c = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    // Moves the calendar to the first of the month so that getActualMaximum measures that month.
    // February 29 is refused in 2023, where the maximum is 28, and accepted in 2024. A skipped
    // time of day is not refused but moved to the next valid one.
    midnight(c, year, month - 1, 1, status);
    if (day > c.getActualMaximum(UCAL_DATE, status)) return std::nullopt;
    const double millis = wallTime(c, year, month - 1, day, hour, minute, second, status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromMillis(millis);
}

namespace {

struct LocalDay {
    int32_t year, month0, day;
};

// An interval between two local midnights that `bounds` picks from the day holding `date`.
template <class Bounds>
DateInterval localInterval(std::mutex& mutex, icu::Calendar& c, Date date, Bounds bounds) {
    // The empty interval at the date itself keeps infinities and NaN away from ICU.
    if (!date.isFinite()) return {date, date};
    std::lock_guard lock(mutex);
    UErrorCode status = U_ZERO_ERROR;
    // dayOf returns copies of the fields, so both ends stay valid while midnight resets the
    // calendar.
    const auto [first, next] = bounds(dayOf(c, CalendarICUAccess::millis(date), status));
    DateInterval result{fromMillis(midnight(c, first.year, first.month0, first.day, status)),
                        fromMillis(midnight(c, next.year, next.month0, next.day, status))};
    check(status, "calendar interval");
    return result;
}

} // namespace

DateInterval Calendar::dayInterval(Date date) const {
    return localInterval(impl_->mutex, *impl_->calendar, date, [](const Day& d) {
        // Goes to the next local midnight instead of adding 24 hours, since a day with a clock
        // change can last 23 or 25.
        return std::pair{LocalDay{d.year, d.month0, d.day}, LocalDay{d.year, d.month0, d.day + 1}};
    });
}

DateInterval Calendar::weekInterval(Date date) const {
    return localInterval(impl_->mutex, *impl_->calendar, date, [first = impl_->firstWeekday](const Day& d) {
        // Steps back to the first weekday; the + 7 keeps the remainder from going negative. With
        // weeks from Monday (2) and a Sunday (1) on the 1st, that is (1 - 2 + 7) % 7 = 6 days, so
        // start is -5, which ICU carries into the previous month.
        const int32_t start = d.day - (d.weekday - first + 7) % 7;
        return std::pair{LocalDay{d.year, d.month0, start}, LocalDay{d.year, d.month0, start + 7}};
    });
}

DateInterval Calendar::monthInterval(Date date) const {
    return localInterval(impl_->mutex, *impl_->calendar, date, [](const Day& d) {
        // In December the month index becomes 12, which ICU carries into January of the next year.
        return std::pair{LocalDay{d.year, d.month0, 1}, LocalDay{d.year, d.month0 + 1, 1}};
    });
}

DateInterval Calendar::yearInterval(Date date) const {
    return localInterval(impl_->mutex, *impl_->calendar, date, [](const Day& d) {
        return std::pair{LocalDay{d.year, 0, 1}, LocalDay{d.year + 1, 0, 1}};
    });
}

Date Calendar::nextDate(Date after, int weekday, int hour, int minute) const {
    if (!after.isFinite()) return after;
    // Values out of range are pulled to the nearest limit, not refused as in date(): hour 24
    // becomes 23.
    weekday = std::clamp(weekday, 1, 7);
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    std::lock_guard lock(impl_->mutex);
    icu::Calendar& c = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    const double afterMillis = CalendarICUAccess::millis(after);
    const Day d = dayOf(c, afterMillis, status);
    // Today's slot may already have passed; a zone that drops a whole day may push one more week.
    for (int32_t offset = (weekday - d.weekday + 7) % 7; offset <= 21; offset += 7) {
        const double candidate = wallTime(c, d.year, d.month0, d.day + offset, hour, minute, 0, status);
        if (U_FAILURE(status)) break;
        // The slot must be strictly later than `after`. The weekday is read back because a skipped
        // day makes wallTime land on the following one, and such a candidate is passed over.
        if (candidate > afterMillis && c.get(UCAL_DAY_OF_WEEK, status) == weekday) return fromMillis(candidate);
    }
    check(status, "calendar next date");
    // Reached without an error when no candidate fits: exactly 604800 seconds later, whatever the
    // clocks do in between.
    return after.addingTimeInterval(7 * 86400.0);
}

double Calendar::utcOffset(Date date) const {
    std::lock_guard lock(impl_->mutex);
    icu::Calendar& c = *impl_->calendar;
    UErrorCode status = U_ZERO_ERROR;
    c.setTime(CalendarICUAccess::millis(date), status);
    // ICU gives the standard offset and the daylight part separately, in milliseconds. Berlin in
    // summer is 3600000 + 3600000, so 7200 seconds; zones west of Greenwich are negative.
    const double offset = (c.get(UCAL_ZONE_OFFSET, status) + c.get(UCAL_DST_OFFSET, status)) / 1000.0;
    check(status, "calendar offset");
    return offset;
}

} // namespace orvane::platform
