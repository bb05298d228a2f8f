#include "platform/reminders/EdsReminderStore.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/GioThread.h"
#include "platform/foundation/SystemLog.h"
#include "platform/reminders/ReminderTimeZone.h"
#include "platform/runloop/RunLoop.h"

#include <gio/gdesktopappinfo.h>
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace orvane::platform::reminders {

namespace {

constexpr char registryName[] = "org.gnome.evolution.dataserver.Sources5";
constexpr char registryPath[] = "/org/gnome/evolution/dataserver/SourceManager";
// The bus starts the registry on demand; a first start in a fresh home takes a few seconds.
constexpr int registryTimeoutMs = 25000;
constexpr char openTasksQuery[] = "(not (is-completed?))";
constexpr char everyTaskQuery[] = "#t";
// The desktop's task application: the first of these that is installed.
constexpr const char* taskApplications[] = {"org.gnome.Todo.desktop", "io.github.mrvladus.List.desktop",
                                             "org.gnome.Evolution.desktop"};

void logError(const std::string& message) {
    SystemLog::shared().log(LogLevel::error, "Kestrune", "reminders", message);
}

ReminderStoreError storeError(const std::string& what, GError* error) {
    ReminderStoreError result{what + (error ? std::string(": ") + error->message : std::string())};
    if (error) g_error_free(error);
    return result;
}

// A reference to a GObject that is released with its owner.
template <class T> struct Owned {
    T* object = nullptr;
    Owned() = default;
    explicit Owned(T* o) : object(o) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (object) g_object_unref(object);
    }
    T* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

bool hasProperty(ICalComponent* component, ICalPropertyKind kind) {
    Owned<ICalProperty> property(i_cal_component_get_first_property(component, kind));
    return static_cast<bool>(property);
}

// "#rgb", "#rrggbb", "#rrrgggbbb" or "#rrrrggggbbbb", as the task lists store their colours.
std::optional<ReminderColor> parseColor(const char* text) {
    if (!text || text[0] != '#') return std::nullopt;
    const std::string hex(text + 1);
    if (hex.empty() || hex.size() % 3 != 0 || hex.size() > 12) return std::nullopt;
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return g_ascii_isxdigit(c); })) return std::nullopt;
    const std::size_t digits = hex.size() / 3;
    const double full = static_cast<double>((1ull << (4 * digits)) - 1);
    double channels[3];
    for (std::size_t i = 0; i < 3; ++i)
        channels[i] = static_cast<double>(std::strtoull(hex.substr(i * digits, digits).c_str(), nullptr, 16)) / full;
    return ReminderColor{channels[0], channels[1], channels[2]};
}

// The DUE of a task as it is written: a DATE has no time; a DATE-TIME keeps its own zone's fields.
std::optional<ReminderDue> readDue(ICalComponent* component) {
    Owned<ICalProperty> property(i_cal_component_get_first_property(component, I_CAL_DUE_PROPERTY));
    if (!property) return std::nullopt;
    Owned<ICalTime> time(i_cal_property_get_due(property.get()));
    if (!time || i_cal_time_is_null_time(time.get())) return std::nullopt;
    ReminderDue due;
    due.year = i_cal_time_get_year(time.get());
    due.month = i_cal_time_get_month(time.get());
    due.day = i_cal_time_get_day(time.get());
    if (!i_cal_time_is_date(time.get())) {
        due.hour = i_cal_time_get_hour(time.get());
        due.minute = i_cal_time_get_minute(time.get());
        due.second = i_cal_time_get_second(time.get());
        if (i_cal_time_is_utc(time.get())) {
            due.timeZoneID = "UTC";
        } else {
            // Read as a name only: libical's own lookup opens a file under whatever the TZID says.
            Owned<ICalParameter> tzid(i_cal_property_get_first_parameter(property.get(), I_CAL_TZID_PARAMETER));
            const char* name = tzid ? i_cal_parameter_get_tzid(tzid.get()) : nullptr;
            if (name) due.timeZoneID = reminderTimeZoneID(name);
        }
    }
    return due;
}

