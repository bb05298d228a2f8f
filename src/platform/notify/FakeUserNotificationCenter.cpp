/*
 * Answers questions about notifications from plain fields that a test sets and reads. Each
 * question goes through answer(), which posts it to the loop or, while holdsAnswers is set, queues
 * it in held_. add() and removePendingRequests() act at once, so their changes show in an answer
 * that is still outstanding.
 */
#include "platform/notify/FakeUserNotificationCenter.h"

#include "platform/runloop/RunLoop.h"

namespace orvane::platform::notify {

FakeUserNotificationCenter::FakeUserNotificationCenter(RunLoop& loop) : loop_(loop) {}

void FakeUserNotificationCenter::answer(std::function<void()> give) {
    if (holdsAnswers)
        held_.push_back(std::move(give));
    else
        loop_.post(std::move(give));
}

int FakeUserNotificationCenter::answerPending() {
    int count = 0;
    // Each answer leaves the queue before it runs, because its completion may ask something new.
    // With holdsAnswers still set, that new question joins the queue and is answered and counted
    // in this same call.
    while (!held_.empty()) {
        auto give = std::move(held_.front());
        held_.pop_front();
        give();
        ++count;
    }
    return count;
}

void FakeUserNotificationCenter::authorizationStatus(std::function<void(NotificationAuthorizationStatus)> completion) {
    ++statusQueries;
    answer([this, completion = std::move(completion)] { completion(status); });
}

void FakeUserNotificationCenter::requestAuthorization(AuthorizationOptions options,
                                                      std::function<void(bool granted)> completion) {
    authorizationRequests.push_back(options);
    answer([this, completion = std::move(completion)] {
        // Of two requests made while undecided, the first answer settles the status and the second
        // leaves it alone.
        if (status == NotificationAuthorizationStatus::notDetermined)
            status = grantsAuthorization ? NotificationAuthorizationStatus::authorized
                                         : NotificationAuthorizationStatus::denied;
        completion(grantsAuthorization);
    });
}

void FakeUserNotificationCenter::add(NotificationRequest request) {
    if (request.trigger) {
        std::string id = request.identifier;
        pending[id] = std::move(request);
    } else {
        delivered.push_back(std::move(request));
    }
}

void FakeUserNotificationCenter::removePendingRequests(std::vector<std::string> identifiers) {
    // Unknown identifiers erase nothing, yet the whole list is still recorded.
    for (const auto& id : identifiers) pending.erase(id);
    removals.push_back(std::move(identifiers));
}

void FakeUserNotificationCenter::pendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) {
    answer([this, completion = std::move(completion)] {
        std::vector<NotificationRequest> list;
        for (const auto& [id, request] : pending) list.push_back(request);
        completion(list);
    });
}

} // namespace orvane::platform::notify
