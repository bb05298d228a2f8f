// The task provider over a private Evolution Data Server: its own bus, with HOME and the XDG
// folders in a temporary home, so nothing touches the user's task lists.

#include "persistence/WorldStore.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/reminders/EdsReminderStore.h"
#include "platform/reminders/TaskService.h"
#include "platform/runloop/MainRunLoop.h"
#include "support/AwaitedAnswer.h"
#include "support/PrivateBus.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "support/UtcDate.h"
#include "tasks/RemindersTaskProvider.h"
#include "tasks/TaskProviderError.h"
#include "tasks/TaskSyncCoordinator.h"

#include <gtest/gtest.h>
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

using platform::MainRunLoop;
using platform::reminders::EdsReminderStore;
using platform::reminders::ReminderList;
using platform::reminders::ReminderResult;

// The data server's own services, the only ones its private bus may start: the registry of task
// lists and the calendar factory.
const std::vector<std::filesystem::path>& dataServerServices() {
    static const std::vector<std::filesystem::path> files = [] {
        std::vector<std::filesystem::path> found;
        for (const char* service : {"org.gnome.evolution.dataserver.Sources5", "org.gnome.evolution.dataserver.Calendar8"})
            found.push_back(std::filesystem::path("/usr/share/dbus-1/services") / (std::string(service) + ".service"));
        return found;
    }();
    return files;
}

bool dataServerInstalled() {
    for (const auto& file : dataServerServices())
        if (!std::filesystem::exists(file)) return false;
    return true;
}

// A FIFO that tells whether this process opened it. Its name goes through this process's own
// descriptor of its folder, so another process that opens the same name (the data server opens
// zone files under TZIDs itself) finds nothing there. A writer waits on it in a thread of its own,
// so a reader here gets an empty stream at once rather than waiting for good, and is counted.
class FifoTrap {
public:
    explicit FifoTrap(const std::filesystem::path& folder)
        : path_(folder / "fifo"), folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (folder_ < 0 || ::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("no FIFO at " + path_.string());
        waiter_ = std::thread([this] {
            while (!closing_) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);   // until a reader comes
                if (fd < 0) return;
                if (!closing_) ++openings_;
                ::close(fd);
            }
        });
    }
    ~FifoTrap() {
        closing_ = true;
        // Our own reader releases the waiting writer, and is kept open until it has seen that.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        waiter_.join();
        if (fd >= 0) ::close(fd);
        ::close(folder_);
    }
    // The FIFO's name as only this process reaches it.
    std::string ownName() const { return "/proc/self/fd/" + std::to_string(folder_) + "/fifo"; }
    int openings() const { return openings_; }

private:
    std::filesystem::path path_;
    int folder_;
    std::atomic<bool> closing_ = false;
    std::atomic<int> openings_ = 0;
    std::thread waiter_;
};

// The test's own hands on the task lists, as another task application would have them.
class TaskListsByHand {
public:
    TaskListsByHand() {
        GError* error = nullptr;
        registry_ = e_source_registry_new_sync(nullptr, &error);
        check(registry_, error);
    }
    ~TaskListsByHand() {
        if (client_) g_object_unref(client_);
        if (registry_) g_object_unref(registry_);
    }

