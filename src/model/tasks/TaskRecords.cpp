/*
 * Converts the task integration's records to and from JSON and gives tasks their lookup id and
 * hash. The records nest: the state holds a selected reference, cached tasks, a pending action and
 * the preferences, and both tasks and actions carry a reference. References, tasks and actions
 * insist on their main keys, while preferences and the state fall back to defaults, so an older or
 * partial state can still be read. Enums travel as the fixed strings defined here.
 */
#include "model/tasks/ExternalTask.h"
#include "model/HashCombine.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/PendingTaskAction.h"
#include "model/tasks/TaskIntegrationPreferences.h"
#include "model/tasks/TaskIntegrationState.h"

#include "model/JsonEnum.h"
#include "platform/foundation/Json.h"

#include <cstdint>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

// This string is also the first part of every task id, so changing it changes the ids as well as
// the text taskProviderIDFromString must accept.
std::string_view toString(TaskProviderID provider) {
    switch (provider) {
    case TaskProviderID::reminders: return "reminders";
    }
    // Reached only by a value outside the enumerators; it gives the function a result on every
    // path.
    return "reminders";
}

std::optional<TaskProviderID> taskProviderIDFromString(std::string_view text) {
    if (text == "reminders") return TaskProviderID::reminders;
    return std::nullopt;
}

std::string_view toString(TaskIntegrationPreferences::Order order) {
    switch (order) {
    case TaskIntegrationPreferences::Order::dueDate: return "dueDate";
    case TaskIntegrationPreferences::Order::list: return "list";
    }
    return "dueDate";
}

// Searches through toString, so the names are spelled in one place. An order missing from
// allOrders would have a name but never be recognised here.
std::optional<TaskIntegrationPreferences::Order> taskOrderFromString(std::string_view text) {
    for (auto order : TaskIntegrationPreferences::allOrders)
        if (toString(order) == text) return order;
    return std::nullopt;
}

// List "L1" and task "T7" without an occurrence give "reminders:L1:T7:". Titles are left out, so
// renaming a task or its list keeps the id, while moving the task to another list changes it. An
// absent occurrence and an empty one give the same id, though equality tells them apart.
std::string ExternalTaskReference::id() const {
    return std::string(toString(provider)) + ":" + listID + ":" + taskID + ":" + occurrence.value_or("");
}

ExternalTaskReference ExternalTaskReference::fromJSON(const Json& json) {
    ObjectReader r(json, "ExternalTaskReference");
    ExternalTaskReference ref;
    ref.provider = json_enum::required<TaskProviderID>(r, "provider", taskProviderIDFromString);
    ref.taskID = r.required<std::string>("taskID");
    ref.listID = r.required<std::string>("listID");
    ref.title = r.required<std::string>("title");
    ref.listTitle = r.required<std::string>("listTitle");
    ref.occurrence = r.optional<std::string>("occurrence");
    return ref;
}

Json ExternalTaskReference::toJSON() const {
    return ObjectWriter("ExternalTaskReference")
        .setJson("provider", json_enum::encode(provider))
        .set("taskID", taskID)
        .set("listID", listID)
        .set("title", title)
        .set("listTitle", listTitle)
        .setOptional("occurrence", occurrence)
        .take();
}

// The flags must be present, but the due date, time flag, priority and creation date may be
// missing. The time flag stays optional instead of becoming false here, so absence is preserved;
// the urgency and label code treats it as false when reading. Priority is taken as stored, and the
// sorting code ranks anything below 1 as no priority.
ExternalTask ExternalTask::fromJSON(const Json& json) {
    ObjectReader r(json, "ExternalTask");
    ExternalTask task;
    task.reference = r.required<ExternalTaskReference>("reference");
    task.isCompleted = r.required<bool>("isCompleted");
    task.isRecurring = r.required<bool>("isRecurring");
    task.canComplete = r.required<bool>("canComplete");
    task.canReopen = r.required<bool>("canReopen");
    task.dueDate = r.optional<Date>("dueDate");
    task.dueHasTime = r.optional<bool>("dueHasTime");
    task.priority = r.optional<std::int64_t>("priority");
    task.createdAt = r.optional<Date>("createdAt");
    return task;
}

Json ExternalTask::toJSON() const {
    return ObjectWriter("ExternalTask")
        .set("reference", reference)
        .set("isCompleted", isCompleted)
        .set("isRecurring", isRecurring)
        .set("canComplete", canComplete)
        .set("canReopen", canReopen)
        .setOptional("dueDate", dueDate)
        .setOptional("dueHasTime", dueHasTime)
        .setOptional("priority", priority)
        .setOptional("createdAt", createdAt)
        .take();
}

