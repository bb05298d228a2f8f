/*
 * Presents the reminder store's lists and open reminders as external tasks, and ticks tasks off or
 * reopens them. Requests for data first pass through whenAuthorized, then through nested callbacks
 * that each go one step further or hand completion an error. lists and tasks fetch in bulk and
 * check access again before answering with what they fetched. task and setCompleted go through
 * find, which looks a reference up afresh and refuses it when the reminder no longer fits. Many
 * callbacks hold a plain `this`, so the provider has to be alive when the store calls them.
 */
#include "tasks/RemindersTaskProvider.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "platform/reminders/EdsReminderStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace orvane {

using platform::reminders::Reminder;
using platform::reminders::ReminderAuthorization;
using platform::reminders::ReminderColor;
using platform::reminders::ReminderDue;
using platform::reminders::ReminderList;
using platform::reminders::ReminderResult;
using platform::reminders::ReminderStoreError;

namespace {

// A failure of the store keeps its own message; a refusal decided in this provider carries a code
// instead.
TaskError storeError(const ReminderStoreError& error) { return TaskError::store(error.message); }
TaskError refused(TaskProviderError::Code code) { return TaskError(TaskProviderError(code)); }

// Names the occurrence a repeating reminder stands at, for find to compare with the reference. One
// that doesn't repeat has none, so moving its due date leaves references valid. A repeating one
// without a due date gets a fixed word, which can't equal a key, as keys start with "0:".
std::optional<std::string> occurrenceOf(const Reminder& reminder) {
    if (!reminder.hasRecurrenceRules) return std::nullopt;
    if (!reminder.due) return std::string("undated");
    return RemindersTaskProvider::occurrenceKey(*reminder.due);
}

// Due dates written in a zone of their own are read in that zone, and in the user's zone when it
// names none we know (a calendar would read it as UTC); one calendar per zone serves a whole fetch.
class DueDates {
public:
    explicit DueDates(const platform::Calendar& user) : user_(user) {}

    const platform::Calendar& calendarFor(const ReminderDue& due) {
        if (due.timeZoneID.empty()) return user_;
        auto found = zones_.find(due.timeZoneID);
        if (found == zones_.end()) {
            // An unknown zone is stored as an empty entry, so it is tested once and read in the
            // user's calendar from then on. Map elements stay in place when others are added, so
            // calendars returned earlier remain valid.
            std::optional<platform::Calendar> zone;
            if (platform::Calendar::knowsTimeZone(due.timeZoneID)) zone.emplace(due.timeZoneID);
            found = zones_.emplace(due.timeZoneID, std::move(zone)).first;
        }
        return found->second ? *found->second : user_;
    }

private:
    // Held by reference: the calendar has to outlive this object.
    const platform::Calendar& user_;
    std::map<std::string, std::optional<platform::Calendar>> zones_;
};

ExternalTask taskFor(const Reminder& reminder, const ReminderList& list, DueDates& dueDates) {
    ExternalTask task;
    task.reference.provider = TaskProviderID::reminders;
    task.reference.taskID = reminder.id;
    task.reference.listID = list.id;
    task.reference.listTitle = list.title;
    task.reference.title = reminder.title.value_or("Untitled task");
    task.reference.occurrence = occurrenceOf(reminder);
    task.isCompleted = reminder.isCompleted;
    task.isRecurring = reminder.hasRecurrenceRules;
    task.canComplete = list.allowsContentModifications;
    // The same rule setCompleted enforces, so a caller can tell beforehand that reopening would be
    // refused.
    task.canReopen = list.allowsContentModifications && !reminder.hasRecurrenceRules;
    if (const auto& due = reminder.due) {
        // A date needs year, month and day; missing time parts count as 0. Hour 9 with nothing
        // finer gives 9:00:00 and dueHasTime true. No time parts at all give 0:00:00 and
        // dueHasTime false, which tells such a task from one due at midnight.
        if (due->year && due->month && due->day)
            task.dueDate = dueDates.calendarFor(*due).date(*due->year, *due->month, *due->day, due->hour.value_or(0),
                                                           due->minute.value_or(0), due->second.value_or(0));
        task.dueHasTime = due->hour.has_value();
    }
    task.priority = reminder.priority;
    task.createdAt = reminder.createdAt;
    return task;
}

} // namespace