    // A local task list with a colour, opened for writing. `tasks` (VTODOs) go into its file before
    // the data server first reads it, so they stay exactly as written: the server rewrites tasks
    // created through it (a zone it cannot read becomes UTC), never those it finds in its file.
    std::string createList(const char* title, const char* color, const std::string& tasks = "") {
        GError* error = nullptr;
        ESource* source = e_source_new(nullptr, nullptr, &error);
        check(source, error);
        if (!tasks.empty()) {
            const auto folder =
                std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "evolution/tasks" / e_source_get_uid(source);
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "tasks.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//ORVANE tests//EN\r\n"
                                                << tasks << "END:VCALENDAR\r\n";
        }
        e_source_set_parent(source, "local-stub");
        e_source_set_display_name(source, title);
        auto* list = E_SOURCE_TASK_LIST(e_source_get_extension(source, E_SOURCE_EXTENSION_TASK_LIST));
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(list), "local");
        e_source_selectable_set_color(E_SOURCE_SELECTABLE(list), color);
        check(e_source_registry_commit_source_sync(registry_, source, nullptr, &error), error);
        std::string uid = e_source_get_uid(source);
        // The data server's own registry hears of the new list a moment after the commit returns; until
        // then it answers "No such source". Ask again for a while before calling it a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            client_ = E_CAL_CLIENT(e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS,
                                                             static_cast<guint32>(-1), nullptr, &error));
            if (client_ || std::chrono::steady_clock::now() > deadline) break;
            g_clear_error(&error);
            g_main_context_iteration(nullptr, FALSE);
        }
        check(client_, error);
        g_object_unref(source);
        return uid;
    }

    void add(const std::string& uid, const std::string& properties) {
        const std::string text = "BEGIN:VTODO\r\nUID:" + uid + "\r\n" + properties + "END:VTODO\r\n";
        ICalComponent* task = i_cal_component_new_from_string(text.c_str());
        ASSERT_TRUE(task) << text;
        GError* error = nullptr;
        check(e_cal_client_create_object_sync(client_, task, E_CAL_OPERATION_FLAG_NONE, nullptr, nullptr, &error), error);
        g_object_unref(task);
    }

    void rename(const std::string& uid, const char* title) {
        ICalComponent* task = nullptr;
        GError* error = nullptr;
        check(e_cal_client_get_object_sync(client_, uid.c_str(), nullptr, &task, nullptr, &error), error);
        i_cal_component_set_summary(task, title);
        check(e_cal_client_modify_object_sync(client_, task, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, &error),
              error);
        g_object_unref(task);
    }

    void remove(const std::string& uid) {
        GError* error = nullptr;
        check(e_cal_client_remove_object_sync(client_, uid.c_str(), nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                              nullptr, &error),
              error);
    }

    // The DUE of a task as its list holds it now, as "YYYYMMDD" for a whole day.
    std::string due(const std::string& uid) {
        ICalComponent* task = nullptr;
        GError* error = nullptr;
        check(e_cal_client_get_object_sync(client_, uid.c_str(), nullptr, &task, nullptr, &error), error);
        ICalTime* time = i_cal_component_get_due(task);
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", i_cal_time_get_year(time), i_cal_time_get_month(time),
                      i_cal_time_get_day(time));
        g_object_unref(time);
        g_object_unref(task);
        return text;
    }

private:
    template <class T> static void check(T ok, GError* error) {
        if (!ok) {
            std::string message = error ? error->message : "failed";
            if (error) g_error_free(error);
            throw std::runtime_error(message);
        }
    }
    ESourceRegistry* registry_ = nullptr;
    ECalClient* client_ = nullptr;
};

// A private data server, and the environment that points at it while it stands.
struct PrivateDataServer {
    testing::TempDirectory home;
    testing::ScopedEnvironment processEnvironment;
    std::unique_ptr<testing::PrivateBus> bus;
    std::string unavailable;   // why there is none

