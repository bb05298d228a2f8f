#pragma once

// A task source scripted by the test: the lists and tasks it holds, how it answers, and what it
// was asked. Answers read the contents when they are given, and are posted to the loop, or, while
// `holdsAnswers`, kept until the test gives them, so that a test can act while a request is out.

#include "platform/runloop/RunLoop.h"
#include "tasks/TaskProvider.h"
#include "tasks/TaskProviderError.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

class FakeTaskProvider final : public TaskProvider {
public:
    explicit FakeTaskProvider(platform::RunLoop& loop) : loop_(loop) {}

    // What the source holds: the lists in title order, every task of every list (open or not) in
    // the source's order.
    std::vector<ExternalTaskList> taskLists;
    std::vector<ExternalTask> allTasks;

    bool hasAccess = true;
    // What an access request answers: an error, or whether access is given (which sets `hasAccess`).
    std::optional<TaskError> accessError;
    bool grantsAccess = true;
    // Fetches of lists and tasks fail with this while it is set.
    std::optional<TaskError> fetchError;
    // Single-task answers by task id ("reminders:list:task:occurrence"), in place of the contents.
    // Otherwise a task is found by its task id, and then must be in the reference's list and at
    // its occurrence.
    std::map<std::string, TaskError> lookupErrors;
    // Writes fail with this while it is set.
    std::optional<TaskError> writeError;
    bool holdsAnswers = false;

    int accessRequests = 0;
    int listFetches = 0;
    std::vector<std::set<std::string>> taskFetches;
    std::vector<std::string> lookups;   // task ids
    std::vector<std::pair<std::string, bool>> writes;
    int applicationLaunches = 0;

    // Gives the first held answer; false when none is held.
    bool answerNext() {
        if (held_.empty()) return false;
        auto give = std::move(held_.front());
        held_.pop_front();
        give();
        return true;
    }
    // Gives the held answers in the order they were asked for, with those they lead to; returns how many.
    int answerPending() {
        int count = 0;
        while (!held_.empty()) {
            auto give = std::move(held_.front());
            held_.pop_front();
            give();
            ++count;
        }
        return count;
    }
    std::size_t heldAnswers() const { return held_.size(); }
    void announceChange() {
        if (onChange) onChange();
    }
    ExternalTask* find(const std::string& id) {
        for (auto& task : allTasks)
            if (task.id() == id) return &task;
        return nullptr;
    }

    void requestAccess(std::function<void(std::optional<TaskError>)> completion) override {
        ++accessRequests;
        answer([this, completion] {
            if (accessError) return completion(*accessError);
            hasAccess = grantsAccess;
            completion(grantsAccess ? std::nullopt : std::optional<TaskError>(denied()));
        });
    }
    void lists(std::function<void(TaskResult<std::vector<ExternalTaskList>>)> completion) override {
        ++listFetches;
        answer([this, completion] {
            if (!hasAccess) return completion(denied());
            if (fetchError) return completion(*fetchError);
            auto result = taskLists;
            for (auto& list : result) {
                list.openCount = 0;
                for (const auto& task : allTasks)
                    if (task.reference.listID == list.id && !task.isCompleted) ++*list.openCount;
            }
            completion(std::move(result));
        });
    }
    void tasks(std::set<std::string> listIDs,
               std::function<void(TaskResult<std::vector<ExternalTask>>)> completion) override {
        taskFetches.push_back(listIDs);
        answer([this, listIDs, completion] {
            if (!hasAccess) return completion(denied());
            if (fetchError) return completion(*fetchError);
            std::vector<ExternalTask> open;
            for (const auto& task : allTasks)
                if (listIDs.contains(task.reference.listID) && !task.isCompleted) open.push_back(task);
            completion(std::move(open));
        });
    }
    void task(ExternalTaskReference reference, std::function<void(TaskResult<ExternalTask>)> completion) override {
        lookups.push_back(reference.id());
        answer([this, reference, completion] { completion(lookUp(reference)); });
    }
    void setCompleted(ExternalTaskReference reference, bool completed,
                      std::function<void(TaskResult<ExternalTask>)> completion) override {
        writes.emplace_back(reference.id(), completed);
        answer([this, reference, completed, completion] {
            auto found = lookUp(reference);
            if (!found.ok()) return completion(found);
            if (writeError) return completion(*writeError);
            find(reference.id())->isCompleted = completed;
            found.value().isCompleted = completed;
            completion(found);
        });
    }
    void openApp() override { ++applicationLaunches; }

private:
    static TaskError denied() { return TaskError(TaskProviderError(TaskProviderError::accessDenied)); }

    TaskResult<ExternalTask> lookUp(const ExternalTaskReference& reference) {
        if (!hasAccess) return denied();
        if (auto error = lookupErrors.find(reference.id()); error != lookupErrors.end()) return error->second;
        // Found by its task id, like the real source: then the list and the occurrence must match.
        for (const auto& task : allTasks) {
            if (task.reference.taskID != reference.taskID) continue;
            if (task.reference.listID != reference.listID) break;
            if (task.reference.occurrence != reference.occurrence)
                return TaskError(TaskProviderError(TaskProviderError::occurrenceChanged));
            return task;
        }
        return TaskError(TaskProviderError(TaskProviderError::unavailable));
    }

    void answer(std::function<void()> give) {
        if (holdsAnswers) {
            held_.push_back(std::move(give));
            return;
        }
        std::weak_ptr<bool> alive = alive_;
        loop_.post([alive, give = std::move(give)] {
            if (alive.lock()) give();
        });
    }

    platform::RunLoop& loop_;
    std::deque<std::function<void()>> held_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane::testing
