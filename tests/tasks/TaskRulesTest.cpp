/*
 * Checks how tasks are judged urgent, put in order and labelled, and the wording of provider
 * errors. Time-dependent rules receive one fixed moment and one fixed calendar, so results do not
 * depend on the machine's clock, zone or locale. The pairwise comparisons are first tested on
 * small examples; sortByDueDate and sortByList are then held to the order that a stable sort with
 * those comparisons produces.
 */
#include "TaskFixtures.h"

#include "model/tasks/ExternalTask.h"
#include "model/tasks/TaskOrdering.h"
#include "platform/foundation/Calendar.h"
#include "tasks/TaskProviderError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvane {
namespace {

using platform::Calendar;
using testing::openTask;

// A fixed zone and locale; now is Wednesday 12 March 2025, 14:00 there.
const Calendar calendar("Europe/Berlin", 0, "en_US");
// The calendar returns an optional that is dereferenced unchecked, so pass only days that exist.
// The year comes last because nearly all dates here lie in 2025.
Date at(int month, int day, int hour = 0, int minute = 0, int year = 2025) {
    return *calendar.date(year, month, day, hour, minute);
}
// Objects in one file are initialised from top to bottom and at() reads calendar, so calendar has
// to stay defined above this line.
const Date now = at(3, 12, 14);

// The title doubles as the task id. hasTime has three states: true for a time of day, false for a
// whole day, and empty when it is not known.
ExternalTask due(std::optional<Date> date, std::optional<bool> hasTime, const std::string& title = "Task",
                 std::optional<std::int64_t> priority = std::nullopt) {
    ExternalTask task = openTask("inbox", title, title);
    task.dueDate = date;
    task.dueHasTime = hasTime;
    task.priority = priority;
    return task;
}

TEST(TaskUrgencyRule, TimedTasksFallDueAtTheirMinuteWholeDaysAtMidnight) {
    struct Case {
        const char* what;
        ExternalTask task;
        TaskUrgency urgency;
    };
    // With now at 14:00, a task timed 13:30 is overdue and one at 14:30 is not. A whole day is
    // stored as 00:00, which has also passed, yet it counts as today until the day ends. Without a
    // flag, 09:00 today is still today, so an empty flag is treated like a whole day and not like
    // a time.
    const Case cases[] = {
        {"timed 13:30 today", due(at(3, 12, 13, 30), true), TaskUrgency::overdue},
        {"timed 14:30 today", due(at(3, 12, 14, 30), true), TaskUrgency::today},
        {"whole day today", due(at(3, 12), false), TaskUrgency::today},
        {"whole day yesterday", due(at(3, 11), false), TaskUrgency::overdue},
        {"timed just after midnight", due(at(3, 13, 0, 10), true), TaskUrgency::later},
        {"no due date", due(std::nullopt, std::nullopt), TaskUrgency::later},
        {"no time flag, 09:00 today", due(at(3, 12, 9), std::nullopt), TaskUrgency::today},
        {"timed one minute ago", due(at(3, 12, 13, 59), true), TaskUrgency::overdue},
    };
    for (const auto& c : cases) EXPECT_EQ(c.task.urgency(now, calendar), c.urgency) << c.what;
}

TEST(TaskDueDateOrder, UrgencyThenDateThenPriorityThenTitle) {
    struct Case {
        const char* what;
        ExternalTask first;
        ExternalTask second;
    };
    // In the first five rows a later key points the other way, such as priority 9 against 1 or
    // title z against a, so a row fails if the keys are applied in the wrong order. Lower priority
    // numbers come first, except that 0 means none and sorts after 9.
    const Case cases[] = {
        {"overdue before today whatever the priority", due(at(3, 11), false, "a", 9), due(at(3, 12), false, "b", 1)},
        {"dated before undated among later", due(at(3, 20), false, "z"), due(std::nullopt, std::nullopt, "a")},
        {"earlier date first", due(at(3, 12, 15), true, "z"), due(at(3, 12, 16), true, "a")},
        {"priority 9 before none at one instant", due(at(3, 20), false, "z", 9), due(at(3, 20), false, "a", 0)},
        {"priority 1 before 5", due(std::nullopt, std::nullopt, "z", 1), due(std::nullopt, std::nullopt, "a", 5)},
        {"numbers in titles by value", due(std::nullopt, std::nullopt, "Chapter 9"), due(std::nullopt, std::nullopt, "Chapter 10")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ExternalTask::precedesByDueDate(c.first, c.second, now, calendar)) << c.what;
        EXPECT_FALSE(ExternalTask::precedesByDueDate(c.second, c.first, now, calendar)) << c.what;
    }
    // A task must not precede itself; the standard sorts require this of a comparison, and
    // returning true for equal tasks would break them.
    auto same = due(at(3, 20), false, "Same", 2);
    EXPECT_FALSE(ExternalTask::precedesByDueDate(same, same, now, calendar));
}

ExternalTask inList(const std::string& listID, const std::string& title, std::optional<Date> created = std::nullopt) {
    ExternalTask task = openTask(listID, title, title);
    task.createdAt = created;
    return task;
}

std::vector<std::string> titles(const std::vector<ExternalTask>& tasks) {
    std::vector<std::string> result;
    for (const auto& task : tasks) result.push_back(task.reference.title);
    return result;
}

TEST(TaskListOrder, ListsInShownOrderThenCreationThenTitle) {
    // Due dates and priorities play no part.
    auto aOverdue = inList("A", "a overdue", at(3, 1));
    // An early due date and top priority would pull this task to the front if list order looked at
    // them.
    aOverdue.dueDate = at(1, 1);
    aOverdue.priority = 1;
    const std::vector<ExternalTask> tasks = {
        inList("C", "c"), aOverdue, inList("B", "b late", at(3, 10)), inList("B", "b undated"),
        inList("A", "a 10", at(3, 2)), inList("A", "a 9", at(3, 2)),
    };
    auto sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ExternalTask& a, const ExternalTask& b) {
        // C is not among the shown lists, so its task goes last. Within B the task without a
        // creation date comes before the dated one. Within A, 1 March precedes 2 March, and the
        // two tasks of 2 March are settled by title, 9 before 10.
        return ExternalTask::precedesByList(a, b, {"B", "A"});
    });
    EXPECT_EQ(titles(sorted), (std::vector<std::string>{"b undated", "b late", "a overdue", "a 9", "a 10", "c"}));

    // Without a list order only creation and titles decide.
    sorted = tasks;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ExternalTask& a, const ExternalTask& b) {
        return ExternalTask::precedesByList(a, b, {});
    });
    // All lists now rank alike: the two tasks without a creation date lead in title order,
    // followed by 1 March, 2 March and 10 March.
    EXPECT_EQ(titles(sorted), (std::vector<std::string>{"b undated", "c", "a overdue", "a 9", "a 10", "b late"}));
}

