// The indexes answer from sorted arrays, cached days and folded texts; here a plain reading of the
// rules, one calendar question per session, must give the same figures over random histories in
// zones whose clocks change, one of them skipping midnight.

#include "stats/history/SessionExplorerIndex.h"
#include "stats/metrics/TodayFocus.h"
#include "stats/progress/ProgressSnapshotIndex.h"

#include "StatsFixtures.h"

#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace equivalence_test {

using namespace orvane;
using namespace orvane::statstest;
namespace text = orvane::platform::text;

namespace {

// ---- The rules, read plainly.

Date ref(const FocusSession& s) { return s.endedAt.value_or(s.startedAt); }
// Breaks and unfinished or cancelled focus sessions fail this test; code that needs cancelled ones
// checks kind and status itself.
bool done(const FocusSession& s) { return s.kind == SessionKind::focus && s.status == SessionStatus::completed; }
// NaN, infinite and negative lengths become 0, so one bad record cannot spoil a sum, though the
// session itself is still counted. There is no upper limit of a day here, because the random
// lengths stay below 10000 seconds.
double counted(const FocusSession& s) {
    const double x = s.actualDurationSeconds;
    return std::isfinite(x) && x > 0 ? x : 0;
}
// Both ends belong to the interval, so a session ending exactly at the midnight between two
// periods counts in both. The insights use ranges without their end instead.
bool closedContains(const DateInterval& i, Date d) { return i.start <= d && d <= i.end; }
std::string identity(const std::optional<UUID>& id) { return id ? id->string() : "unassigned"; }
// Halves go away from zero, so 0.5 becomes 1 and -0.5 becomes -1.
std::int64_t rounded(double x) { return static_cast<std::int64_t>(std::round(x)); }
// Sessions at the same instant are ordered by id text, which makes the order complete and lets
// lists be compared entry by entry.
bool newestFirst(const FocusSession& a, const FocusSession& b) {
    if (ref(a) != ref(b)) return ref(a) > ref(b);
    return a.id.string() < b.id.string();
}
// More seconds come first, then names ignoring case, then the exact text, then the identity. The
// last step is needed because two projects may have the same name.
bool projectOrder(double sa, const std::string& na, const std::string& ia, double sb, const std::string& nb,
                  const std::string& ib) {
    if (sa != sb) return sa > sb;
    if (int c = text::localizedCaseInsensitiveCompare(na, nb)) return c < 0;
    if (na != nb) return na < nb;
    return ia < ib;
}

// Works out the expected results by going through the full lists for each question, with nothing
// kept between calls. It holds references, so the lists and the calendar must outlive it, and a
// change to them is seen by the next call.
struct Plain {
    const Calendar& cal;
    const std::vector<FocusSession>& sessions;
    const std::vector<WorldObject>& objects;
    const std::vector<FocusProject>& projects;
    ProjectNameLookup projectName;

    const FocusProject* find(const std::optional<UUID>& id) const {
        if (!id) return nullptr;
        for (const auto& p : projects)
            if (p.id == *id) return &p;
        return nullptr;
    }
    // An id without a project is called Archived Project here. The insights and the search use
    // projectName instead, which has its own word for that case.
    std::string name(const std::optional<UUID>& id) const {
        if (auto p = find(id)) return p->name;
        return id ? "Archived Project" : "Unassigned";
    }
    std::string color(const std::optional<UUID>& id) const {
        if (auto p = find(id)) return p->colorHex;
        return "#8E8E93";
    }

    // Asks the calendar once per session whether it falls on the day, instead of comparing against
    // precomputed bounds, so days of 23 or 25 hours need no special care.
    DashboardDayMetrics day(Date date) const {
        DashboardDayMetrics m;
        m.day = cal.startOfDay(date);
        std::vector<std::optional<UUID>> order;
        std::map<std::string, double> seconds;
        for (const auto& s : sessions) {
            if (!done(s) || !cal.isSameDay(ref(s), m.day)) continue;
            m.focusSeconds += counted(s);
            ++m.completedFocusSessions;
            // The map knows only the identity text, so the ids are kept aside as they first
            // appear. A project whose sessions all count zero seconds still gets a segment.
            if (!seconds.count(identity(s.projectId))) order.push_back(s.projectId);
            seconds[identity(s.projectId)] += counted(s);
        }
        for (const auto& o : objects)
            if (cal.isSameDay(o.createdAt, m.day)) ++m.plantedObjects;
        for (const auto& id : order) m.projectSegments.push_back({id, name(id), color(id), seconds[identity(id)]});
        std::sort(m.projectSegments.begin(), m.projectSegments.end(), [](const auto& a, const auto& b) {
            if (a.focusSeconds != b.focusSeconds) return a.focusSeconds > b.focusSeconds;
            // Ties within a day go by identity alone, without looking at names, unlike the merged
            // segments and the project rows.
            return identity(a.projectID) < identity(b.projectID);
        });
        return m;
    }