std::optional<Date> readCreated(ICalComponent* component) {
    Owned<ICalProperty> property(i_cal_component_get_first_property(component, I_CAL_CREATED_PROPERTY));
    if (!property) return std::nullopt;
    Owned<ICalTime> time(i_cal_property_get_created(property.get()));
    if (!time || i_cal_time_is_null_time(time.get())) return std::nullopt;
    // CREATED is always written in UTC.
    const time_t seconds = i_cal_time_as_timet_with_zone(time.get(), i_cal_timezone_get_utc_timezone());
    return Date::fromUnixSeconds(static_cast<double>(seconds));
}

// The task a master VTODO describes. Detached instances (with a RECURRENCE-ID) are not tasks of
// their own here.
std::optional<Reminder> readReminder(ICalComponent* component, const std::string& listID) {
    if (i_cal_component_isa(component) != I_CAL_VTODO_COMPONENT) return std::nullopt;
    if (hasProperty(component, I_CAL_RECURRENCEID_PROPERTY)) return std::nullopt;
    const char* uid = i_cal_component_get_uid(component);
    if (!uid) return std::nullopt;
    Reminder reminder;
    reminder.id = uid;
    reminder.listID = listID;
    if (const char* summary = i_cal_component_get_summary(component)) reminder.title = summary;
    reminder.isCompleted = i_cal_component_get_status(component) == I_CAL_STATUS_COMPLETED ||
                           hasProperty(component, I_CAL_COMPLETED_PROPERTY);
    reminder.hasRecurrenceRules = hasProperty(component, I_CAL_RRULE_PROPERTY);
    reminder.due = readDue(component);
    if (Owned<ICalProperty> priority(i_cal_component_get_first_property(component, I_CAL_PRIORITY_PROPERTY)); priority)
        reminder.priority = i_cal_property_get_priority(priority.get());
    reminder.createdAt = readCreated(component);
    return reminder;
}

// The master VTODO of what a lookup by UID returned: the component itself, or, for a task with
// detached instances, the one inside the VCALENDAR that has no RECURRENCE-ID. A new reference.
ICalComponent* masterOf(ICalComponent* component) {
    if (i_cal_component_isa(component) == I_CAL_VTODO_COMPONENT) return I_CAL_COMPONENT(g_object_ref(component));
    for (ICalComponent* child = i_cal_component_get_first_component(component, I_CAL_VTODO_COMPONENT); child;) {
        if (!hasProperty(child, I_CAL_RECURRENCEID_PROPERTY)) return child;
        g_object_unref(child);
        child = i_cal_component_get_next_component(component, I_CAL_VTODO_COMPONENT);
    }
    return nullptr;
}

void removeProperties(ICalComponent* component, ICalPropertyKind kind) {
    while (ICalProperty* property = i_cal_component_get_first_property(component, kind)) {
        i_cal_component_remove_property(component, property);
        g_object_unref(property);
    }
}

// The data server moves a repeating task to its next occurrence only when it has a DTSTART; one
// without (the way many task applications write them) would have its whole series completed.
// Starting it on its due date makes it advance the same way.
void startRepeatingTaskOnItsDueDate(ICalComponent* task) {
    if (!hasProperty(task, I_CAL_RRULE_PROPERTY) || hasProperty(task, I_CAL_DTSTART_PROPERTY)) return;
    Owned<ICalProperty> due(i_cal_component_get_first_property(task, I_CAL_DUE_PROPERTY));
    if (!due) return;
    Owned<ICalTime> time(i_cal_property_get_due(due.get()));
    ICalProperty* start = i_cal_property_new_dtstart(time.get());
    if (Owned<ICalParameter> tzid(i_cal_property_get_first_parameter(due.get(), I_CAL_TZID_PARAMETER)); tzid)
        i_cal_property_take_parameter(start, i_cal_parameter_clone(tzid.get()));
    i_cal_component_take_property(task, start);
}

// Whether any of the task's own properties carries a TZID that would make libical open a file
// outside its zone folder.
bool namesZoneOutsideZoneFolder(ICalComponent* task) {
    for (ICalProperty* next = i_cal_component_get_first_property(task, I_CAL_ANY_PROPERTY); next;) {
        Owned<ICalProperty> property(next);
        Owned<ICalParameter> tzid(i_cal_property_get_first_parameter(property.get(), I_CAL_TZID_PARAMETER));
        const char* name = tzid ? i_cal_parameter_get_tzid(tzid.get()) : nullptr;
        if (name && tzidLeavesZoneFolder(name)) return true;
        next = i_cal_component_get_next_property(task, I_CAL_ANY_PROPERTY);
    }
    return false;
}