TEST(TaskOrdering, SortingAListAgreesWithThePairwiseOrders) {
    std::vector<ExternalTask> tasks;
    // Some names differ only in case or accent, which makes ties and near ties in the title
    // comparison likely.
    const char* names[] = {"Item 10", "item 9", "Report", "report", "Zebra", "apple", "Éclair", "eclair"};
    // Eight names with four dates give 32 tasks. The counter also picks flag, priority, list and
    // creation date through different remainders, so the combinations vary but are the same on
    // each run.
    int n = 0;
    for (const char* name : names)
        for (auto date : {std::optional<Date>(), std::optional<Date>(at(3, 11)), std::optional<Date>(at(3, 12, 13)),
                          std::optional<Date>(at(3, 20))}) {
            auto task = due(date, n % 3 == 0 ? std::optional<bool>() : std::optional<bool>(n % 2 == 0), name,
                            n % 4 == 0 ? std::optional<std::int64_t>() : std::optional<std::int64_t>(n % 11));
            task.reference.listID = n % 3 == 0 ? "B" : (n % 3 == 1 ? "A" : "C");
            task.reference.taskID = std::to_string(n++);
            // The counter was already raised on the line above, so the first task, with id 0, is
            // created on 2 March. Tasks whose raised counter is a multiple of 5 get no creation
            // date.
            if (n % 5) task.createdAt = at(3, n % 7 + 1);
            tasks.push_back(task);
        }
    const std::vector<std::string> listOrder = {"B", "A"};

    auto expected = tasks;
    std::stable_sort(expected.begin(), expected.end(), [](const ExternalTask& a, const ExternalTask& b) {
        return ExternalTask::precedesByDueDate(a, b, now, calendar);
    });
    auto sorted = tasks;
    sortByDueDate(sorted, now, calendar);
    // Whole tasks with distinct ids are compared, so tasks that tie must also keep their input
    // order: sortByDueDate has to be stable, not merely sorted.
    EXPECT_EQ(sorted, expected);

    expected = tasks;
    // List C is again missing from the order, so sortByList must place unlisted lists just as the
    // pairwise rule does.
    std::stable_sort(expected.begin(), expected.end(), [&](const ExternalTask& a, const ExternalTask& b) {
        return ExternalTask::precedesByList(a, b, listOrder);
    });
    sorted = tasks;
    sortByList(sorted, listOrder);
    EXPECT_EQ(sorted, expected);
}