    // Builds up to three insights in a fixed order: week comparison, focus window, project share.
    // Each is left out when it has no focused time to speak of, and with no completed focus
    // session the list is empty.
    std::vector<GentleInsight> insights(Date now) const {
        std::vector<FocusSession> kept;
        for (const auto& s : sessions)
            if (done(s)) kept.push_back(s);
        if (kept.empty()) return {};
        std::vector<GentleInsight> list;
        auto secondsIn = [&](Date start, Date end) {
            double sum = 0;
            // The end is left out, so a session ending exactly now does not count yet.
            for (const auto& s : kept)
                if (ref(s) >= start && ref(s) < end) sum += counted(s);
            return sum;
        };
        const Date weekStart = cal.weekInterval(now).start;
        const double current = secondsIn(weekStart, now);
        // Both bounds move back by calendar days rather than by 604800 seconds, so the comparison
        // stops at the same clock time even if the clocks changed in between.
        const double previous = secondsIn(cal.addingDays(weekStart, -7), cal.addingDays(now, -7));
        if (current > 0 || previous > 0) {
            // The difference is rounded before the wording is chosen: 29 seconds either way is a
            // match, while 30 seconds less rounds to -1 and reads as 1 min less.
            const std::int64_t d = rounded((current - previous) / 60);
            GentleInsight g{GentleInsight::Kind::weeklyComparison, "Week so far", "", "calendar.badge.clock", {}, {}};
            if (d >= 1) {
                g.message = "You focused " + std::to_string(d) + " min more than at this point last week.";
                g.highlight = "+" + std::to_string(d) + " min";
            } else if (d < 0) {
                g.message = "You focused " + std::to_string(-d) + " min less than at this point last week.";
                g.highlight = "\u2212" + std::to_string(-d) + " min";
            } else {
                g.message = "Your focused time matches this point last week.";
                g.highlight = "\u00B10 min";
            }
            list.push_back(g);
        }
        const Date today = cal.startOfDay(now);
        // Today and the 29 days before it make 30; the end is the next midnight and is not
        // included.
        const Date start = cal.addingDays(today, -29), end = cal.addingDays(today, 1);
        std::vector<FocusSession> recent;
        for (const auto& s : kept)
            if (ref(s) >= start && ref(s) < end) recent.push_back(s);
        double blocks[4] = {0, 0, 0, 0};
        // A session gets into the 30 days by its end but into a block by its starting hour: 13 / 6
        // is 2, the block from 12:00 to 17:59.
        for (const auto& s : recent) blocks[cal.hour(s.startedAt) / 6] += counted(s);
        int best = -1;
        for (int b = 0; b < 4; ++b)
            if (blocks[b] > 0 && (best < 0 || blocks[b] > blocks[best])) best = b;
        if (best >= 0) {
            char message[32], highlight[32];
            std::snprintf(message, sizeof message, "%02d:00-%02d:59", best * 6, best * 6 + 5);
            std::snprintf(highlight, sizeof highlight, "%02d:00 \u2013 %02d:59", best * 6, best * 6 + 5);
            list.push_back({GentleInsight::Kind::focusWindow, "Natural focus window",
                            std::string("Most of your focused time in the last 30 days happened around ") + message + ".",
                            "sun.max", {}, std::string(highlight)});
        }
        double total = 0;
        std::map<std::string, std::pair<std::optional<UUID>, double>> groups;
        for (const auto& s : recent) {
            total += counted(s);
            auto& g = groups[s.projectId ? s.projectId->string() : ""];
            g.first = s.projectId;
            g.second += counted(s);
        }
        // Sessions may exist and still add up to nothing; then there is no leader and the
        // percentage below would divide by zero.
        if (total > 0) {
            const std::pair<const std::string, std::pair<std::optional<UUID>, double>>* lead = nullptr;
            for (const auto& entry : groups) {
                if (!lead) { lead = &entry; continue; }
                const double a = entry.second.second, b = lead->second.second;
                const int c = text::localizedCaseInsensitiveCompare(projectName(entry.second.first), projectName(lead->second.first));
                // More time leads; on equal time the name decides, ignoring case, and then the
                // smaller key. The pointer into the map stays good because the map is not changed
                // in this loop.
                if (a > b || (a == b && (c < 0 || (c == 0 && entry.first < lead->first)))) lead = &entry;
            }
            const std::string n = projectName(lead->second.first);
            // The share is rounded to a whole percent, so two thirds of the time reads 67%.
            const std::string p = std::to_string(rounded(lead->second.second / total * 100));
            list.push_back({GentleInsight::Kind::projectShare, "Project mix",
                            n + " held " + p + "% of your focused time in the last 30 days.", "folder", lead->second.first,
                            n + " " + p + "%"});
        }
        return list;
    }