    PrivateDataServer() {
        if (!dataServerInstalled()) {
            unavailable = "evolution-data-server is not installed here";
            return;
        }
        std::filesystem::create_directories(home / "no-modules");
        std::filesystem::create_directories(home / "services");
        for (const auto& file : dataServerServices()) std::filesystem::copy_file(file, home / "services" / file.filename());
        // No registry modules: no online accounts, keyring or prompts, only local task lists.
        std::map<std::string, std::string> environment{{"HOME", home.path().string()},
                                                       {"XDG_CONFIG_HOME", (home / "config").string()},
                                                       {"XDG_DATA_HOME", (home / "data").string()},
                                                       {"XDG_CACHE_HOME", (home / "cache").string()},
                                                       {"GSETTINGS_BACKEND", "memory"},
                                                       {"EDS_REGISTRY_MODULES", (home / "no-modules").string()}};
        bus = std::make_unique<testing::PrivateBus>(environment, std::vector<std::filesystem::path>{home / "services"});
        if (bus->address().empty()) {
            unavailable = "dbus-daemon cannot start a private bus";
            return;
        }
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus->address();
        for (const auto& [name, value] : environment) processEnvironment.set(name, value);
    }
    // The bus goes first, then the environment is put back as it was.
    ~PrivateDataServer() { bus.reset(); }

