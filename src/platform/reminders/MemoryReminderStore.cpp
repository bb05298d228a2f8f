/*
 * Serves task lists from public fields, so a caller scripts the contents and failures and then
 * reads counters of what was asked. Counters go up during the call itself, while fields are read
 * only when the posted answer runs, so a change made between the two shows in the answer.
 * Completions and change notices all pass through one helper that posts to the run loop and drops
 * them once the store is destroyed.
 */
#include "platform/reminders/MemoryReminderStore.h"

#include "platform/runloop/RunLoop.h"

namespace orvane::platform::reminders {

MemoryReminderStore::MemoryReminderStore(RunLoop& loop) : loop_(loop) {}

// Queued answers capture `this`; releasing the only strong reference makes their weak pointers
// expire, so they do nothing afterwards.
MemoryReminderStore::~MemoryReminderStore() { alive_.reset(); }

void MemoryReminderStore::answer(std::function<void()> give) {
    std::weak_ptr<bool> alive = alive_;
    loop_.post([alive, give = std::move(give)] {
        if (alive.lock()) give();
    });
}

void MemoryReminderStore::announceChange() {
    answer([this] {
        if (onChange) onChange();
    });
}

void MemoryReminderStore::authorizationStatus(std::function<void(ReminderAuthorization)> completion) {
    answer([this, completion = std::move(completion)] { completion(authorization); });
}

void MemoryReminderStore::requestAccess(std::function<void(ReminderResult<bool>)> completion) {
    ++accessRequests;
    answer([this, completion = std::move(completion)] {
        // An error leaves `authorization` as it was.
        if (accessError) return completion(*accessError);
        authorization = grantsAccess ? ReminderAuthorization::fullAccess : ReminderAuthorization::denied;
        completion(grantsAccess);
    });
}

void MemoryReminderStore::lists(std::function<void(ReminderResult<std::vector<ReminderList>>)> completion) {
    answer([this, completion = std::move(completion)] {
        if (readError) return completion(*readError);
        completion(taskLists);
    });
}

void MemoryReminderStore::openReminders(std::set<std::string> listIDs,
                                        std::function<void(ReminderResult<std::vector<Reminder>>)> completion) {
    ++fetches;
    answer([this, listIDs = std::move(listIDs), completion = std::move(completion)] {
        if (readError) return completion(*readError);
        std::vector<Reminder> open;
        // Walking the lists outside and the tasks inside groups the result by list, in `taskLists`
        // order; a task whose list is not in `taskLists` is left out.
        for (const auto& list : taskLists) {
            if (!listIDs.contains(list.id)) continue;
            for (const auto& r : reminders)
                if (r.listID == list.id && !r.isCompleted) open.push_back(r);
        }
        // The tasks are already copied, so what this hook changes does not alter the answer.
        if (duringFetch) duringFetch();
        completion(std::move(open));
    });
}

void MemoryReminderStore::reminder(std::string reminderID, std::string listID,
                                   std::function<void(ReminderResult<std::optional<Reminder>>)> completion) {
    ++lookups;
    answer([this, reminderID = std::move(reminderID), listID = std::move(listID), completion = std::move(completion)] {
        if (readError) return completion(*readError);
        const Reminder* found = nullptr;
        // Any id match is kept until one in `listID` replaces it: with t1 in A and then B, asking
        // for B gives B's, asking for C gives A's.
        for (const auto& r : reminders)
            if (r.id == reminderID && (!found || r.listID == listID)) found = &r;
        completion(found ? std::optional<Reminder>(*found) : std::nullopt);
    });
}

void MemoryReminderStore::setCompleted(std::string reminderID, std::string listID, bool completed,
                                       std::function<void(std::optional<ReminderStoreError>)> completion) {
    ++writes;
    answer([this, reminderID = std::move(reminderID), listID = std::move(listID), completed,
            completion = std::move(completion)] {
        if (writeError) return completion(*writeError);
        // Unlike the lookup, both ids must match here; there is no fallback to another list.
        for (auto& r : reminders)
            if (r.id == reminderID && r.listID == listID) {
                r.isCompleted = completed;
                return completion(std::nullopt);
            }
        completion(ReminderStoreError{"no task " + reminderID + " in " + listID});
    });
}

void MemoryReminderStore::reset() { ++resets; }

void MemoryReminderStore::openTaskApplication() { ++applicationLaunches; }

} // namespace orvane::platform::reminders