// A reminder with the list it is in: the list says whether it may be changed and gives the task
// its list title.
struct RemindersTaskProvider::Found {
    Reminder reminder;
    ReminderList list;
};

RemindersTaskProvider::RemindersTaskProvider(std::unique_ptr<platform::reminders::ReminderStore> store)
    : store_(std::move(store)) {
    // The handler is looked up at each signal, so it can be set or replaced after construction;
    // while it is unset, changes are dropped.
    store_->onChange = [this] {
        if (onChange) onChange();
    };
}

std::unique_ptr<RemindersTaskProvider> RemindersTaskProvider::makeDefault(platform::RunLoop& loop) {
    return std::make_unique<RemindersTaskProvider>(std::make_unique<platform::reminders::EdsReminderStore>(loop));
}

// Only full access counts; any other status gives `next` false. The status is asked of the store
// at each call and not kept here.
void RemindersTaskProvider::whenAuthorized(std::function<void(bool)> next) {
    store_->authorizationStatus(
        [next = std::move(next)](ReminderAuthorization status) { next(status == ReminderAuthorization::fullAccess); });
}

// A store error passes on its message, a plain no becomes accessDenied, and a yes completes with
// nullopt, meaning no error.
void RemindersTaskProvider::requestAccess(std::function<void(std::optional<TaskError>)> completion) {
    store_->requestAccess([completion = std::move(completion)](ReminderResult<bool> answer) {
        if (auto* error = std::get_if<ReminderStoreError>(&answer)) return completion(storeError(*error));
        if (!std::get<bool>(answer)) return completion(refused(TaskProviderError::accessDenied));
        completion(std::nullopt);
    });
}

// completion is copied into the callbacks because several places can end the request; each path
// returns right after calling it, so it isn't called twice.
void RemindersTaskProvider::lists(std::function<void(TaskResult<std::vector<ExternalTaskList>>)> completion) {
    whenAuthorized([this, completion](bool authorized) {
        if (!authorized) return completion(refused(TaskProviderError::accessDenied));
        store_->lists([this, completion](ReminderResult<std::vector<ReminderList>> listed) {
            if (auto* error = std::get_if<ReminderStoreError>(&listed)) return completion(storeError(*error));
            auto lists = std::get<std::vector<ReminderList>>(std::move(listed));
            // Counted from one fetch of every open task, never list by list; access is read again
            // afterwards, so a fetch made while it was taken away is dropped.
            auto count = [this, completion, lists](std::vector<Reminder> open) {
                whenAuthorized([completion, lists, open = std::move(open)](bool authorized) {
                    if (!authorized) return completion(refused(TaskProviderError::accessDenied));
                    // With open reminders in A, A and B and lists A, B and C, the counts are 2, 1
                    // and 0: a list without any gets 0, not an absent count.
                    std::map<std::string, std::int64_t> counts;
                    for (const auto& reminder : open) ++counts[reminder.listID];
                    std::vector<ExternalTaskList> result;
                    for (const auto& list : lists) {
                        auto found = counts.find(list.id);
                        result.push_back({list.id, list.title, colorHex(list.color),
                                          found == counts.end() ? 0 : found->second});
                    }
                    // Lists whose titles compare equal stay in the store's order.
                    std::stable_sort(result.begin(), result.end(), [](const ExternalTaskList& a, const ExternalTaskList& b) {
                        return platform::text::localizedStandardCompare(a.title, b.title) < 0;
                    });
                    completion(std::move(result));
                });
            };
            // No lists means no fetch, but the answer still runs through `count` and its second
            // check on access.
            if (lists.empty()) return count({});
            std::set<std::string> ids;
            for (const auto& list : lists) ids.insert(list.id);
            store_->openReminders(std::move(ids), [completion, count](ReminderResult<std::vector<Reminder>> fetched) {
                if (auto* error = std::get_if<ReminderStoreError>(&fetched)) return completion(storeError(*error));
                count(std::get<std::vector<Reminder>>(std::move(fetched)));
            });
        });
    });
}

