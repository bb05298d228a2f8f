#include "stats/history/SessionExplorerIndex.h"

#include "stats/history/SessionExplorerSupport.h"
#include "stats/metrics/CalendarDayCache.h"
#include "stats/metrics/IdSlots.h"
#include "stats/metrics/StatisticsRules.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace orvane {

namespace {

constexpr std::uint32_t noText = std::numeric_limits<std::uint32_t>::max();

// One listable session, in listing order.
struct Entry {
    UUID id;
    double date = 0;
    double day = 0;
    std::uint32_t position = 0; // in the history
    std::uint32_t intention = noText;
    std::uint32_t project = 0;
    std::uint32_t world = 0;
    bool cancelled = false;
};

bool listedBefore(const Entry& a, const Entry& b) { return listsNewestFirst(Date(a.date), a.id, Date(b.date), b.id); }

// Sessions are large and the fields read lie far apart, more than the hardware guesses ahead on
// its own: asking a few sessions early keeps the walk from waiting on memory.
constexpr std::size_t prefetchDistance = 8;
void prefetchSession(const FocusSession& session) {
    __builtin_prefetch(&session.kind);
    __builtin_prefetch(&session.focusIntention);
    __builtin_prefetch(&session.status);
}

bool isListable(const FocusSession& session) {
    return session.kind == SessionKind::focus &&
           (session.status == SessionStatus::completed || session.status == SessionStatus::cancelled);
}

} // namespace

struct SessionExplorerIndex::State {
    const std::vector<FocusSession>* history = nullptr;
    std::optional<std::uint64_t> revision;
    std::optional<CalendarDayCache> days;

    std::vector<Entry> entries;
    std::vector<std::uint32_t> entryOfPosition;
    IdSlots<std::optional<UUID>> projects;
    IdSlots<std::string> worlds;

    // Folded texts, each folded once; kept across changes of the history, since a new session
    // brings one new text and not a new history of them.
    std::unordered_map<std::string, std::uint32_t> textIDs;
    std::vector<std::string> folded;

    // The extra texts, with what they were asked for.
    std::optional<std::uint64_t> projectsRevision;
    std::vector<std::uint32_t> projectTexts; // by project slot
    std::optional<std::pair<std::uint64_t, std::uint64_t>> tasksKey; // history and tasks revisions
    std::vector<std::uint32_t> taskTexts; // by entry
    // The tasks' texts by session, gathered once per revision of the tasks: a new session in the
    // history looks its task up here like every other.
    std::optional<std::uint64_t> titledRevision;
    std::unordered_map<UUID, std::uint32_t> titled;

    std::uint32_t textID(const std::string& text) {
        auto [found, added] = textIDs.try_emplace(text, static_cast<std::uint32_t>(folded.size()));
        if (added) folded.push_back(platform::text::foldedForComparison(text));
        return found->second;
    }

    void rebuild(const std::vector<FocusSession>& sessions, std::uint64_t sessionsRevision,
                 const platform::Calendar& calendar) {
        if (!days || !days->matches(calendar)) days.emplace(calendar);
        // Texts of sessions long gone are dropped once they outnumber the live ones.
        if (folded.size() > 2 * sessions.size() + 1024) {
            textIDs.clear();
            folded.clear();
            titledRevision.reset();
        }
        history = &sessions;
        revision = sessionsRevision;
        projects = {};
        worlds = {};
        projectsRevision.reset();
        tasksKey.reset();

        // One pass over the history, the largest thing read; ordering and days work on the entries.
        entries.clear();
        for (std::size_t i = 0; i < sessions.size(); ++i) {
            if (i + prefetchDistance < sessions.size()) prefetchSession(sessions[i + prefetchDistance]);
            const FocusSession& s = sessions[i];
            if (!isListable(s)) continue;
            entries.push_back({s.id, referenceTime(s).secondsSinceReferenceDate, 0, static_cast<std::uint32_t>(i),
                               s.focusIntention ? textID(*s.focusIntention) : noText, projects.slot(s.projectId),
                               worlds.slot(s.worldID), s.status == SessionStatus::cancelled});
        }
        // The store hands the history out newest first already; only another order is sorted.
        if (!std::is_sorted(entries.begin(), entries.end(), listedBefore))
            std::sort(entries.begin(), entries.end(), listedBefore);

        entryOfPosition.assign(sessions.size(), noText);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            entries[k].day = days->day(Date(entries[k].date)).start.secondsSinceReferenceDate;
            entryOfPosition[entries[k].position] = static_cast<std::uint32_t>(k);
        }
    }

    void prepareTexts(const SessionExplorerTexts& texts) {
        const std::uint64_t projectsKey = texts.projectName ? texts.projectsRevision : 0;
        if (projectsRevision != projectsKey) {
            projectTexts.assign(projects.size(), noText);
            if (texts.projectName)
                for (std::size_t slot = 0; slot < projects.size(); ++slot)
                    projectTexts[slot] = textID(texts.projectName(projects.keys()[slot]));
            projectsRevision = projectsKey;
        }
        const std::pair<std::uint64_t, std::uint64_t> key{*revision, texts.taskTitles ? texts.tasksRevision : 0};
        if (tasksKey != key) {
            taskTexts.assign(entries.size(), noText);
            if (texts.taskTitles) {
                // The tasks are gathered by session and each entry looks its own up: one pass over
                // each, where a search of the tasks for every entry waited on memory at every step.
                if (titledRevision != texts.tasksRevision) {
                    titled.clear();
                    texts.taskTitles([&](const UUID& session, const std::string& title) { titled.emplace(session, textID(title)); });
                    titledRevision = texts.tasksRevision;
                }
                if (!titled.empty())
                    for (std::size_t i = 0; i < entries.size(); ++i)
                        if (auto found = titled.find(entries[i].id); found != titled.end()) taskTexts[i] = found->second;
            }
            tasksKey = key;
        }
    }
};

