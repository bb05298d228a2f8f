/*
 * Stands in for the notification center and the sound player by noting calls in public members
 * that a test reads afterwards. A question about the permission is answered inside the call while
 * answersAtOnce is set; otherwise its callback waits in pending_ until answerPending runs.
 */
#pragma once

// Recording doubles of the notification center and the sound player. The center keeps the
// permission answers until the test hands them out, as the system answers later and elsewhere.

#include "session/CompletionNotificationCenter.h"
#include "session/CompletionSoundPlayer.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::testing {

class RecordingNotificationCenter final : public CompletionNotificationCenter {
public:
    struct Post {
        std::string title;
        std::string body;
        bool operator==(const Post&) const = default;
    };

    CompletionNotificationAuthorizationStatus status = CompletionNotificationAuthorizationStatus::authorized;
    bool answersAtOnce = true;
    int statusQuestions = 0;
    int authorizationRequests = 0;
    std::vector<Post> posts;

    void authorizationStatus(std::function<void(CompletionNotificationAuthorizationStatus)> answer) override {
        ++statusQuestions;
        if (answersAtOnce) answer(status);
        else pending_.push_back(std::move(answer));
    }
    void requestAuthorization() override { ++authorizationRequests; }
    void post(const std::string& title, const std::string& body) override { posts.push_back({title, body}); }

    void answerPending() {
        // The list is emptied before the first callback runs, so a callback that asks again
        // appends to a fresh pending_ and not to the vector being looped over. Callbacks get
        // status as it stands now, not as it was when they asked.
        auto answers = std::exchange(pending_, {});
        for (auto& answer : answers) answer(status);
    }

private:
    std::vector<std::function<void(CompletionNotificationAuthorizationStatus)>> pending_;
};

class RecordingSoundPlayer final : public CompletionSoundPlayer {
public:
    std::vector<std::string> played;
    void playCompletion() override { played.push_back("completion"); }
    void playChime() override { played.push_back("chime"); }
    void playNagAlarm() override { played.push_back("nag"); }
};

} // namespace orvane::testing