// Reads the open tasks of those lists in listIDs that the store still has; other ids are passed
// over without an error. Lists are read before reminders because each task takes its list title
// and its rights from them.
void RemindersTaskProvider::tasks(std::set<std::string> listIDs,
                                  std::function<void(TaskResult<std::vector<ExternalTask>>)> completion) {
    whenAuthorized([this, listIDs = std::move(listIDs), completion](bool authorized) {
        if (!authorized) return completion(refused(TaskProviderError::accessDenied));
        store_->lists([this, listIDs, completion](ReminderResult<std::vector<ReminderList>> listed) {
            if (auto* error = std::get_if<ReminderStoreError>(&listed)) return completion(storeError(*error));
            std::map<std::string, ReminderList> wanted;
            for (auto& list : std::get<std::vector<ReminderList>>(listed))
                if (listIDs.contains(list.id)) wanted.emplace(list.id, list);
            // Nothing to read: no fetch, and so nothing to check access against again.
            if (wanted.empty()) return completion(std::vector<ExternalTask>{});
            std::set<std::string> ids;
            for (const auto& [id, list] : wanted) ids.insert(id);
            store_->openReminders(std::move(ids), [this, wanted, completion](ReminderResult<std::vector<Reminder>> fetched) {
                if (auto* error = std::get_if<ReminderStoreError>(&fetched)) return completion(storeError(*error));
                auto open = std::get<std::vector<Reminder>>(std::move(fetched));
                whenAuthorized([wanted, completion, open = std::move(open)](bool authorized) {
                    if (!authorized) return completion(refused(TaskProviderError::accessDenied));
                    // A named variable and not a temporary, as DueDates only refers to it. It is
                    // taken once, so all tasks of one answer share the same user calendar.
                    const platform::Calendar user = platform::Calendar::current();
                    DueDates dueDates(user);
                    std::vector<ExternalTask> result;
                    result.reserve(open.size());
                    for (const auto& reminder : open) {
                        // A reminder from a list outside `wanted` is skipped; the rest keep the
                        // store's order.
                        auto list = wanted.find(reminder.listID);
                        if (list != wanted.end()) result.push_back(taskFor(reminder, list->second, dueDates));
                    }
                    completion(std::move(result));
                });
            });
        });
    });
}

// Turns a reference into the live reminder and its list. The occurrence is compared before the
// lists are read, so an outdated reference ends the search without that second read.
void RemindersTaskProvider::find(const ExternalTaskReference& reference, std::function<void(TaskResult<Found>)> completion) {
    whenAuthorized([this, reference, completion](bool authorized) {
        if (!authorized) return completion(refused(TaskProviderError::accessDenied));
        store_->reminder(reference.taskID, reference.listID,
                         [this, reference, completion](ReminderResult<std::optional<Reminder>> looked) {
            if (auto* error = std::get_if<ReminderStoreError>(&looked)) return completion(storeError(*error));
            auto reminder = std::get<std::optional<Reminder>>(std::move(looked));
            // Gone, or moved to another list.
            if (!reminder || reminder->listID != reference.listID) return completion(refused(TaskProviderError::unavailable));
            // A repeating task that moved on to another occurrence, or started or stopped repeating.
            if (occurrenceOf(*reminder) != reference.occurrence) return completion(refused(TaskProviderError::occurrenceChanged));
            // The reminder moves into the callback, which works with its own from here on; the
            // outer one isn't to be read after this.
            store_->lists([reminder = std::move(*reminder), completion](ReminderResult<std::vector<ReminderList>> listed) {
                if (auto* error = std::get_if<ReminderStoreError>(&listed)) return completion(storeError(*error));
                for (auto& list : std::get<std::vector<ReminderList>>(listed))
                    if (list.id == reminder.listID) return completion(Found{reminder, list});
                // The reminder was there but its list is not among those read: it counts as
                // unavailable, since without the list its rights are unknown.
                completion(refused(TaskProviderError::unavailable));
            });
        });
    });
}

