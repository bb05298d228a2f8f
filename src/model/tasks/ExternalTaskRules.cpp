#include "model/tasks/ExternalTask.h"
#include "model/tasks/TaskOrdering.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace orvane {

namespace {

// A date that cannot be placed in time orders like no date at all, so the orders stay strict
// weak orderings whatever a task source hands us.
std::optional<Date> placeable(const std::optional<Date>& date) {
    if (date && date->isFinite()) return date;
    return std::nullopt;
}

int compareValues(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

// Urgency needs the start and end of now's day; reading them once serves a whole list.
struct UrgencyClock {
    Date now;
    platform::DateInterval today;

    UrgencyClock(Date n, const platform::Calendar& calendar) : now(n), today(calendar.dayInterval(n)) {}

    TaskUrgency urgency(const ExternalTask& task) const {
        const auto due = placeable(task.dueDate);
        if (!due) return TaskUrgency::later;
        // A whole-day task is due for all of its day, a timed one up to its minute.
        const Date threshold = task.dueHasTime.value_or(false) ? now : today.start;
        if (*due < threshold) return TaskUrgency::overdue;
        if (today.contains(*due)) return TaskUrgency::today;
        return TaskUrgency::later;
    }
};

// A priority of 1 (highest) to 9 counts as itself; none, 0 or less count after 9.
std::int64_t priorityRank(const std::optional<std::int64_t>& priority) {
    return priority && *priority >= 1 ? *priority : 10;
}

// The due-date order up to the title.
struct DueDateKey {
    TaskUrgency urgency;
    std::optional<Date> due;
    std::int64_t rank;

    DueDateKey(const ExternalTask& task, const UrgencyClock& clock)
        : urgency(clock.urgency(task)), due(placeable(task.dueDate)), rank(priorityRank(task.priority)) {}
};

int compare(const DueDateKey& a, const DueDateKey& b) {
    if (a.urgency != b.urgency) return compareValues(a.urgency, b.urgency);
    if (a.due != b.due) {
        if (!a.due) return 1;   // undated after every date
        if (!b.due) return -1;
        return compareValues(*a.due, *b.due);
    }
    return compareValues(a.rank, b.rank);
}

// The list order up to the title.
struct ListKey {
    std::size_t position;
    std::optional<Date> created;
};

int compare(const ListKey& a, const ListKey& b) {
    if (a.position != b.position) return compareValues(a.position, b.position);
    if (a.created != b.created) {
        if (!a.created) return -1;   // no creation date: before every dated task of its list
        if (!b.created) return 1;
        return compareValues(*a.created, *b.created);
    }
    return 0;
}

// Where each list stands in the shown order: its first occurrence; an unlisted list after every
// listed one; all lists alike when there is no order.
class ListPositions {
public:
    explicit ListPositions(const std::vector<std::string>& listOrder) : unlisted_(listOrder.size()) {
        for (std::size_t i = 0; i < listOrder.size(); ++i) positions_.try_emplace(listOrder[i], i);
    }
    std::size_t operator()(const std::string& listID) const {
        if (positions_.empty()) return 0;
        auto found = positions_.find(listID);
        return found == positions_.end() ? unlisted_ : found->second;
    }

private:
    std::unordered_map<std::string, std::size_t> positions_;
    std::size_t unlisted_;
};

bool titlePrecedes(const ExternalTask& a, const ExternalTask& b) {
    return platform::text::localizedStandardCompare(a.reference.title, b.reference.title) < 0;
}

// Sorts by a key computed once per task, with the title (as a collation key) deciding ties.
template <class Key, class MakeKey>
void sortByKeys(std::vector<ExternalTask>& tasks, MakeKey makeKey) {
    struct Entry {
        Key key;
        std::string title;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i)
        entries.push_back({makeKey(tasks[i]), platform::text::localizedStandardSortKey(tasks[i].reference.title), i});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int r = compare(a.key, b.key);
        return r != 0 ? r < 0 : a.title < b.title;
    });
    std::vector<ExternalTask> sorted;
    sorted.reserve(tasks.size());
    for (const auto& entry : entries) sorted.push_back(std::move(tasks[entry.index]));
    tasks = std::move(sorted);
}

} // namespace

TaskUrgency ExternalTask::urgency(Date now, const platform::Calendar& calendar) const {
    return UrgencyClock(now, calendar).urgency(*this);
}

bool ExternalTask::precedesByDueDate(const ExternalTask& a, const ExternalTask& b, Date now,
                                     const platform::Calendar& calendar) {
    const UrgencyClock clock(now, calendar);
    const int r = compare(DueDateKey(a, clock), DueDateKey(b, clock));
    return r != 0 ? r < 0 : titlePrecedes(a, b);
}

bool ExternalTask::precedesByList(const ExternalTask& a, const ExternalTask& b, const std::vector<std::string>& listOrder) {
    const ListPositions position(listOrder);
    const int r = compare(ListKey{position(a.reference.listID), placeable(a.createdAt)},
                          ListKey{position(b.reference.listID), placeable(b.createdAt)});
    return r != 0 ? r < 0 : titlePrecedes(a, b);
}

void sortByDueDate(std::vector<ExternalTask>& tasks, Date now, const platform::Calendar& calendar) {
    const UrgencyClock clock(now, calendar);
    sortByKeys<DueDateKey>(tasks, [&](const ExternalTask& task) { return DueDateKey(task, clock); });
}

void sortByList(std::vector<ExternalTask>& tasks, const std::vector<std::string>& listOrder) {
    const ListPositions position(listOrder);
    sortByKeys<ListKey>(tasks, [&](const ExternalTask& task) {
        return ListKey{position(task.reference.listID), placeable(task.createdAt)};
    });
}

std::string ExternalTask::dueLabel(Date now, const platform::Calendar& calendar) const {
    const auto due = placeable(dueDate);
    if (!due) return "No date";
    const std::string time = dueHasTime.value_or(false)
        ? platform::formatWithStyles(*due, platform::FormatStyle::none, platform::FormatStyle::shortStyle, {}, calendar)
        : std::string();
    auto withTime = [&time](std::string word) { return time.empty() ? word : word + " " + time; };
    if (calendar.isSameDay(*due, now)) return withTime("Today");
    if (calendar.isSameDay(*due, calendar.addingDays(now, 1))) return withTime("Tomorrow");
    if (calendar.isSameDay(*due, calendar.addingDays(now, -1))) return "Yesterday";
    const bool sameYear = calendar.components(*due).year == calendar.components(now).year;
    return platform::formatWithSkeleton(*due, sameYear ? "EEEdMMM" : "yEEEdMMM", calendar);
}

} // namespace orvane