void reopen(ICalComponent* task) {
    removeProperties(task, I_CAL_COMPLETED_PROPERTY);
    i_cal_component_set_status(task, I_CAL_STATUS_NEEDSACTION);
    removeProperties(task, I_CAL_PERCENTCOMPLETE_PROPERTY);
    i_cal_component_take_property(task, i_cal_property_new_percentcomplete(0));
}

} // namespace

struct EdsReminderStore::Impl {
    RunLoop& loop;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    const std::weak_ptr<bool> aliveWeak = alive;
    // Cancelled when the store goes, so no call keeps its thread waiting.
    GCancellable* cancellable = g_cancellable_new();

    // On the GLib thread only.
    GDBusConnection* bus = nullptr;
    ESourceRegistry* registry = nullptr;
    std::string registryOwnerName;   // the registry's process on the bus when `registry` was made
    struct OpenList {
        ECalClient* client = nullptr;
        ECalClientView* view = nullptr;   // none when the list could not be watched
    };
    std::map<std::string, OpenList> open;

    // Last: started on first use, and stopped (finishing its queue) while the state above stands.
    std::unique_ptr<dbus::GioThread> gio;

    explicit Impl(RunLoop& l) : loop(l) {}
    ~Impl() { g_object_unref(cancellable); }

    template <class Task> void toMain(Task task) {
        std::weak_ptr<bool> weak = aliveWeak;
        loop.post([weak, task = std::move(task)]() mutable {
            if (weak.lock()) task();
        });
    }

    // Each change is handed to the main loop once; waiting for quiet is the caller's business.
    std::function<void()> onChange;   // read on the main loop only
    void reportChange() {
        toMain([this] {
            if (onChange) onChange();
        });
    }

    // Whether the registry answers now, asked afresh for every operation: access is full while it
    // answers, so it follows the task server stopping and starting again. A registry that started
    // again since the last operation is read afresh, and so is every list opened through the old one.
    bool connectRegistry() {
        if (!bus) bus = dbus::connectBus("", dbus::BusType::session);
        if (!bus) return false;
        // Pinging its name makes the bus start the registry when it is not running, within a bound.
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus, registryName, registryPath, "org.freedesktop.DBus.Peer",
                                                      "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                      registryTimeoutMs, cancellable, &error);
        if (!reply) {
            logError(storeError("the task lists' registry does not answer", error).message);
            dropRegistry();
            return false;
        }
        g_variant_unref(reply);
        const std::string owner = registryOwner();
        if (registry && owner == registryOwnerName) return true;
        dropRegistry();
        registry = e_source_registry_new_sync(cancellable, &error);
        if (!registry) {
            logError(storeError("cannot open the task lists' registry", error).message);
            return false;
        }
        registryOwnerName = owner;
        // Watching starts only now, once the user has asked for the task lists.
        for (const char* signal : {"source-added", "source-changed", "source-enabled"})
            g_signal_connect(registry, signal, G_CALLBACK(sourceChanged), this);
        for (const char* signal : {"source-removed", "source-disabled"})
            g_signal_connect(registry, signal, G_CALLBACK(sourceGone), this);
        return true;
    }