// The reference only serves to look the task up. Title, list title and dates in the answer come
// from the store as it is now and may differ from what the reference holds.
void RemindersTaskProvider::task(ExternalTaskReference reference, std::function<void(TaskResult<ExternalTask>)> completion) {
    find(reference, [completion = std::move(completion)](TaskResult<Found> found) {
        if (!found.ok()) return completion(found.error());
        completion(makeTask(found.value().reminder, found.value().list, platform::Calendar::current()));
    });
}

void RemindersTaskProvider::setCompleted(ExternalTaskReference reference, bool completed,
                                         std::function<void(TaskResult<ExternalTask>)> completion) {
    find(reference, [this, completed, completion](TaskResult<Found> found) {
        if (!found.ok()) return completion(found.error());
        // Both refer into `found`, which lasts only as long as this callback; what is needed after
        // the write is carried by value in `task`.
        const Reminder& reminder = found.value().reminder;
        const ReminderList& list = found.value().list;
        if (!list.allowsContentModifications) return completion(refused(TaskProviderError::readOnly));
        // A repeating task is never reopened from here: its series has already moved on.
        if (!completed && reminder.hasRecurrenceRules) return completion(refused(TaskProviderError::readOnly));
        // The task as it was found: a repeating one keeps the occurrence that was ticked off.
        ExternalTask task = makeTask(reminder, list, platform::Calendar::current());
        task.isCompleted = completed;
        // Already in the wanted state: success without a write. This comes after the refusals, so
        // a list that can't be changed gives readOnly even when nothing would change.
        if (reminder.isCompleted == completed) return completion(std::move(task));
        store_->setCompleted(reminder.id, reminder.listID, completed,
                             [this, task = std::move(task), completion](std::optional<ReminderStoreError> error) {
            if (error) {
                // What the store holds after a failed write is unknown: read it afresh next time.
                store_->reset();
                return completion(storeError(*error));
            }
            completion(task);
        });
    });
}

void RemindersTaskProvider::openApp() { store_->openTaskApplication(); }

// For a single reminder, with a zone cache that lives for this call. `calendar` is the user's and
// gives way to a known zone named in the due date.
ExternalTask RemindersTaskProvider::makeTask(const Reminder& reminder, const ReminderList& list,
                                             const platform::Calendar& calendar) {
    DueDates dueDates(calendar);
    return taskFor(reminder, list, dueDates);
}

// Absent date parts become 0 and absent time parts -1, so no time differs from midnight: month 5
// and day 8 alone give 0:0:5:8:-1:-1, and with hour 0 and minute 0 the key ends in :0:0. Seconds
// and time zone stay out, so a change in them alone is no new occurrence. find compares whole
// keys, so with another format references made earlier to dated repeating tasks would be refused
// as occurrenceChanged.
std::string RemindersTaskProvider::occurrenceKey(const ReminderDue& due) {
    // The era is never written down in a task list: it is always 0.
    return "0:" + std::to_string(due.year.value_or(0)) + ":" + std::to_string(due.month.value_or(0)) + ":" +
           std::to_string(due.day.value_or(0)) + ":" + std::to_string(due.hour.value_or(-1)) + ":" +
           std::to_string(due.minute.value_or(-1));
}

// One unusable channel makes the whole colour absent; nothing is clamped. Red 1, green 0.5 and
// blue 0 become 255, 128 (127.5 rounded up) and 0, so "#FF8000".
std::optional<std::string> RemindersTaskProvider::colorHex(const std::optional<ReminderColor>& color) {
    if (!color) return std::nullopt;
    int channels[3];
    const double components[3] = {color->red, color->green, color->blue};
    for (int i = 0; i < 3; ++i) {
        // NaN needs the isfinite test, as it would slip past both comparisons and has no defined
        // conversion to int.
        if (!std::isfinite(components[i]) || components[i] < 0 || components[i] > 1) return std::nullopt;
        channels[i] = static_cast<int>(std::round(components[i] * 255));
    }
    // Room for exactly "#", six digits and the closing null; the range check above keeps each
    // channel to two hex digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channels[0], channels[1], channels[2]);
    return std::string(text);
}

} // namespace orvane