TEST(TaskDueLabel, WordsForNearDaysTheLocaleForTheRest) {
    struct Case {
        ExternalTask task;
        const char* label;
    };
    // Today and Tomorrow add the time for timed tasks, but Yesterday leaves it out even at 18:00.
    // Other days show weekday and date, and the year only when it differs from that of now: 20
    // March 2025 has none, while 2026 and 2024 are spelled out.
    const Case cases[] = {
        {due(std::nullopt, std::nullopt), "No date"},
        {due(at(3, 12), false), "Today"},
        {due(at(3, 12, 16, 45), true), "Today 4:45 PM"},
        {due(at(3, 13, 9), true), "Tomorrow 9:00 AM"},
        {due(at(3, 13), false), "Tomorrow"},
        {due(at(3, 11, 18), true), "Yesterday"},
        {due(at(3, 20), false), "Thu, Mar 20"},
        {due(at(3, 20, 0, 0, 2026), false), "Fri, Mar 20, 2026"},
        {due(at(12, 31, 0, 0, 2024), false), "Tue, Dec 31, 2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.task.dueLabel(now, calendar), c.label);

    // Times and dates follow the calendar's locale; the words do not.
    const Calendar german("Europe/Berlin", 0, "de_DE");
    EXPECT_EQ(due(at(3, 12, 16, 45), true).dueLabel(now, german), "Today 16:45");
    EXPECT_EQ(due(at(3, 20), false).dueLabel(now, german), "Do., 20. März");
}

TEST(TaskProviderErrors, DescriptionsAreTheSentencesShown) {
    EXPECT_EQ(TaskProviderError(TaskProviderError::accessDenied).description(),
              "Allow Reminders access: the desktop\u2019s task service, Evolution Data Server, must be installed and running.");
    EXPECT_EQ(TaskProviderError(TaskProviderError::unavailable).description(),
              "This task is no longer available. Your focus session is unchanged.");
    EXPECT_EQ(TaskProviderError(TaskProviderError::occurrenceChanged).description(),
              "This repeating task has moved to another occurrence. Refresh and select the current task.");
    EXPECT_EQ(TaskProviderError(TaskProviderError::readOnly).description(),
              "This task cannot be changed here. Open it in its source app.");
}

} // namespace
} // namespace orvane