    // The data server stops, and the bus can no longer start it, as where it is not installed.
    void stop() {
        for (const auto& file : dataServerServices()) std::filesystem::remove(home / "services" / file.filename());
        call("ReloadConfig", nullptr);
        for (const auto& file : dataServerServices()) {
            const std::string name = file.stem().string();
            GVariant* pid = call("GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()));
            if (!pid) continue;   // not running
            guint32 id = 0;
            g_variant_get(pid, "(u)", &id);
            g_variant_unref(pid);
            ::kill(static_cast<pid_t>(id), SIGTERM);
        }
    }
    // The bus can start it again.
    void allowStart() {
        for (const auto& file : dataServerServices()) std::filesystem::copy_file(file, home / "services" / file.filename());
        call("ReloadConfig", nullptr);
    }
    // Whether the registry's name came to have an owner, or none, within half a minute, asked
    // every 20 ms.
    bool running(bool wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            GVariant* reply = call("NameHasOwner", g_variant_new("(s)", "org.gnome.evolution.dataserver.Sources5"));
            gboolean owned = !wanted;
            if (reply) g_variant_get(reply, "(b)", &owned);
            if (reply) g_variant_unref(reply);
            if (bool(owned) == wanted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

private:
    // A call to the bus itself over the process's connection to it; null when it fails.
    static GVariant* call(const char* method, GVariant* arguments) {
        GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!connection) return nullptr;
        GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        g_object_unref(connection);
        return reply;
    }
};

class EvolutionDataServer : public ::testing::Test {
protected:
    // One data server serves the whole suite: its client library speaks over GLib's single session
    // bus connection of the process, which never connects again once its bus is gone.
    static void SetUpTestSuite() { server = std::make_unique<PrivateDataServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        if (!server->unavailable.empty()) GTEST_SKIP() << server->unavailable;
        auto owned = std::make_unique<EdsReminderStore>(loop);
        store = owned.get();
        provider = std::make_unique<RemindersTaskProvider>(std::move(owned));
    }

    void TearDown() override {
        byHand.reset();
        provider.reset();
    }

    // Runs the loop until `done`, at most a minute (the data server starts on demand, on a busy machine).
    template <class F> bool spin(F done) {
        bool late = false;
        auto limit = loop.oneShot(60, [&] { late = true; });
        bool met = false;
        loop.runUntil([&] { return (met = done()) || late; });
        return met;
    }
    template <class Result, class Operation> Result answer(Operation operation) {
        testing::AwaitedAnswer<Result> result;
        operation(result.receiver());
        if (!spin([&] { return result.has_value(); })) throw std::runtime_error("no answer in time");
        return std::move(*result);
    }
    TaskResult<std::vector<ExternalTaskList>> lists() {
        return answer<TaskResult<std::vector<ExternalTaskList>>>([&](auto done) { provider->lists(done); });
    }
    std::vector<ExternalTask> tasks(const std::string& listID) {
        auto result = answer<TaskResult<std::vector<ExternalTask>>>([&](auto done) { provider->tasks({listID}, done); });
        if (!result.ok()) throw std::runtime_error(result.error().message());
        return result.value();
    }
    TaskResult<ExternalTask> task(const ExternalTaskReference& reference) {
        return answer<TaskResult<ExternalTask>>([&](auto done) { provider->task(reference, done); });
    }
    TaskResult<ExternalTask> setCompleted(const ExternalTaskReference& reference, bool completed) {
        return answer<TaskResult<ExternalTask>>([&](auto done) { provider->setCompleted(reference, completed, done); });
    }
    static const ExternalTask& named(const std::vector<ExternalTask>& tasks, const std::string& title) {
        for (const auto& t : tasks)
            if (t.reference.title == title) return t;
        throw std::runtime_error("no task " + title);
    }

    static inline std::unique_ptr<PrivateDataServer> server;
    MainRunLoop loop;
    EdsReminderStore* store = nullptr;
    std::unique_ptr<RemindersTaskProvider> provider;
    std::unique_ptr<TaskListsByHand> byHand;
};

TEST_F(EvolutionDataServer, ReadsAndWritesTheDesktopsTaskLists) {
    // The registry answers once asked (the bus starts it), and a fresh one has a writable "Personal".
    EXPECT_EQ(answer<std::optional<TaskError>>([&](auto done) { provider->requestAccess(done); }), std::nullopt);
    auto listed = answer<ReminderResult<std::vector<ReminderList>>>([&](auto done) { store->lists(done); });
    ASSERT_TRUE(std::holds_alternative<std::vector<ReminderList>>(listed));
    bool personal = false;
    for (const auto& list : std::get<std::vector<ReminderList>>(listed))
        personal = personal || (list.title == "Personal" && list.allowsContentModifications);
    EXPECT_TRUE(personal);

    int changes = 0;
    provider->onChange = [&] { ++changes; };
    byHand = std::make_unique<TaskListsByHand>();
    const std::string chores = byHand->createList("Chores", "#ff8000");
    byHand->add("call", "SUMMARY:Call the plumber\r\nDUE:20250312T093000Z\r\nCREATED:20250301T080000Z\r\n");
    byHand->add("water", "SUMMARY:Water the plants\r\nDUE;VALUE=DATE:20250312\r\n");
    byHand->add("bins", "SUMMARY:Take out the bins\r\nDTSTART;VALUE=DATE:20250312\r\nDUE;VALUE=DATE:20250312\r\n"
                        "RRULE:FREQ=WEEKLY\r\n");
    byHand->add("stretch", "SUMMARY:Stretch\r\nDUE;VALUE=DATE:20250312\r\nRRULE:FREQ=WEEKLY\r\n");
    byHand->add("rent", "SUMMARY:Pay rent\r\nPRIORITY:1\r\n");
    byHand->add("old", "SUMMARY:Done long ago\r\nSTATUS:COMPLETED\r\nCOMPLETED:20250101T100000Z\r\n");

    // The new list shows up with its colour and its open tasks counted.
    std::optional<ExternalTaskList> choresList;
    ASSERT_TRUE(spin([&] {
        auto result = lists();
        if (result.ok())
            for (const auto& list : result.value())
                if (list.id == chores) choresList = list;
        return choresList && choresList->openCount == 5;
    }));
    EXPECT_EQ(choresList->title, "Chores");
    EXPECT_EQ(choresList->colorHex, "#FF8000");

    auto open = tasks(chores);
    ASSERT_EQ(open.size(), 5u);
    const auto& call = named(open, "Call the plumber");
    EXPECT_EQ(call.reference.id(), "reminders:" + chores + ":call:");
    EXPECT_EQ(call.reference.listTitle, "Chores");
    EXPECT_EQ(call.dueDate, testing::utc(2025, 3, 12, 9, 30));
    EXPECT_EQ(call.dueHasTime, true);
    EXPECT_EQ(call.createdAt, testing::utc(2025, 3, 1, 8));
    EXPECT_TRUE(call.canComplete && call.canReopen && !call.isRecurring);
    const auto& water = named(open, "Water the plants");
    EXPECT_EQ(water.dueHasTime, false);
    EXPECT_FALSE(water.reference.occurrence);
    const auto& bins = named(open, "Take out the bins");
    EXPECT_TRUE(bins.isRecurring);
    EXPECT_FALSE(bins.canReopen);
    EXPECT_EQ(bins.reference.occurrence, "0:2025:3:12:-1:-1");
    EXPECT_EQ(named(open, "Pay rent").priority, 1);
    EXPECT_FALSE(named(open, "Pay rent").dueDate);

    // Ticking off a weekly task moves it on a week; its old reference meets another occurrence.
    auto done = setCompleted(bins.reference, true);
    ASSERT_TRUE(done.ok()) << done.error().message();
    EXPECT_TRUE(done.value().isCompleted);
    EXPECT_EQ(done.value().reference.occurrence, "0:2025:3:12:-1:-1");
    EXPECT_EQ(byHand->due("bins"), "20250319");
    EXPECT_TRUE(task(bins.reference).error().is(TaskProviderError::occurrenceChanged));
    EXPECT_EQ(named(tasks(chores), "Take out the bins").reference.occurrence, "0:2025:3:19:-1:-1");

    // One written without a DTSTART moves on the same way instead of ending its series.
    ASSERT_TRUE(setCompleted(named(open, "Stretch").reference, true).ok());
    EXPECT_EQ(byHand->due("stretch"), "20250319");

    // A plain task is completed, then reopened.
    ASSERT_TRUE(setCompleted(water.reference, true).ok());
    EXPECT_TRUE(task(water.reference).value().isCompleted);
    ASSERT_TRUE(setCompleted(water.reference, false).ok());
    EXPECT_FALSE(task(water.reference).value().isCompleted);

    // A change made in another program reaches the provider.
    changes = 0;
    byHand->rename("rent", "Pay the rent");
    EXPECT_TRUE(spin([&] { return changes > 0; }));
    EXPECT_EQ(task(named(open, "Pay rent").reference).value().reference.title, "Pay the rent");

    byHand->remove("call");
    EXPECT_TRUE(task(call.reference).error().is(TaskProviderError::unavailable));
}

// Access is what the task server says now: when it stops, and nothing can start it, a refresh
// finds access gone and shows the access card; once it can start, checking again connects, with
// the same store, as it would in the running program.
TEST_F(EvolutionDataServer, AccessFollowsTheTaskServerStoppingAndComingBack) {
    testing::TempDirectory folder;
    platform::UserDefaults defaults;
    WorldStoreEnvironment environment;
    environment.setupDefaults = &defaults;
    WorldStore worldStore(folder.path(), std::move(environment));
    TaskSyncCoordinator sync(worldStore, loop, std::move(provider));
    auto finished = [&](auto operation) {
        bool done = false;
        operation([&] { done = true; });
        return spin([&] { return done; });
    };
    auto hasPersonal = [&] {
        for (const auto& list : sync.lists.get())
            if (list.title == "Personal") return true;
        return false;
    };
    ASSERT_TRUE(finished([&](auto done) { sync.connect(done); }));
    ASSERT_TRUE(sync.state().isConnected);
    EXPECT_FALSE(sync.accessDenied.get());
    EXPECT_TRUE(hasPersonal());

    server->stop();
    ASSERT_TRUE(server->running(false));
    ASSERT_TRUE(finished([&](auto done) { sync.refresh(done); }));
    EXPECT_TRUE(sync.accessDenied.get()) << "the access card shows";
    EXPECT_EQ(sync.errorMessage.get(), std::string(TaskProviderError(TaskProviderError::accessDenied).description()));
    // Checking again while it still cannot start keeps the card.
    ASSERT_TRUE(finished([&](auto done) { sync.connect(done); }));
    EXPECT_TRUE(sync.accessDenied.get());

    // The access card's button starts the server, then checks again.
    server->allowStart();
    platform::reminders::startTaskService();
    EXPECT_TRUE(server->running(true)) << "started";
    ASSERT_TRUE(finished([&](auto done) { sync.connect(done); }));
    EXPECT_FALSE(sync.accessDenied.get()) << "the connected sections show";
    EXPECT_TRUE(sync.state().isConnected);
    EXPECT_EQ(sync.errorMessage.get(), std::nullopt);
    EXPECT_TRUE(hasPersonal());
}

// A TZID is someone else's text: zone names and their aliases are read as their zone, anything
// else in the user's zone, and nothing is ever opened under it (a FIFO would hold the store's
// thread for good).
TEST_F(EvolutionDataServer, TaskZonesAreReadAsNamesOnly) {
    struct NewYork {
        NewYork() { platform::Calendar::setCurrentForTesting(platform::Calendar("America/New_York")); }
        ~NewYork() { platform::Calendar::resetCurrent(); }
    } user;
    testing::TempDirectory scratch;
    FifoTrap fifo(scratch.path());
    const std::string trap = "../../../../../../../../../.." + fifo.ownName();
    struct Case {
        std::string tzid;
        Date due;
    } cases[] = {
        {"UTC", testing::utc(2026, 12, 24, 17)},
        {"GMT", testing::utc(2026, 12, 24, 17)},
        {"/freeassociation.sourceforge.net/UTC", testing::utc(2026, 12, 24, 17)},
        {"Europe/Berlin", testing::utc(2026, 12, 24, 16)},
        {"posix/Europe/Berlin", testing::utc(2026, 12, 24, 16)},
        {"localtime", testing::utc(2026, 12, 24, 22)},
        {trap, testing::utc(2026, 12, 24, 22)},
        {"/freeassociation.sourceforge.net/" + trap, testing::utc(2026, 12, 24, 22)},
    };
    std::string written;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        written += "BEGIN:VTODO\r\nUID:zone" + std::to_string(i) + "\r\nSUMMARY:" + cases[i].tzid + "\r\nDUE;TZID=" +
                   cases[i].tzid + ":20261224T170000\r\nEND:VTODO\r\n";
    written += "BEGIN:VTODO\r\nUID:repeating\r\nSUMMARY:Repeating\r\nDUE;TZID=/freeassociation.sourceforge.net/" + trap +
               ":20261224T170000\r\nRRULE:FREQ=DAILY\r\nEND:VTODO\r\n";
    byHand = std::make_unique<TaskListsByHand>();
    const std::string zones = byHand->createList("Zones", "#0080ff", written);

    const auto open = tasks(zones);
    for (const auto& c : cases) {
        EXPECT_EQ(named(open, c.tzid).dueDate, c.due) << c.tzid;
        EXPECT_TRUE(named(open, c.tzid).dueHasTime) << c.tzid;
    }
    EXPECT_EQ(fifo.openings(), 0) << "reading";
    // Completing looks zones up only to move a repeating task on: one whose zone climbs out of
    // the zone folder stays as it is, and the others are completed and reopened.
    for (const auto& c : {cases[6], cases[7]}) {
        EXPECT_TRUE(setCompleted(named(open, c.tzid).reference, true).ok()) << c.tzid;
        EXPECT_TRUE(setCompleted(named(open, c.tzid).reference, false).ok()) << c.tzid;
    }
    auto repeating = setCompleted(named(open, "Repeating").reference, true);
    ASSERT_FALSE(repeating.ok());
    EXPECT_EQ(repeating.error().message(), "cannot complete the task repeating: its time zone names a path");
    auto still = task(named(open, "Repeating").reference);   // the same occurrence, still open
    ASSERT_TRUE(still.ok());
    EXPECT_FALSE(still.value().isCompleted);
    EXPECT_EQ(fifo.openings(), 0) << "completing";
}

} // namespace
} // namespace orvane