    // The snapshot reads these intervals with both ends included. All time has no calendar
    // interval and leaves the switch for bounds wide enough to take in every date of the history.
    DateInterval period(ProgressPeriod p, Date now) const {
        switch (p) {
        case ProgressPeriod::thisWeek: return cal.weekInterval(now);
        case ProgressPeriod::thisMonth: return cal.monthInterval(now);
        case ProgressPeriod::thisYear: return cal.yearInterval(now);
        case ProgressPeriod::last30Days: {
            const Date end = cal.addingDays(cal.startOfDay(now), 1);
            return {cal.addingDays(end, -30), end};
        }
        case ProgressPeriod::allTime: break;
        }
        return {Date(-1e308), Date(1e308)};
    }

    // The figures that do not depend on the period, once per instant.
    ProgressDashboardSnapshot periodFree(Date now) const {
        ProgressDashboardSnapshot snap;
        const Date today = cal.startOfDay(now);
        // Today is k = 0 and comes last, so the 14 days run from oldest to newest. Stepping by
        // calendar days keeps one entry per date across clock changes.
        for (int k = -13; k <= 0; ++k) snap.recentDays.push_back(day(cal.addingDays(today, k)));
        std::vector<DashboardProjectFocusSegment> merged;
        for (const auto& d : snap.recentDays)
            for (const auto& seg : d.projectSegments) {
                // Segments are matched by identity, not by name, so two projects of the same name
                // stay apart.
                auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.id() == seg.id(); });
                if (it == merged.end()) merged.push_back(seg);
                else it->focusSeconds += seg.focusSeconds;
            }
        std::sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) {
            return projectOrder(a.focusSeconds, a.projectName, a.id(), b.focusSeconds, b.projectName, b.id());
        });
        snap.recentProjectSegments = merged;
        std::int64_t m = 0;
        // Each day is rounded to minutes before the largest is taken. If all come to 0, the
        // snapshot keeps its default maximum.
        for (const auto& d : snap.recentDays) m = std::max(m, rounded(d.focusSeconds / 60));
        if (m > 0) {
            const double b = static_cast<double>(m) * 1.15;
            // For a best day of 105 minutes b is 120.75, just past the first limit; the step
            // becomes 60 and the maximum 3 * 60 = 180.
            const double step = b <= 120 ? 30 : b <= 360 ? 60 : 120;
            snap.recentDaysChartMaximumMinutes = static_cast<std::int64_t>(std::max(step, step * std::ceil(b / step)));
        }
        snap.gentleInsights = insights(now);
        return snap;
    }

    // Takes the period-free figures as a copy and adds those of one period, so the caller can use
    // the same base for the next period.
    ProgressDashboardSnapshot snapshot(ProgressPeriod p, Date now, ProgressDashboardSnapshot snap) const {
        const DateInterval interval = period(p, now);
        std::vector<double> lengths;
        std::set<double> days;
        for (const auto& s : sessions) {
            if (s.kind != SessionKind::focus || !closedContains(interval, ref(s))) continue;
            // Cancelled sessions are only counted; their time goes into no sum, and the next line
            // drops them.
            if (s.status == SessionStatus::cancelled) ++snap.periodMetrics.cancelledSessions;
            if (s.status != SessionStatus::completed) continue;
            snap.summary.focusSeconds += counted(s);
            ++snap.summary.completedSessions;
            lengths.push_back(counted(s));
            // Sessions on the same date share one start of day, so the size of the set is the
            // number of days with focus, even when their lengths count zero.
            days.insert(cal.startOfDay(ref(s)).secondsSinceReferenceDate);
        }
        std::sort(lengths.begin(), lengths.end());
        const std::size_t n = lengths.size();
        // An even number of lengths takes the mean of the middle two: 10, 20, 30 and 60 give 25.
        // Lengths that count zero take part as well.
        snap.summary.medianSessionSeconds = n == 0 ? 0 : n % 2 ? lengths[n / 2] : (lengths[n / 2 - 1] + lengths[n / 2]) * 0.5;
        snap.summary.daysWithFocus = static_cast<std::int64_t>(days.size());
        for (const auto& o : objects)
            if (closedContains(interval, o.createdAt)) ++snap.summary.worldElements;
        snap.periodMetrics.focusSeconds = snap.summary.focusSeconds;
        snap.periodMetrics.completedSessions = snap.summary.completedSessions;

        // A project gets a row if it has a completed session or a planted object in the period, so
        // one with objects alone appears with zero seconds. Sessions and objects without a project
        // share one row, since two empty ids compare equal.
        std::vector<std::optional<UUID>> members;
        for (const auto& s : sessions)
            if (done(s) && closedContains(interval, ref(s)) &&
                std::find(members.begin(), members.end(), s.projectId) == members.end())
                members.push_back(s.projectId);
        for (const auto& o : objects)
            if (closedContains(interval, o.createdAt) &&
                std::find(members.begin(), members.end(), o.projectId) == members.end())
                members.push_back(o.projectId);
        for (const auto& id : members) {
            DashboardProjectMetrics row{id, name(id), color(id)};
            for (const auto& s : sessions)
                if (done(s) && closedContains(interval, ref(s)) && s.projectId == id) {
                    row.focusSeconds += counted(s);
                    ++row.completedSessions;
                }
            for (const auto& o : objects)
                if (closedContains(interval, o.createdAt) && o.projectId == id) ++row.plantedObjects;
            snap.projectMetrics.push_back(row);
            snap.maximumProjectFocusSeconds = std::max(snap.maximumProjectFocusSeconds, row.focusSeconds);
        }
        std::sort(snap.projectMetrics.begin(), snap.projectMetrics.end(), [](const auto& a, const auto& b) {
            return projectOrder(a.focusSeconds, a.projectName, a.id(), b.focusSeconds, b.projectName, b.id());
        });
        return snap;
    }

    // Unlike the day figures, this also keeps the time of cancelled focus sessions, in a sum of
    // its own.
    TodayFocusSummary today(Date date) const {
        TodayFocusSummary t;
        for (const auto& s : sessions) {
            if (s.kind != SessionKind::focus || !cal.isSameDay(ref(s), date)) continue;
            if (s.status == SessionStatus::completed) {
                ++t.completedSessions;
                t.focusSeconds += counted(s);
            } else if (s.status == SessionStatus::cancelled) {
                t.cancelledFocusSeconds += counted(s);
            }
        }
        for (const auto& o : objects)
            if (cal.isSameDay(o.createdAt, date)) ++t.plantedObjects;
        return t;
    }

    std::vector<FocusSession> query(const SessionExplorerQuery& q, Date now,
                                    const std::map<UUID, std::string>& tasks) const {
        // Spaces around the search text do not count, and text that is empty after trimming
        // filters nothing.
        const std::string needle = text::trimmed(q.searchText);
        std::optional<DateInterval> interval;
        const Date today = cal.startOfDay(now);
        // The intervals run to the next midnight and are read with both ends included, so a
        // session ending exactly then is listed too. For other periods there is no interval and
        // dates do not matter.
        if (q.period == SessionExplorerPeriod::today) interval = DateInterval{today, cal.addingDays(today, 1)};
        if (q.period == SessionExplorerPeriod::sevenDays) interval = DateInterval{cal.addingDays(today, -6), cal.addingDays(today, 1)};
        if (q.period == SessionExplorerPeriod::thirtyDays) interval = DateInterval{cal.addingDays(today, -29), cal.addingDays(today, 1)};
        std::vector<FocusSession> kept;
        for (const auto& s : sessions) {
            if (s.kind != SessionKind::focus) continue;
            // Running and paused sessions are never listed, whatever the status filter says.
            if (s.status != SessionStatus::completed && s.status != SessionStatus::cancelled) continue;
            if (q.status == SessionExplorerStatusFilter::completed && s.status != SessionStatus::completed) continue;
            if (q.status == SessionExplorerStatusFilter::cancelled && s.status != SessionStatus::cancelled) continue;
            if (q.project.kind == SessionExplorerProjectFilter::Kind::unassigned && s.projectId) continue;
            if (q.project.kind == SessionExplorerProjectFilter::Kind::project && s.projectId != q.project.projectID) continue;
            if (q.world.kind == SessionExplorerWorldFilter::Kind::world && s.worldID != q.world.worldID) continue;
            if (interval && !closedContains(*interval, ref(s))) continue;
            if (!needle.empty()) {
                // One match among the intention, the project name and the task title is enough.
                // The name lookup also answers for sessions without a project, so they can be
                // found by searching for unassigned.
                std::vector<std::string> candidates;
                if (s.focusIntention) candidates.push_back(*s.focusIntention);
                candidates.push_back(projectName(s.projectId));
                if (auto t = tasks.find(s.id); t != tasks.end()) candidates.push_back(t->second);
                if (std::none_of(candidates.begin(), candidates.end(), [&](const std::string& c) {
                        return text::containsIgnoringCaseAndDiacritics(c, needle);
                    }))
                    continue;
            }
            kept.push_back(s);
        }
        // Sorted again here, because the published list gets new sessions at places that do not
        // fit their time.
        std::sort(kept.begin(), kept.end(), newestFirst);
        return kept;
    }
};