PendingTaskAction PendingTaskAction::fromJSON(const Json& json) {
    ObjectReader r(json, "PendingTaskAction");
    // Filled by position, so these reads must follow the field order of the struct. The completed
    // key is required even though the field has a default of true: an action has to state which
    // way it goes.
    return PendingTaskAction{r.required<ExternalTaskReference>("reference"), r.required<bool>("completed"),
                             r.required<Date>("createdAt")};
}

Json PendingTaskAction::toJSON() const {
    return ObjectWriter("PendingTaskAction").set("reference", reference).set("completed", completed).set("createdAt", createdAt).take();
}

// Each flag passes its own current value as the fallback, which keeps the defaults in the struct
// alone; changing one there changes what a missing key means here.
TaskIntegrationPreferences TaskIntegrationPreferences::fromJSON(const Json& json) {
    ObjectReader r(json, "TaskIntegrationPreferences");
    TaskIntegrationPreferences p;
    if (auto order = json_enum::optional<Order>(r, "order", taskOrderFromString)) p.order = *order;
    p.asksAtSessionEnd = r.value<bool>("asksAtSessionEnd", p.asksAtSessionEnd);
    p.offersNextTask = r.value<bool>("offersNextTask", p.offersNextTask);
    p.suggestsUrgentTask = r.value<bool>("suggestsUrgentTask", p.suggestsUrgentTask);
    return p;
}

Json TaskIntegrationPreferences::toJSON() const {
    return ObjectWriter("TaskIntegrationPreferences")
        .setJson("order", json_enum::encode(order))
        .set("asksAtSessionEnd", asksAtSessionEnd)
        .set("offersNextTask", offersNextTask)
        .set("suggestsUrgentTask", suggestsUrgentTask)
        .take();
}

// Nothing is caught here, so an exception from a nested record, such as one cached task, abandons
// the whole state instead of returning it partly filled.
TaskIntegrationState TaskIntegrationState::fromJSON(const Json& json) {
    ObjectReader r(json, "TaskIntegrationState");
    TaskIntegrationState s;
    s.isConnected = r.value<bool>("isConnected", s.isConnected);
    s.listIDs = r.value<std::set<std::string>>("listIDs", {});
    s.selectedTask = r.optional<ExternalTaskReference>("selectedTask");
    s.cache = r.value<std::vector<ExternalTask>>("cache", {});
    s.pending = r.optional<PendingTaskAction>("pending");
    s.refreshedAt = r.optional<Date>("refreshedAt");
    // The fallback is a default-built record, the same result as a preferences object with none of
    // its keys.
    s.preferences = r.value<TaskIntegrationPreferences>("preferences", {});
    s.projectLinks = r.value<std::map<std::string, UUID>>("projectLinks", {});
    return s;
}

Json TaskIntegrationState::toJSON() const {
    return ObjectWriter("TaskIntegrationState")
        .set("isConnected", isConnected)
        .set("listIDs", listIDs)
        .setOptional("selectedTask", selectedTask)
        .set("cache", cache)
        .setOptional("pending", pending)
        .setOptional("refreshedAt", refreshedAt)
        .set("preferences", preferences)
        .set("projectLinks", projectLinks)
        .take();
}

} // namespace orvane

namespace {
using orvane::detail::combine;
} // namespace

// Covers every field that equality compares, titles included. A task whose title changed therefore
// hashes as a different key although its id() is the same, so hash containers that must find a
// task across renames need id() as the key.
std::size_t std::hash<orvane::ExternalTaskReference>::operator()(const orvane::ExternalTaskReference& r) const noexcept {
    std::uint64_t seed = 0;
    combine(seed, static_cast<std::size_t>(r.provider));
    combine(seed, std::hash<std::string>{}(r.taskID));
    combine(seed, std::hash<std::string>{}(r.listID));
    combine(seed, std::hash<std::string>{}(r.title));
    combine(seed, std::hash<std::string>{}(r.listTitle));
    // Mixing in the flag separates a missing occurrence from an empty one, as equality does.
    combine(seed, r.occurrence.has_value());
    if (r.occurrence) combine(seed, std::hash<std::string>{}(*r.occurrence));
    return static_cast<std::size_t>(seed);
}