    // The unique name of the registry's process on the bus; empty when it has none.
    std::string registryOwner() {
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "GetNameOwner", g_variant_new("(s)", registryName), G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NONE, registryTimeoutMs, cancellable, nullptr);
        if (!reply) return {};
        const char* name = nullptr;
        g_variant_get(reply, "(&s)", &name);
        std::string owner = name ? name : "";
        g_variant_unref(reply);
        return owner;
    }

    void dropRegistry() {
        closeAll();
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
            registry = nullptr;
        }
        registryOwnerName.clear();
    }

    // Titles and colours are read from the registry each time, so a changed list needs no reopening
    // (which could itself change the source again).
    static void sourceChanged(ESourceRegistry*, ESource* source, gpointer data) {
        if (e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST)) static_cast<Impl*>(data)->reportChange();
    }

    static void sourceGone(ESourceRegistry*, ESource* source, gpointer data) {
        if (!e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST)) return;
        auto* self = static_cast<Impl*>(data);
        self->close(e_source_get_uid(source));
        self->reportChange();
    }

    static void objectsEvent(ECalClientView*, gpointer, gpointer data) { static_cast<Impl*>(data)->reportChange(); }

    void close(const std::string& listID) {
        auto found = open.find(listID);
        if (found == open.end()) return;
        closeList(found->second);
        open.erase(found);
    }

    void closeList(OpenList& list) {
        if (list.view) {
            g_signal_handlers_disconnect_by_data(list.view, this);
            e_cal_client_view_stop(list.view, nullptr);
            g_object_unref(list.view);
        }
        g_object_unref(list.client);
    }

    void closeAll() {
        for (auto& [id, list] : open) closeList(list);
        open.clear();
    }

    void shutDown() {
        dropRegistry();
        if (bus) g_object_unref(bus);
        bus = nullptr;
    }

    // The enabled task lists, by title, then id.
    std::vector<ESource*> taskListSources() {
        std::vector<ESource*> sources;
        GList* listed = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_TASK_LIST);
        for (GList* item = listed; item; item = item->next) sources.push_back(E_SOURCE(item->data));
        g_list_free(listed);   // the references move into `sources`
        std::sort(sources.begin(), sources.end(), [](ESource* a, ESource* b) {
            const int r = g_strcmp0(e_source_get_display_name(a), e_source_get_display_name(b));
            return r != 0 ? r < 0 : g_strcmp0(e_source_get_uid(a), e_source_get_uid(b)) < 0;
        });
        return sources;
    }
    static void release(std::vector<ESource*>& sources) {
        for (ESource* source : sources) g_object_unref(source);
        sources.clear();
    }

    // The open client of a list, opened now when it is not; null with `error` set when it cannot be.
    ECalClient* client(ESource* source, GError** error) {
        const std::string uid = e_source_get_uid(source);
        if (auto found = open.find(uid); found != open.end()) return found->second.client;
        // No waiting for the backend to be online: a list opens from what it holds at once.
        EClient* connected = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, static_cast<guint32>(-1),
                                                       cancellable, error);
        if (!connected) return nullptr;
        OpenList list{E_CAL_CLIENT(connected), nullptr};
        watch(list, uid);
        open.emplace(uid, list);
        return list.client;
    }

    ECalClient* client(const std::string& listID, GError** error) {
        if (auto found = open.find(listID); found != open.end()) return found->second.client;
        ESource* source = e_source_registry_ref_source(registry, listID.c_str());
        if (!source || !e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST)) {
            if (source) g_object_unref(source);
            g_set_error(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no task list %s", listID.c_str());
            return nullptr;
        }
        ECalClient* result = client(source, error);
        g_object_unref(source);
        return result;
    }

    void watch(OpenList& list, const std::string& uid) {
        GError* error = nullptr;
        if (!e_cal_client_get_view_sync(list.client, everyTaskQuery, &list.view, cancellable, &error)) {
            logError(storeError("cannot watch the task list " + uid, error).message);
            list.view = nullptr;
            return;
        }
        // Only changes matter, not the tasks that are there when watching starts.
        e_cal_client_view_set_flags(list.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
        for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
            g_signal_connect(list.view, signal, G_CALLBACK(objectsEvent), this);
        e_cal_client_view_start(list.view, &error);
        if (error) logError(storeError("cannot watch the task list " + uid, error).message);
    }

    ReminderResult<std::vector<ReminderList>> lists() {
        if (!connectRegistry()) return ReminderStoreError{"the task lists cannot be reached"};
        auto sources = taskListSources();
        std::vector<ReminderList> result;
        for (ESource* source : sources) {
            GError* error = nullptr;
            ECalClient* opened = client(source, &error);
            if (!opened) {
                auto failure = storeError(std::string("cannot open the task list ") + e_source_get_uid(source), error);
                release(sources);
                return failure;
            }
            ReminderList list;
            list.id = e_source_get_uid(source);
            list.title = e_source_get_display_name(source) ? e_source_get_display_name(source) : "";
            auto* extension = E_SOURCE_SELECTABLE(e_source_get_extension(source, E_SOURCE_EXTENSION_TASK_LIST));
            list.color = parseColor(e_source_selectable_get_color(extension));
            list.allowsContentModifications = !e_client_is_readonly(E_CLIENT(opened));
            result.push_back(std::move(list));
        }
        release(sources);
        return result;
    }

    ReminderResult<std::vector<Reminder>> openReminders(const std::set<std::string>& listIDs) {
        if (!connectRegistry()) return ReminderStoreError{"the task lists cannot be reached"};
        auto sources = taskListSources();
        std::vector<Reminder> result;
        for (ESource* source : sources) {
            const std::string uid = e_source_get_uid(source);
            if (!listIDs.contains(uid)) continue;
            GError* error = nullptr;
            GSList* components = nullptr;
            ECalClient* opened = client(source, &error);
            if (!opened || !e_cal_client_get_object_list_sync(opened, openTasksQuery, &components, cancellable, &error)) {
                release(sources);
                return storeError("cannot read the task list " + uid, error);
            }
            for (GSList* item = components; item; item = item->next)
                if (auto reminder = readReminder(I_CAL_COMPONENT(item->data), uid)) result.push_back(std::move(*reminder));
            g_slist_free_full(components, g_object_unref);
        }
        release(sources);
        return result;
    }

    // The master of task `reminderID` in one list: none when the list does not hold it, or no
    // longer exists.
    ReminderResult<ICalComponent*> lookUp(const std::string& reminderID, const std::string& listID) {
        GError* error = nullptr;
        ECalClient* opened = client(listID, &error);
        if (!opened && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
            g_error_free(error);
            return nullptr;
        }
        if (!opened) return storeError("cannot open the task list " + listID, error);
        ICalComponent* found = nullptr;
        if (!e_cal_client_get_object_sync(opened, reminderID.c_str(), nullptr, &found, cancellable, &error)) {
            if (g_error_matches(error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND)) {
                g_error_free(error);
                return nullptr;
            }
            return storeError("cannot read the task " + reminderID, error);
        }
        ICalComponent* master = masterOf(found);
        g_object_unref(found);
        return master;
    }

    ReminderResult<std::optional<Reminder>> reminder(const std::string& reminderID, const std::string& listID) {
        if (!connectRegistry()) return ReminderStoreError{"the task lists cannot be reached"};
        // Its own list first; the others only tell a task that moved from one that is gone.
        std::vector<std::string> listIDs = {listID};
        auto sources = taskListSources();
        for (ESource* source : sources)
            if (e_source_get_uid(source) != listID) listIDs.push_back(e_source_get_uid(source));
        release(sources);
        for (const auto& id : listIDs) {
            auto found = lookUp(reminderID, id);
            if (auto* error = std::get_if<ReminderStoreError>(&found)) {
                if (id == listID) return *error;
                continue;   // another list that cannot be read does not hold it as far as we can tell
            }
            ICalComponent* master = std::get<ICalComponent*>(found);
            if (!master) continue;
            auto result = readReminder(master, id);
            g_object_unref(master);
            if (result) return result;
        }
        return std::optional<Reminder>();
    }

    std::optional<ReminderStoreError> setCompleted(const std::string& reminderID, const std::string& listID, bool completed) {
        if (!connectRegistry()) return ReminderStoreError{"the task lists cannot be reached"};
        auto found = lookUp(reminderID, listID);
        if (auto* error = std::get_if<ReminderStoreError>(&found)) return *error;
        Owned<ICalComponent> task(std::get<ICalComponent*>(found));
        if (!task) return ReminderStoreError{"the task " + reminderID + " is not in " + listID};
        ECalClient* opened = open.at(listID).client;
        GError* error = nullptr;
        if (completed) {
            // Moving a repeating task on looks its zones up by name, and a FIFO named there would
            // hold this thread for good.
            const bool repeats = hasProperty(task.get(), I_CAL_RRULE_PROPERTY) || hasProperty(task.get(), I_CAL_RDATE_PROPERTY);
            if (repeats && namesZoneOutsideZoneFolder(task.get()))
                return ReminderStoreError{"cannot complete the task " + reminderID + ": its time zone names a path"};
            startRepeatingTaskOnItsDueDate(task.get());
            // Completes the task, or moves a repeating one on to its next occurrence.
            if (!e_cal_util_mark_task_complete_sync(task.get(), static_cast<time_t>(-1), opened, cancellable, &error))
                return storeError("cannot complete the task " + reminderID, error);
        } else {
            reopen(task.get());
        }
        if (!e_cal_client_modify_object_sync(opened, task.get(), E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE,
                                             cancellable, &error))
            return storeError("cannot save the task " + reminderID, error);
        return std::nullopt;
    }

    void openTaskApplication() {
        for (const char* id : taskApplications) {
            GDesktopAppInfo* info = g_desktop_app_info_new(id);
            if (!info) continue;
            GError* error = nullptr;
            if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
                logError(storeError(std::string("cannot open ") + id, error).message);
            g_object_unref(info);
            return;
        }
    }
};