// ---- Random histories.

struct RandomHistory {
    std::vector<FocusSession> sessions;
    std::vector<WorldObject> objects;
    std::vector<FocusProject> projects;
    std::map<UUID, std::string> tasks;
    // Holds one id more than there are projects; sessions and objects with the last id stand for
    // an archived project.
    std::vector<UUID> projectIDs;

    // Fills the history from one seeded generator, so adding or moving a draw changes the draws
    // that follow it. The last date must lie after the first, as their difference is used as a
    // divisor. Ids come from UUID::random and do not follow the seed.
    RandomHistory(const Calendar& cal, Date first, Date last, unsigned seed) {
        std::mt19937_64 random(seed);
        auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        auto moment = [&] {
            const double t = first.secondsSinceReferenceDate +
                             static_cast<double>(random() % static_cast<std::uint64_t>(last - first));
            // Every sixth moment lands exactly on a day boundary.
            return pick(6) == 0 ? cal.startOfDay(Date(t)) : Date(t);
        };
        const std::vector<std::string> names{"Alpha", "beta", "Gamma", "delta"};
        for (std::size_t i = 0; i < names.size() + 1; ++i) projectIDs.push_back(UUID::random());
        for (std::size_t i = 0; i < names.size(); ++i) projects.push_back(project(projectIDs[i], names[i], "#0000" + std::to_string(10 + i)));
        auto someProject = [&]() -> std::optional<UUID> {
            // One value past the last index means no project, so that case is about as frequent as
            // any single id.
            const std::size_t k = pick(projectIDs.size() + 1);
            if (k == projectIDs.size()) return std::nullopt;
            return projectIDs[k]; // the last id has no project: archived
        };
        const std::vector<std::string> intentions{"Café notes", "Deep work", "deep  work", "Writing", ""};
        for (int i = 0; i < 420; ++i) {
            // Lengths are multiples of a quarter second, which a double holds exactly. Sums then
            // come out the same in whatever order they are added, and the figures can be compared
            // for exact equality.
            FocusSession s = focusSession(moment(), 0.25 * static_cast<double>(pick(40000)), someProject());
            // The start lies up to about 5000 seconds before the end and is independent of the
            // recorded length, so a session may cross midnight.
            s.startedAt = s.endedAt.value() - 0.25 * static_cast<double>(pick(20000));
            // Of 20 values 14 mean completed, 3 cancelled, 2 running and 1 paused.
            const std::size_t status = pick(20);
            s.status = status < 14 ? SessionStatus::completed
                     : status < 17 ? SessionStatus::cancelled
                     : status < 19 ? SessionStatus::running
                                   : SessionStatus::paused;
            if (pick(6) == 0) s.kind = pick(2) ? SessionKind::shortBreak : SessionKind::longBreak;
            // The end may be dropped only after the start has been worked out from it, since
            // value() throws when there is none.
            if (pick(20) == 0) s.endedAt.reset();
            if (pick(25) == 0) s.actualDurationSeconds = -60;
            if (pick(40) == 0) s.actualDurationSeconds = std::nan("");
            if (pick(40) == 0) s.actualDurationSeconds = std::numeric_limits<double>::infinity();
            if (pick(3) == 0) s.focusIntention = intentions[pick(intentions.size())];
            if (pick(8) == 0) s.worldID = "other";
            if (pick(4) == 0) s.generatedObjectId = UUID::random();
            if (pick(10) == 0) tasks[s.id] = pick(2) ? "Write the report" : "Review";
            // Copying start and end, even a missing end, gives both sessions the same instant, so
            // only the id can order them.
            if (pick(15) == 0 && !sessions.empty()) { // a twin ending at the same instant
                s.endedAt = sessions.back().endedAt;
                s.startedAt = sessions.back().startedAt;
            }
            sessions.push_back(s);
        }
        for (int i = 0; i < 200; ++i) objects.push_back(plantedObject(moment(), someProject()));
        // The store's newest-first order, as the controller publishes it.
        std::sort(sessions.begin(), sessions.end(), newestFirst);
    }
};

