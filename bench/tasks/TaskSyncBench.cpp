// The task picker asks the coordinator for its open tasks on every render: 1000 cached open tasks
// of four lists, most without a due date or priority, so that titles decide. Target: at most 5 ms
// per call in either order.

#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/ManualRunLoop.h"
#include "tasks/TaskSyncCoordinator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace orvane;

namespace {

// Times openTasks() of a TaskSyncCoordinator whose cache holds 1,000 generated tasks.
// thousandOpenTasks builds that state, and the benchmark saves it through the coordinator before
// its loop, so only the listing is timed. The benchmark's argument picks the order of the list.
// The store's folder and the current calendar are set up for the run and undone after it.
const char* const words[] = {"Draft", "review", "Email", "plan", "Call", "write", "Fix", "Read", "Update", "sort"};

TaskIntegrationState thousandOpenTasks(TaskIntegrationPreferences::Order order, Date now) {
    TaskIntegrationState state;
    state.isConnected = true;
    state.listIDs = {"inbox", "work", "home", "errands"};
    state.preferences.order = order;
    const std::string lists[] = {"inbox", "work", "home", "errands"};
    for (int i = 0; i < 1000; ++i) {
        ExternalTask task;
        task.reference.taskID = "task-" + std::to_string(i);
        // Spreads the tasks evenly, 250 to a list. Task 123 goes to "errands" and is titled "plan
        // chapter 26 part 123"; the last number makes every title unique.
        task.reference.listID = lists[i % 4];
        task.reference.listTitle = lists[i % 4];
        // Titles that share their first words, with numbers to compare by value.
        task.reference.title = std::string(words[i % 10]) + " chapter " + std::to_string(i % 97) + " part " +
                               std::to_string(i);
        task.canComplete = task.canReopen = true;
        if (i % 10 == 0) {
            // Every tenth task is due between 100 hours before now (i = 0) and 90 hours after (i =
            // 190). The pattern repeats every 200 tasks, so five tasks share each due date.
            task.dueDate = now + 3600.0 * (i % 200 - 100);
            task.dueHasTime = i % 20 == 0;
        }
        // Gives 40 tasks a priority from 1 to 9: i = 25 leaves 7 and gets 8.
        if (i % 25 == 0) task.priority = 1 + i % 9;
        state.cache.push_back(std::move(task));
    }
    return state;
}

void openTasks(benchmark::State& bench) {
    const auto order = bench.range(0) == 0 ? TaskIntegrationPreferences::Order::dueDate
                                           : TaskIntegrationPreferences::Order::list;
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-tasks-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so from here on pattern is the name of the new folder.
    if (!::mkdtemp(pattern.data())) std::abort();
    platform::Calendar::setCurrentForTesting(platform::Calendar("Europe/Berlin", 0, "en_US"));
    platform::ManualRunLoop loop(Date(763'480'800));
    platform::UserDefaults defaults;
    WorldStoreEnvironment environment;
    // The store's environment points at the loop's clock and the defaults, which therefore have to
    // outlive the store.
    environment.clock = &loop.fakeClock();
    environment.setupDefaults = &defaults;
    {
        // The inner block ends the coordinator and the store before their folder is removed.
        WorldStore store(pattern, std::move(environment));
        TaskSyncCoordinator sync(store, loop);
        if (!sync.save(thousandOpenTasks(order, loop.clock().now()))) std::abort();
        sync.lists.set({{"errands", "Errands", std::nullopt, 250}, {"home", "Home", std::nullopt, 250},
                        {"inbox", "Inbox", std::nullopt, 250}, {"work", "Work", std::nullopt, 250}});
        for (auto _ : bench) {
            auto open = sync.openTasks();
            benchmark::DoNotOptimize(open.data());
        }
    }
    std::filesystem::remove_all(pattern);
    platform::Calendar::resetCurrent();
}

} // namespace

// Argument 0 orders by due date, 1 by list.
BENCHMARK(openTasks)->ArgName("list order")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
