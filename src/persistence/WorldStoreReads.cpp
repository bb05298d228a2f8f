// The loads of WorldStore: one per kind of stored record, and the flags kept in user defaults.

#include "persistence/WorldStore.h"

#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/settings/AppPreferences.h"
#include "model/settings/PomodoroSettings.h"
#include "model/settings/WallpaperSettings.h"
#include "model/tasks/TaskIntegrationState.h"
#include "model/world/WorldObject.h"
#include "persistence/schema/CurrentSchema.h"
#include "persistence/store/RowReader.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace orvane {

namespace {

// A total order on moments: a moment that is not a number counts as later than every other.
int compareMoments(Date a, Date b) {
    double x = a.secondsSinceReferenceDate, y = b.secondsSinceReferenceDate;
    bool xNaN = std::isnan(x), yNaN = std::isnan(y);
    if (xNaN || yNaN) return static_cast<int>(xNaN) - static_cast<int>(yNaN);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Puts `items` in the order of their keys (one per item, same positions) under `less`; items
// whose keys are equivalent keep the order the store returned them in. Only small keys are sorted,
// and the records are then moved into place within their own list: a large history is ordered
// without a second copy of it.
template <class T, class Key, class Less> void orderByKeys(std::vector<T>& items, const std::vector<Key>& keys, Less less) {
    // The store hands rows back in the order they were last written, which for a history is
    // nearly always the order of their moments: already in order, or exactly the reverse of it
    // with no two keys equivalent (then reversing is what the stable sort would do).
    auto before = [&](std::size_t a, std::size_t b) { return less(keys[a], keys[b]); };
    bool ascending = true, strictlyDescending = true;
    for (std::size_t i = 1; i < keys.size() && (ascending || strictlyDescending); ++i) {
        ascending = ascending && !before(i, i - 1);
        strictlyDescending = strictlyDescending && before(i, i - 1);
    }
    if (ascending) return;
    if (strictlyDescending) {
        std::reverse(items.begin(), items.end());
        return;
    }
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return less(keys[a], keys[b]); });
    // Position i takes the item at order[i]: follow each cycle of the permutation once.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        T held = std::move(items[start]);
        std::size_t at = start;
        while (order[at] != start) {
            std::size_t from = order[at];
            items[at] = std::move(items[from]);
            order[at] = static_cast<std::uint32_t>(at);
            at = from;
        }
        items[at] = std::move(held);
        order[at] = static_cast<std::uint32_t>(at);
    }
}

struct MomentAndID {
    Date moment;
    UUID id;
};

// Where a default project stands among the defaults; every other project after them.
std::size_t defaultProjectRank(const UUID& id) {
    const auto& defaults = FocusProject::defaultProjects();
    for (std::size_t i = 0; i < defaults.size(); ++i)
        if (defaults[i].id == id) return i;
    return defaults.size();
}

