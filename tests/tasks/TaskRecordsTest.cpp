/*
 * Pins down the identity of the task records and their JSON form. References and tasks are read
 * strictly, so a missing required key throws DecodingError. The integration state is lenient about
 * missing and null keys, which take defaults, but a present value of the wrong form still fails
 * the whole read. Round trips tie toJSON to fromJSON, so a key changed on one side only shows up
 * here.
 */
#include "platform/foundation/Json.h"
#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/PendingTaskAction.h"
#include "model/tasks/TaskIntegrationState.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

namespace {
// Holds the same values as reference() below without an occurrence; change both together, since
// tests compare them.
const char* kReference = R"({"provider":"reminders","taskID":"T1","listID":"L1","title":"Write","listTitle":"Inbox"})";

ExternalTaskReference reference(std::optional<std::string> occurrence = std::nullopt) {
    return ExternalTaskReference{TaskProviderID::reminders, "T1", "L1", "Write", "Inbox", occurrence};
}

TaskIntegrationState readState(const std::string& text) { return TaskIntegrationState::fromJSON(parse(text)); }
} // namespace

TEST(TaskReference, IdentityAndEquality) {
    EXPECT_EQ(reference().id(), "reminders:L1:T1:");
    EXPECT_EQ(reference("undated").id(), "reminders:L1:T1:undated");
    ExternalTaskReference renamed = reference();
    renamed.title = "Write more";
    // The title takes part in equality but not in the id, so a renamed task is a different value
    // that still names the same task.
    EXPECT_NE(renamed, reference());
    EXPECT_EQ(renamed.id(), reference().id());
    // Equal references must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<ExternalTaskReference>{}(reference()), std::hash<ExternalTaskReference>{}(reference()));
    ExternalTask task;
    task.reference = reference("2024-01-01");
    EXPECT_EQ(task.id(), "reminders:L1:T1:2024-01-01");
}

TEST(TaskReference, StrictReading) {
    ExternalTaskReference r = ExternalTaskReference::fromJSON(parse(kReference));
    EXPECT_EQ(r, reference());
    // An absent occurrence is left out of the JSON, not written as null.
    EXPECT_FALSE(r.toJSON().contains("occurrence"));
    EXPECT_EQ(ExternalTaskReference::fromJSON(reference("x").toJSON()), reference("x"));
    for (const char* key : {"provider", "taskID", "listID", "title", "listTitle"}) {
        Json json = parse(kReference);
        json.erase(key);
        EXPECT_THROW(ExternalTaskReference::fromJSON(json), DecodingError) << key;
    }
    Json calendar = parse(kReference);
    // A provider name outside the known set is an error and does not fall back to a default.
    calendar["provider"] = "calendar";
    EXPECT_THROW(ExternalTaskReference::fromJSON(calendar), DecodingError);
}

TEST(ExternalTaskJSON, FlagsRequiredDatesOptional) {
    // None of the optional keys is present, so the comparison with toJSON() below also proves that
    // empty optionals are not written.
    Json json = parse(std::string(R"({"reference":)") + kReference +
                      R"(,"isCompleted":false,"isRecurring":true,"canComplete":true,"canReopen":false})");
    ExternalTask task = ExternalTask::fromJSON(json);
    EXPECT_FALSE(task.dueDate || task.dueHasTime || task.priority || task.createdAt);
    EXPECT_TRUE(task.isRecurring);
    EXPECT_EQ(task.toJSON(), json);

    task.dueDate = Date(725760000);
    // A present false has to survive the round trip as something other than an absent flag.
    task.dueHasTime = false;
    task.priority = 1;
    task.createdAt = Date(1.25);
    EXPECT_EQ(ExternalTask::fromJSON(task.toJSON()), task);
    // Dates are written as plain numbers on the same scale that Date's constructor takes, not as
    // date strings; the 1.25 above shows that fractions are kept.
    EXPECT_EQ(task.toJSON()["dueDate"], 725760000);

    json.erase("canReopen");
    EXPECT_THROW(ExternalTask::fromJSON(json), DecodingError);
}

TEST(TaskIntegrationStateJSON, MissingAndNullKeysTakeDefaults) {
    EXPECT_EQ(readState("{}"), TaskIntegrationState{});
    EXPECT_EQ(readState(R"({"isConnected":null,"listIDs":null,"preferences":{}})"), TaskIntegrationState{});

    // The repeated "a" collapses because list ids are a set. Giving only the order leaves the
    // other three preferences at their default of true.
    TaskIntegrationState s = readState(R"({"preferences":{"order":"list"},"listIDs":["a","a","b"]})");
    EXPECT_EQ(s.preferences, (TaskIntegrationPreferences{TaskIntegrationPreferences::Order::list, true, true, true}));
    EXPECT_EQ(s.listIDs, (std::set<std::string>{"a", "b"}));

    s = readState(R"({"preferences":{"asksAtSessionEnd":false,"offersNextTask":null}})");
    EXPECT_FALSE(s.preferences.asksAtSessionEnd);
    EXPECT_TRUE(s.preferences.offersNextTask);
}

TEST(TaskIntegrationStateJSON, MalformedValuesFailTheWholeState) {
    // Each text has one bad value: an unknown name, a wrong type or an incomplete nested record.
    // Reading throws instead of dropping that key and keeping the rest.
    for (const char* text : {R"({"preferences":{"order":"priority"}})", R"({"isConnected":"yes"})", R"({"listIDs":"a"})",
                             R"({"projectLinks":{"L1":"not-a-uuid"}})", R"({"selectedTask":{"provider":"reminders"}})",
                             R"({"cache":[{}]})", R"({"pending":{"completed":true}})", R"({"refreshedAt":"today"})"})
        EXPECT_THROW(readState(text), DecodingError) << text;
}

TEST(TaskIntegrationStateJSON, WritingAndReadingBack) {
    TaskIntegrationState empty;
    Json json = empty.toJSON();
    EXPECT_FALSE(json.contains("selectedTask") || json.contains("pending") || json.contains("refreshedAt"));
    // Empty collections are written as an empty array or object, unlike the absent single values
    // above, which have no key.
    EXPECT_EQ(json["listIDs"], Json::array());
    EXPECT_EQ(json["cache"], Json::array());
    EXPECT_EQ(json["projectLinks"], Json::object());

    TaskIntegrationState s;
    s.isConnected = true;
    s.listIDs = {"L2", "L1"};
    s.selectedTask = reference("undated");
    // The values go by position, so reordering the fields of ExternalTask could silently swap the
    // neighbouring flags here.
    s.cache = {ExternalTask{reference(), false, false, true, true, Date(10), true, 5, Date(2)}};
    s.pending = PendingTaskAction{reference(), false, Date(33.5)};
    s.refreshedAt = Date(725760000);
    s.preferences.order = TaskIntegrationPreferences::Order::list;
    s.projectLinks = {{"L1", UUID::random()}, {"L2", UUID::random()}};
    // Going through text, not just the Json object, also checks that fractional dates and the
    // random UUIDs survive being printed and parsed.
    EXPECT_EQ(TaskIntegrationState::fromJSON(parse(platform::json::dump(s.toJSON()))), s);
}
