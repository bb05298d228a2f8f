#include "model/world/FocusStats.h"

#include "model/session/SessionDurationLimits.h"
#include "model/world/FocusDurationText.h"
#include "platform/foundation/Json.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

namespace {

// One day's bucket while the history is summed.
struct DailyFocusStatsAccumulator {
    Date day;
    double focusSeconds = 0;
    std::int64_t completedFocusSessions = 0;
    std::int64_t plantedObjects = 0;
};

// A total order on moments, so that a non-finite date from a damaged record cannot break the map:
// NaN after everything.
struct MomentLess {
    bool operator()(double a, double b) const {
        if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
        return a < b;
    }
};

// The start of the day of a moment, asking the calendar only once per day: each day found is kept
// with its end, and later moments inside it reuse it.
class DayStarts {
public:
    explicit DayStarts(const platform::Calendar& calendar) : calendar_(calendar) {}

    Date startOfDay(Date moment) {
        double t = moment.secondsSinceReferenceDate;
        // The history comes ordered by time, so most moments fall in the day of the one before.
        if (last_ != known_.end() && t >= last_->first && t < last_->second) return Date(last_->first);
        auto after = known_.upper_bound(t);
        if (after != known_.begin()) {
            auto day = std::prev(after);
            if (t < day->second) {
                last_ = day;
                return Date(day->first);
            }
        }
        auto interval = calendar_.dayInterval(moment);
        if (interval.contains(moment))
            last_ = known_.insert_or_assign(interval.start.secondsSinceReferenceDate, interval.end.secondsSinceReferenceDate).first;
        return interval.start;
    }

private:
    const platform::Calendar& calendar_;
    std::map<double, double, MomentLess> known_; // day start → day end
    std::map<double, double, MomentLess>::iterator last_ = known_.end(); // the day found last
};

} // namespace

DailyFocusStats DailyFocusStats::fromJSON(const Json& json) {
    ObjectReader r(json, "DailyFocusStats");
    return {r.required<Date>("day"), r.required<double>("focusSeconds"),
            r.required<std::int64_t>("completedFocusSessions"), r.required<std::int64_t>("plantedObjects")};
}

Json DailyFocusStats::toJSON() const {
    return ObjectWriter("DailyFocusStats")
        .set("day", day)
        .set("focusSeconds", focusSeconds)
        .set("completedFocusSessions", completedFocusSessions)
        .set("plantedObjects", plantedObjects)
        .take();
}

FocusStats FocusStats::fromJSON(const Json& json) {
    ObjectReader r(json, "FocusStats");
    return {r.required<double>("totalFocusSeconds"), r.required<std::int64_t>("completedFocusSessions"),
            r.required<std::int64_t>("plantedObjects"), r.required<std::vector<DailyFocusStats>>("dailyHistory")};
}

Json FocusStats::toJSON() const {
    return ObjectWriter("FocusStats")
        .set("totalFocusSeconds", totalFocusSeconds)
        .set("completedFocusSessions", completedFocusSessions)
        .set("plantedObjects", plantedObjects)
        .set("dailyHistory", dailyHistory)
        .take();
}

FocusStats FocusStats::rebuild(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects,
                               const platform::Calendar& calendar) {
    FocusStats stats;
    DayStarts days(calendar);
    std::map<double, DailyFocusStatsAccumulator, MomentLess> buckets;
    DailyFocusStatsAccumulator* last = nullptr; // the bucket of the day asked last
    auto bucket = [&](Date moment) -> DailyFocusStatsAccumulator& {
        Date day = days.startOfDay(moment);
        // Bit for bit, so that the bucket keeps exactly the day the map lookup would give it.
        if (last && std::bit_cast<std::uint64_t>(last->day.secondsSinceReferenceDate) ==
                        std::bit_cast<std::uint64_t>(day.secondsSinceReferenceDate))
            return *last;
        auto& b = buckets[day.secondsSinceReferenceDate];
        b.day = day;
        last = &b;
        return b;
    };

    for (const auto& session : sessions) {
        if (session.kind != SessionKind::focus || session.status != SessionStatus::completed) continue;
        double seconds = countedSessionSeconds(session.actualDurationSeconds);
        ++stats.completedFocusSessions;
        stats.totalFocusSeconds += seconds;
        auto& b = bucket(session.endedAt.value_or(session.startedAt));
        b.focusSeconds += seconds;
        ++b.completedFocusSessions;
    }
    for (const auto& object : objects) ++bucket(object.createdAt).plantedObjects;
    stats.plantedObjects = static_cast<std::int64_t>(objects.size());

    stats.dailyHistory.reserve(buckets.size());
    for (auto it = buckets.rbegin(); it != buckets.rend(); ++it) {
        const auto& b = it->second;
        stats.dailyHistory.push_back({b.day, b.focusSeconds, b.completedFocusSessions, b.plantedObjects});
    }
    return stats;
}

std::string formattedFocusDuration(double seconds) {
    double rounded = std::round(seconds / 60);
    std::int64_t minutes = 0;
    if (rounded >= 9.2e18) minutes = std::numeric_limits<std::int64_t>::max();
    else if (rounded > 0) minutes = static_cast<std::int64_t>(rounded);
    if (minutes <= 59) return std::to_string(minutes) + " min";
    std::int64_t hours = minutes / 60, rest = minutes % 60;
    if (rest == 0) return std::to_string(hours) + " hr";
    return std::to_string(hours) + " hr " + std::to_string(rest) + " min";
}

} // namespace orvane