EdsReminderStore::EdsReminderStore(RunLoop& loop) : impl_(std::make_unique<Impl>(loop)) {
    impl_->onChange = [this] {
        if (onChange) onChange();
    };
}

EdsReminderStore::~EdsReminderStore() {
    impl_->alive.reset();
    if (!impl_->gio) return;
    g_cancellable_cancel(impl_->cancellable);
    Impl* impl = impl_.get();
    impl->gio->invoke([impl] { impl->shutDown(); });
    impl->gio.reset();
}

void EdsReminderStore::onLibraryThread(std::function<void(Impl&)> task) {
    if (!impl_->gio) impl_->gio = std::make_unique<dbus::GioThread>();
    Impl* impl = impl_.get();
    impl->gio->invoke([impl, task = std::move(task)] { task(*impl); });
}

void EdsReminderStore::authorizationStatus(std::function<void(ReminderAuthorization)> completion) {
    onLibraryThread([completion = std::move(completion)](Impl& impl) mutable {
        const auto status = impl.connectRegistry() ? ReminderAuthorization::fullAccess : ReminderAuthorization::denied;
        impl.toMain([completion = std::move(completion), status] { completion(status); });
    });
}

void EdsReminderStore::requestAccess(std::function<void(ReminderResult<bool>)> completion) {
    onLibraryThread([completion = std::move(completion)](Impl& impl) mutable {
        const bool granted = impl.connectRegistry();
        // Access starts from the lists as they are now.
        impl.closeAll();
        impl.toMain([completion = std::move(completion), granted] { completion(granted); });
    });
}