// The single-row entities use their first row; the writes keep one, so more than one means a
// damaged store, where the oldest row counts.
template <class E> std::optional<E> firstOf(std::vector<E> rows) {
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

MomentAndID sessionKey(const FocusSession& s) { return {s.endedAt.value_or(s.startedAt), s.id}; }
MomentAndID objectKey(const WorldObject& o) { return {o.createdAt, o.id}; }

// Newest first: by end (start when unfinished) descending, then id ascending.
bool newerSession(const MomentAndID& a, const MomentAndID& b) {
    if (int c = compareMoments(a.moment, b.moment)) return c > 0;
    return a.id < b.id;
}
// Oldest first: by creation ascending, then id ascending.
bool olderObject(const MomentAndID& a, const MomentAndID& b) {
    if (int c = compareMoments(a.moment, b.moment)) return c < 0;
    return a.id < b.id;
}

void orderNewestFirst(std::vector<FocusSession>& sessions) {
    std::vector<MomentAndID> keys;
    keys.reserve(sessions.size());
    for (const auto& s : sessions) keys.push_back(sessionKey(s));
    orderByKeys(sessions, keys, newerSession);
}

// The records of rows fetched id by id, lowest row first.
template <class T> std::vector<T> inRowOrder(std::vector<std::pair<std::int64_t, T>> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> records;
    records.reserve(rows.size());
    for (auto& row : rows) records.push_back(std::move(row.second));
    return records;
}

// Replaces the entries of `items` with the given ids by `fresh` (their rows as stored now, lowest
// row first), each where a full load would put it. Keys tie only between rows of one id, and those
// keep their row order, so the result is the full load's to the element. Returns whether the list
// differs from before.
template <class T, class Key, class Less>
bool replaceByID(std::vector<T>& items, const std::vector<UUID>& ids, std::vector<T> fresh, Key key, Less less) {
    auto named = [&](const T& item) { return std::find(ids.begin(), ids.end(), item.id) != ids.end(); };
    // Only the few entries that go are kept, to compare: the rest of the list is never copied.
    std::vector<std::pair<std::size_t, T>> gone;
    const std::size_t count = items.size();
    for (std::size_t i = 0; i < count; ++i)
        if (named(items[i])) gone.emplace_back(i, items[i]);
    if (!gone.empty()) std::erase_if(items, named);
    // A load sizes its list exactly; growing it by one would move every entry to new memory.
    // Room for an eighth more makes that happen once in thousands of refreshes.
    if (items.capacity() < items.size() + fresh.size()) items.reserve(items.size() + fresh.size() + items.size() / 8);
    for (auto& item : fresh) {
        auto at = std::upper_bound(items.begin(), items.end(), item,
                                   [&](const T& a, const T& b) { return less(key(a), key(b)); });
        items.insert(at, std::move(item));
    }
    // Same length, and every place an old entry left holds an entry equal to it (so one of the
    // fresh rows): the kept entries fill the other places in their order, as before.
    if (items.size() != count) return true;
    return std::any_of(gone.begin(), gone.end(), [&](const auto& g) { return !(items[g.first] == g.second); });
}

// The rows of `ids` read afresh into `items` (see `WorldStore::refreshSessions`).
template <class E, class T, class Convert, class Key, class Less>
bool refreshByID(WorldStore& store, std::vector<T>& items, const std::vector<UUID>& ids, Convert convert, Key key, Less less) {
    std::vector<std::pair<std::int64_t, T>> rows;
    try {
        for (auto id = ids.begin(); id != ids.end(); ++id) {
            if (std::find(ids.begin(), id, *id) != id) continue; // an id named twice is read once
            store.forEachRow<E>("id", *id, [&](E&& row) { rows.emplace_back(*row.rowID, convert(row)); });
        }
    } catch (...) {
        bool had = !items.empty();
        items.clear();
        return had;
    }
    return replaceByID(items, ids, inRowOrder(std::move(rows)), key, less);
}

} // namespace

std::vector<FocusSession> WorldStore::loadSessions() {
    std::vector<FocusSession> sessions;
    try {
        reserveRows<PersistentFocusSession>(sessions);
        forEachRow<PersistentFocusSession>([&](PersistentFocusSession&& row) { sessions.push_back(row.focusSession()); });
    } catch (...) {
        return {};
    }
    orderNewestFirst(sessions);
    return sessions;
}

std::vector<FocusSession> WorldStore::loadCompletedFocusSummaries() {
    // Any status text but this one reads as another status, so matching it exactly finds the same
    // sessions as reading every row. Breaks are left out after reading.
    std::vector<FocusSession> sessions;
    try {
        // Room for every session: only what is filled is ever touched, and the list never moves.
        reserveRows<PersistentFocusSession>(sessions);
        forEachRow<PersistentFocusSessionSummary>(
            "statusRawValue", std::string("completed"), [&](PersistentFocusSessionSummary&& row) {
                if (PersistentFocusSession::kind(row.kindRawValue) == SessionKind::focus)
                    sessions.push_back(row.focusSession());
            });
    } catch (...) {
        return {};
    }
    orderNewestFirst(sessions);
    return sessions;
}

std::vector<WorldObject> WorldStore::loadWorldObjects() {
    std::vector<WorldObject> objects;
    std::vector<MomentAndID> keys;
    try {
        reserveRows<PersistentWorldObject>(objects, keys);
        forEachRow<PersistentWorldObject>([&](PersistentWorldObject&& row) {
            objects.push_back(row.worldObject());
            keys.push_back({objects.back().createdAt, objects.back().id});
        });
    } catch (...) {
        return {};
    }
    orderByKeys(objects, keys, olderObject);
    return objects;
}