SessionExplorerIndex::SessionExplorerIndex() : state_(std::make_unique<State>()) {}
SessionExplorerIndex::~SessionExplorerIndex() = default;

std::vector<const FocusSession*> SessionExplorerIndex::filteredSessions(
    const platform::Published<std::vector<FocusSession>>& sessions, const SessionExplorerQuery& query, Date now,
    const platform::Calendar& calendar, const SessionExplorerTexts& texts) {
    State& s = *state_;
    if (!s.days || !s.days->matches(calendar) || s.revision != sessions.revision() || s.history != &sessions.get())
        s.rebuild(sessions.get(), sessions.revision(), calendar);

    // The entries run from the latest date down, so a period is one stretch of them.
    auto first = s.entries.cbegin(), last = s.entries.cend();
    if (auto interval = dateInterval(query.period, now, calendar)) {
        const double start = interval->start.secondsSinceReferenceDate, end = interval->end.secondsSinceReferenceDate;
        first = std::partition_point(first, last, [&](const Entry& e) { return e.date > end; });
        last = std::partition_point(first, last, [&](const Entry& e) { return e.date >= start; });
    }

    std::optional<std::uint32_t> projectSlot, worldSlot;
    if (query.project.kind != SessionExplorerProjectFilter::Kind::all) {
        const std::optional<UUID> wanted =
            query.project.kind == SessionExplorerProjectFilter::Kind::project ? query.project.projectID : std::nullopt;
        const auto& ids = s.projects.keys();
        auto found = std::find(ids.begin(), ids.end(), wanted);
        if (found == ids.end() || (query.project.kind == SessionExplorerProjectFilter::Kind::project && !wanted)) return {};
        projectSlot = static_cast<std::uint32_t>(found - ids.begin());
    }
    if (query.world.kind == SessionExplorerWorldFilter::Kind::world) {
        const auto& ids = s.worlds.keys();
        auto found = std::find(ids.begin(), ids.end(), query.world.worldID);
        if (found == ids.end()) return {};
        worldSlot = static_cast<std::uint32_t>(found - ids.begin());
    }

    const std::string needle = platform::text::foldedForComparison(platform::text::trimmed(query.searchText));
    std::vector<std::int8_t> textMatches; // by text id: unknown (-1), no (0), yes (1)
    if (!needle.empty()) {
        s.prepareTexts(texts);
        textMatches.assign(s.folded.size(), -1);
    }
    auto matches = [&](std::uint32_t text) {
        if (text == noText) return false;
        std::int8_t& known = textMatches[text];
        if (known < 0) known = s.folded[text].find(needle) != std::string::npos ? 1 : 0;
        return known == 1;
    };

    std::vector<const FocusSession*> listed;
    for (auto e = first; e != last; ++e) {
        if (query.status == SessionExplorerStatusFilter::completed && e->cancelled) continue;
        if (query.status == SessionExplorerStatusFilter::cancelled && !e->cancelled) continue;
        if (projectSlot && e->project != *projectSlot) continue;
        if (worldSlot && e->world != *worldSlot) continue;
        if (!needle.empty()) {
            const auto i = static_cast<std::size_t>(e - s.entries.cbegin());
            if (!matches(e->intention) && !matches(s.projectTexts[e->project]) && !matches(s.taskTexts[i])) continue;
        }
        listed.push_back(&(*s.history)[e->position]);
    }
    return listed;
}

std::vector<SessionDayGroup> SessionExplorerIndex::dayGroups(const std::vector<const FocusSession*>& listed,
                                                             const platform::Calendar& calendar) const {
    const State& s = *state_;
    const bool indexed = s.history && s.days && s.days->matches(calendar);
    auto entryOf = [&](const FocusSession* session) -> std::uint32_t {
        if (!indexed || s.history->empty()) return noText;
        const FocusSession* base = s.history->data();
        const std::less<const FocusSession*> less;
        if (less(session, base) || !less(session, base + s.history->size())) return noText;
        return s.entryOfPosition[static_cast<std::size_t>(session - base)];
    };
    auto indexedDay = [&](const FocusSession* session) -> std::optional<double> {
        const std::uint32_t entry = entryOf(session);
        if (entry == noText) return std::nullopt;
        return s.entries[entry].day;
    };
    // The entries are in listing order: sessions of the indexed history in rising entry order are
    // listed in order, which one look-up each tells without comparing sessions.
    bool inEntryOrder = true;
    for (std::size_t i = 0, previous = 0; i < listed.size() && inEntryOrder; ++i) {
        const std::uint32_t entry = entryOf(listed[i]);
        inEntryOrder = entry != noText && (i == 0 || entry > previous);
        previous = entry;
    }
    auto before = [](const FocusSession* a, const FocusSession* b) { return SessionExplorerSupport::listsBefore(*a, *b); };
    if (!inEntryOrder && !std::is_sorted(listed.begin(), listed.end(), before)) return SessionExplorerSupport::dayGroups(listed, calendar);

    std::vector<SessionDayGroup> groups;
    std::optional<CalendarDayCache> otherDays;
    for (const FocusSession* session : listed) {
        Date day;
        if (auto known = indexedDay(session)) {
            day = Date(*known);
        } else {
            if (!otherDays) otherDays.emplace(calendar);
            day = otherDays->day(referenceTime(*session)).start;
        }
        if (groups.empty() || !(groups.back().day == day)) groups.push_back({day, {}});
        groups.back().sessions.push_back(session);
    }
    return groups;
}

} // namespace orvane