void EdsReminderStore::lists(std::function<void(ReminderResult<std::vector<ReminderList>>)> completion) {
    onLibraryThread([completion = std::move(completion)](Impl& impl) mutable {
        auto result = impl.lists();
        impl.toMain([completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
}

void EdsReminderStore::openReminders(std::set<std::string> listIDs,
                                     std::function<void(ReminderResult<std::vector<Reminder>>)> completion) {
    onLibraryThread([listIDs = std::move(listIDs), completion = std::move(completion)](Impl& impl) mutable {
        auto result = impl.openReminders(listIDs);
        impl.toMain([completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
}

void EdsReminderStore::reminder(std::string reminderID, std::string listID,
                                std::function<void(ReminderResult<std::optional<Reminder>>)> completion) {
    onLibraryThread([reminderID = std::move(reminderID), listID = std::move(listID),
                     completion = std::move(completion)](Impl& impl) mutable {
        auto result = impl.reminder(reminderID, listID);
        impl.toMain([completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
}

void EdsReminderStore::setCompleted(std::string reminderID, std::string listID, bool completed,
                                    std::function<void(std::optional<ReminderStoreError>)> completion) {
    onLibraryThread([reminderID = std::move(reminderID), listID = std::move(listID), completed,
                     completion = std::move(completion)](Impl& impl) mutable {
        auto result = impl.setCompleted(reminderID, listID, completed);
        impl.toMain([completion = std::move(completion), result = std::move(result)] { completion(result); });
    });
}

void EdsReminderStore::reset() {
    onLibraryThread([](Impl& impl) { impl.closeAll(); });
}

void EdsReminderStore::openTaskApplication() {
    onLibraryThread([](Impl& impl) { impl.openTaskApplication(); });
}

} // namespace orvane::platform::reminders