struct Zone {
    const char* id;
    int year;
};
// Makes failure messages show the zone and year instead of the raw bytes of the struct.
[[maybe_unused]] void PrintTo(const Zone& zone, std::ostream* out) { *out << zone.id << " " << zone.year; }

class Equivalence : public ::testing::TestWithParam<Zone> {};

std::string nameLookup(const std::vector<FocusProject>& projects, const std::optional<UUID>& id) {
    if (!id) return "Unassigned";
    for (const auto& p : projects)
        if (p.id == *id) return p.name;
    // Differs on purpose from the Archived Project of the plain rules, so an index that uses the
    // wrong source of names fails the comparison.
    return "Unavailable Project";
}

// Instants around the two clock changes, around midnight and around week starts.
std::vector<Date> instants(const Calendar& cal, int year) {
    std::vector<Date> list;
    // Each date is found through noon, which exists in both zones, and then taken back to the
    // start of its day. On a day of 23 hours the offset 86399 already falls on the next date; on
    // one of 25 hours it lies before the last hour.
    for (auto [month, day] : std::vector<std::pair<int, int>>{{3, 9}, {3, 10}, {3, 11}, {3, 31}, {4, 1}, {4, 14},
                                                               {6, 30}, {10, 27}, {10, 28}, {11, 3}, {11, 4}})
        for (double offset : {0.0, 3601.0, 86399.0}) list.push_back(cal.startOfDay(at(cal, year, month, day, 12)) + offset);
    return list;
}

} // namespace