bool WorldStore::refreshSessions(std::vector<FocusSession>& sessions, const std::vector<UUID>& ids) {
    return refreshByID<PersistentFocusSession>(
        *this, sessions, ids, [](const PersistentFocusSession& row) { return row.focusSession(); }, sessionKey, newerSession);
}

bool WorldStore::refreshWorldObjects(std::vector<WorldObject>& objects, const std::vector<UUID>& ids) {
    return refreshByID<PersistentWorldObject>(
        *this, objects, ids, [](const PersistentWorldObject& row) { return row.worldObject(); }, objectKey, olderObject);
}

PomodoroSettings WorldStore::loadPomodoroSettings() {
    try {
        if (auto row = firstOf(fetchRows<PersistentPomodoroSettings>())) return row->pomodoroSettings().sanitized();
    } catch (...) {
    }
    return PomodoroSettings{};
}

WallpaperSettings WorldStore::loadWallpaperSettings() {
    WallpaperSettings settings;
    try {
        if (auto row = firstOf(fetchRows<PersistentWallpaperSettings>())) settings = row->wallpaperSettings();
    } catch (...) {
    }
    settings.halloweenDecorationsEnabled = flag(halloweenDecorationsKey, inMemoryHalloweenDecorationsEnabled_);
    settings.isWallpaperHidden = flag(wallpaperHiddenKey, inMemoryWallpaperHidden_);
    return settings;
}

std::vector<FocusProject> WorldStore::loadProjects(bool includeArchived) {
    std::vector<FocusProject> projects;
    try {
        for (const auto& row : fetchRows<PersistentFocusProject>()) {
            FocusProject project = row.focusProject();
            if (includeArchived || !project.archivedAt) projects.push_back(std::move(project));
        }
    } catch (...) {
        return {};
    }
    std::stable_sort(projects.begin(), projects.end(), [](const FocusProject& a, const FocusProject& b) {
        std::size_t rankA = defaultProjectRank(a.id), rankB = defaultProjectRank(b.id);
        if (rankA != rankB) return rankA < rankB;
        if (int c = compareMoments(a.createdAt, b.createdAt)) return c < 0;
        if (int c = platform::text::localizedCaseInsensitiveCompare(a.name, b.name)) return c < 0;
        return a.id < b.id;
    });
    return projects;
}

AppPreferences WorldStore::loadAppPreferences() {
    try {
        if (auto row = firstOf(fetchRows<PersistentAppPreferences>())) return row->appPreferences();
    } catch (...) {
    }
    return AppPreferences{};
}

bool WorldStore::loadOnboardingState() {
    try {
        if (auto row = firstOf(fetchRows<PersistentOnboardingState>())) return row->hasCompletedOnboarding;
    } catch (...) {
    }
    return false;
}

std::vector<TimerPreset> WorldStore::loadTimerPresets() {
    std::vector<TimerPreset> presets;
    try {
        for (const auto& row : fetchRows<PersistentTimerPreset>()) presets.push_back(row.timerPreset().normalized());
    } catch (...) {
        return {};
    }
    std::stable_sort(presets.begin(), presets.end(), TimerPreset::listsBefore);
    return presets;
}

std::optional<ActiveTimerPresetRun> WorldStore::loadActiveTimerPresetRun() {
    std::vector<ActiveTimerPresetRun> runs;
    bool dropped = false;
    try {
        for (const auto& row : fetchRows<PersistentActiveTimerPresetRun>()) {
            try {
                runs.push_back(row.activeTimerPresetRun());
            } catch (const std::exception&) {
                dropped = true;
            }
        }
    } catch (...) {
        return std::nullopt;
    }
    // A run the program cannot read may still be running: writing over it would lose it.
    if (dropped) {
        handleReadFailure();
        return std::nullopt;
    }
    if (runs.empty()) return std::nullopt;
    std::stable_sort(runs.begin(), runs.end(), [](const ActiveTimerPresetRun& a, const ActiveTimerPresetRun& b) {
        return compareMoments(a.startedAt, b.startedAt) > 0;
    });
    return std::move(runs.front());
}

std::optional<FocusSession> WorldStore::loadActiveSession(const std::optional<UUID>& preferredSessionID,
                                                          bool matchPreferredOnly, Date now) {
    return staging([&]() -> std::optional<FocusSession> {
        // Any status text other than these two reads as cancelled, so matching them exactly finds
        // the same sessions as reading every row.
        std::vector<PersistentFocusSession> rows;
        for (const char* status : {"running", "paused"})
            for (auto& row : fetchRows<PersistentFocusSession>("statusRawValue", std::string(status)))
                rows.push_back(std::move(row));
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return *a.rowID < *b.rowID; });
        struct Open {
            FocusSession session;
            std::size_t row;
        };
        std::vector<Open> open;
        open.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) open.push_back({rows[i].focusSession(), i});
        std::stable_sort(open.begin(), open.end(), [](const Open& a, const Open& b) {
            if (int c = compareMoments(a.session.startedAt, b.session.startedAt)) return c > 0;
            return b.session.id < a.session.id;
        });

        // A row whose id is not a UUID reads as an id that stands for the row, and the nil id
        // names no session the program made either: such a row is never restored, and always
        // closed.
        auto madeByTheProgram = [](const UUID& id) { return !id.isNil() && !RowReader::standsForARow(id); };
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < open.size() && !chosen; ++i) {
            const UUID& id = open[i].session.id;
            if (!madeByTheProgram(id)) continue;
            if (!matchPreferredOnly || (preferredSessionID && id == *preferredSessionID)) chosen = i;
        }

        bool cancelled = false;
        for (std::size_t i = 0; i < open.size(); ++i) {
            // A second row of the chosen session is not another session: cancelling it would
            // replace the chosen one too. The next save of that session merges the two.
            if (chosen && (i == *chosen || open[i].session.id == open[*chosen].session.id)) continue;
            FocusSession stray = open[i].session;
            // A start ahead of now (the clock was set back) ends at its start; so does every
            // session when `now` is not a number.
            Date end = now > stray.startedAt ? now : stray.startedAt;
            if (stray.runs()) {
                double elapsed = stray.elapsedSeconds(end);
                stray.actualDurationSeconds = elapsed > 0 ? elapsed : 0;
            }
            stray.endedAt = end;
            stray.lastStartedAt = std::nullopt;
            stray.status = SessionStatus::cancelled;
            if (!madeByTheProgram(stray.id)) {
                // This row itself is closed, keeping what it holds in place of an id; matching
                // the nil id would find other rows, or none.
                PersistentFocusSession closed(stray);
                closed.rowID = rows[open[i].row].rowID;
                stageUpdate(closed);
            } else {
                upsertSession(stray);
            }
            cancelled = true;
        }
        if (cancelled) save();
        if (!chosen) return std::nullopt;
        return open[*chosen].session;
    });
}

TaskIntegrationState WorldStore::loadTaskIntegrationState() {
    std::optional<PersistentTaskIntegration> row;
    try {
        row = firstOf(fetchRows<PersistentTaskIntegration>());
    } catch (...) {
        return TaskIntegrationState{};
    }
    if (!row) return TaskIntegrationState{};
    TaskIntegrationState state;
    try {
        state = row->state();
    } catch (const std::exception&) {
        return TaskIntegrationState{};
    }
    if (compareMoments(row->retentionExpiresAt, clock_.now()) < 0) {
        state.cache.clear();
        state.selectedTask = std::nullopt;
        state.pending = std::nullopt;
        state.refreshedAt = std::nullopt;
        try {
            saveTaskIntegrationState(state);
        } catch (...) {
            // The stale data stay in the file until the next save; the state handed on is clean.
        }
    }
    return state;
}

std::map<UUID, ExternalTaskReference> WorldStore::loadSessionTasks() {
    std::map<UUID, ExternalTaskReference> links;
    try {
        forEachRow<PersistentSessionTask>([&](PersistentSessionTask&& row) {
            try {
                links.insert_or_assign(row.sessionID, row.task());
            } catch (const std::exception&) {
                // An unreadable link is left out; the session itself is unaffected.
            }
        });
    } catch (...) {
        return {};
    }
    return links;
}

bool WorldStore::flag(const char* key, bool inMemory) const {
    if (!setupDefaults_) return inMemory;
    return setupDefaults_->boolValue(key).value_or(false);
}

bool WorldStore::isDisplaySetupCompleted() const {
    return flag(displaySetupKey_.c_str(), inMemoryDisplaySetupCompleted_);
}

} // namespace orvane