// Keeps the same two indexes for three rounds and changes the data between them, so an answer left
// over from an earlier round shows up as a difference. Each round compares snapshots for all
// periods, the figures of today and ten queries at every instant.
TEST_P(Equivalence, IndexesAgreeWithThePlainRules) {
    const Calendar cal = calendarIn(GetParam().id, 2);
    const int year = GetParam().year;
    RandomHistory history(cal, at(cal, year, 1, 20), at(cal, year, 12, 1), 11);

    platform::Published<std::vector<FocusSession>> sessions(history.sessions);
    platform::Published<WorldState> world(WorldState{history.objects, 0});
    platform::Published<std::vector<FocusProject>> projects(history.projects);
    // Reads the history's own project list when called, so a rename must be copied there as well
    // as published.
    auto lookup = [&](const std::optional<UUID>& id) { return nameLookup(history.projects, id); };
    ProgressSnapshotIndex progress;
    SessionExplorerIndex explorer;
    // The task titles are not in a published value, so this number is what tells the index that
    // they have changed.
    std::uint64_t tasksRevision = 1;
    auto taskTitles = [&](const SessionExplorerTexts::TaskTitleVisitor& visit) {
        for (const auto& [session, title] : history.tasks) visit(session, title);
    };

    std::vector<SessionExplorerQuery> queries(10);
    // The queries cover accents, outer spaces, names for sessions without a project, upper case
    // and filters used together; the first is left at its defaults.
    queries[1].searchText = "cafe";
    queries[2].searchText = " work ";
    queries[3].searchText = "unassigned";
    queries[4].searchText = "REPORT";
    queries[5].period = SessionExplorerPeriod::today;
    queries[6].period = SessionExplorerPeriod::sevenDays;
    queries[6].status = SessionExplorerStatusFilter::cancelled;
    queries[7].period = SessionExplorerPeriod::thirtyDays;
    queries[7].project = SessionExplorerProjectFilter::project(history.projectIDs[1]);
    queries[8].project = SessionExplorerProjectFilter::unassigned();
    queries[8].world = SessionExplorerWorldFilter::world("other");
    queries[9].searchText = "alpha";
    queries[9].status = SessionExplorerStatusFilter::completed;

    for (int round = 0; round < 3; ++round) {
        const Plain plain{cal, sessions.get(), world.get().objects, projects.get(), lookup};
        const SessionExplorerTexts texts{projects.revision(), tasksRevision, lookup, taskTitles};
        for (Date now : instants(cal, year)) {
            // These figures are costly to work out plainly and are the same for each period, so
            // they are made once per instant.
            const ProgressDashboardSnapshot periodFree = plain.periodFree(now);
            for (auto period : allProgressPeriods)
                ASSERT_EQ(progress.makeSnapshot(period, now, cal, sessions, world, projects, lookup),
                          plain.snapshot(period, now, periodFree))
                    << now.iso8601() << " " << toString(period);
            ASSERT_EQ(todayFocusSummary(sessions.get(), world.get().objects, now, cal), plain.today(now)) << now.iso8601();
            for (const auto& query : queries) {
                // The result holds pointers rather than copies; they are used only before the
                // sessions are modified below.
                const auto listed = explorer.filteredSessions(sessions, query, now, cal, texts);
                const auto expected = plain.query(query, now, history.tasks);
                ASSERT_EQ(listed.size(), expected.size()) << now.iso8601() << " " << query.searchText;
                for (std::size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(listed[i]->id, expected[i].id);
                const auto groups = explorer.dayGroups(listed, cal);
                // Runs on across the groups: joined together they must give the list in the same
                // order, and the check after the loops shows that none is left out.
                std::size_t i = 0;
                for (const auto& group : groups)
                    for (const FocusSession* s : group.sessions) {
                        ASSERT_EQ(s->id, expected[i++].id);
                        ASSERT_EQ(group.day, cal.startOfDay(ref(*s))) << s->endedAt.value_or(s->startedAt).iso8601();
                    }
                ASSERT_EQ(i, expected.size());
            }
        }
        // A new session, then a renamed project and a task linked anew: every figure follows.
        sessions.modify([&](std::vector<FocusSession>& list) {
            auto added = focusSession(at(cal, year, 11, 4, 0, 30), 1500, history.projectIDs[0]);
            added.focusIntention = "Café, deep work";
            // The position depends on the round and not on the session's time, so an index cannot
            // count on the list being sorted.
            list.insert(list.begin() + round, added);
        });
        if (round == 1) {
            // Renames Alpha, so in the last round the search for alpha may no longer match through
            // that project's name.
            projects.modify([](std::vector<FocusProject>& list) { list[0].name = "Zeta"; });
            history.projects = projects.get();
            // The title holds both an accent and the word report, so the searches for cafe and
            // REPORT must now find this session if its filters let it through.
            history.tasks[sessions.get()[5].id] = "Café report";
            ++tasksRevision;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, Equivalence,
                         ::testing::Values(Zone{"Europe/Berlin", 2024}, Zone{"America/Havana", 2024}),
                         [](const auto& info) {
                             std::string name = info.param.id;
                             // Test names may not contain a slash, so Europe/Berlin becomes
                             // Europe_Berlin.
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

} // namespace equivalence_test
