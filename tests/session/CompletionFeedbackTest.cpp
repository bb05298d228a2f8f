/*
 * Checks how a finished focus is announced: the wording, the system notification and the sound.
 * The system feedback asks a notification center for its permission status, posts only if that
 * allows it, and plays sounds through a separate player, while the copy goes back to the caller at
 * once. Recording doubles stand in for the center and the player, and the center can hold its
 * answers so that a test decides when they arrive. The fixed texts, the mapping of system status
 * numbers and the counting no-op feedback are checked on their own.
 */
#include "session/FocusCompletionCopy.h"
#include "session/NoopFocusCompletionFeedback.h"
#include "session/SystemFocusCompletionFeedback.h"

#include "RecordingFeedback.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane {
namespace {

using Status = CompletionNotificationAuthorizationStatus;
using testing::RecordingNotificationCenter;
using testing::RecordingSoundPlayer;

struct FeedbackFixture : ::testing::Test {
    std::shared_ptr<RecordingNotificationCenter> center = std::make_shared<RecordingNotificationCenter>();
    // Not owned: it points into the player that the feedback holds, so it is good only while the
    // feedback lives.
    RecordingSoundPlayer* sounds = nullptr;
    std::unique_ptr<SystemFocusCompletionFeedback> feedback;

    FeedbackFixture() {
        auto player = std::make_unique<RecordingSoundPlayer>();
        // Taken before the move below, which leaves the local pointer empty.
        sounds = player.get();
        feedback = std::make_unique<SystemFocusCompletionFeedback>(center, std::move(player));
    }
};

TEST_F(FeedbackFixture, PermissionIsAskedOnceEvenBeforeTheFirstAnswer) {
    center->status = Status::notDetermined;
    // With the answer held back, the second prepare arrives while the first question is still
    // open, and the third after it was answered; neither may ask again.
    center->answersAtOnce = false;
    feedback->prepare();
    feedback->prepare();
    center->answerPending();
    feedback->prepare();
    EXPECT_EQ(center->statusQuestions, 1);
    EXPECT_EQ(center->authorizationRequests, 1);
}

TEST_F(FeedbackFixture, PermissionIsNotAskedOnceDecided) {
    for (auto status : {Status::denied, Status::authorized, Status::unknown}) {
        // Each status gets a new center and feedback, because a feedback asks only once and a
        // reused one would pass without looking at the later statuses.
        auto c = std::make_shared<RecordingNotificationCenter>();
        c->status = status;
        SystemFocusCompletionFeedback f(c, std::make_unique<RecordingSoundPlayer>());
        f.prepare();
        EXPECT_EQ(c->authorizationRequests, 0);
    }
}

TEST_F(FeedbackFixture, DeliveryPostsOnlyWhenAllowedAndSoundsOnlyWhenAsked) {
    struct Case { Status status; bool posts; };
    for (auto c : {Case{Status::authorized, true}, Case{Status::provisional, true}, Case{Status::ephemeral, true},
                   Case{Status::notDetermined, false}, Case{Status::denied, false}, Case{Status::unknown, false}}) {
        // The same feedback serves all six cases, so the status must be read anew for each
        // delivery; one remembered from the first case would post in the denied one.
        center->status = c.status;
        center->posts.clear();
        sounds->played.clear();
        auto copy = feedback->focusCompleted("Oak", "Short Break", true);
        EXPECT_EQ(copy.inlineStatus, "Oak planted. Short Break is ready.");
        EXPECT_EQ(center->posts.size(), c.posts ? 1u : 0u);
        // The sound does not depend on the permission: it plays even where the notification is
        // withheld.
        EXPECT_EQ(sounds->played, std::vector<std::string>{"completion"});
    }
    center->status = Status::authorized;
    center->posts.clear();
    sounds->played.clear();
    // The reverse case: the notification is posted while the sound is turned off by the last
    // argument.
    feedback->deliver(FocusCompletionCopy::presetComplete("Reading", 4), false);
    EXPECT_TRUE(sounds->played.empty());
    ASSERT_EQ(center->posts.size(), 1u);
    EXPECT_EQ(center->posts[0].title, "Preset complete");
}

TEST_F(FeedbackFixture, TheCopyComesBackWithoutWaitingForThePermission) {
    center->answersAtOnce = false;
    auto copy = feedback->deliver(FocusCompletionCopy::nextFocusReady("Reading", 2, 4), false);
    // The text is complete although the permission is still unanswered; the post follows only when
    // the answer comes.
    EXPECT_EQ(copy.inlineStatus, "Focus 2 of 4 ready");
    EXPECT_TRUE(center->posts.empty());
    center->answerPending();
    ASSERT_EQ(center->posts.size(), 1u);
    EXPECT_EQ(center->posts[0].body, "Reading: Focus 2 of 4 is ready when you are.");
}

TEST(FocusCompletionCopy, Texts) {
    EXPECT_EQ(FocusCompletionCopy::focusComplete("Birch", "Long Break"),
              (FocusCompletionCopy{"Birch planted. Long Break is ready.", "Focus complete",
                                   "Birch planted. Long Break is ready."}));
    EXPECT_EQ(FocusCompletionCopy::presetComplete("Reading", 4),
              (FocusCompletionCopy{"Reading complete", "Preset complete", "Reading finished after 4 focus rounds."}));
    EXPECT_EQ(FocusCompletionCopy::nextFocusReady("Reading", 2, 4),
              (FocusCompletionCopy{"Focus 2 of 4 ready", "Next focus ready",
                                   "Reading: Focus 2 of 4 is ready when you are."}));
}

TEST(CompletionNotificationAuthorizationStatus, SystemValuesMapInOrder) {
    // Checks both ends of the known range, 0 and 4, and the first value beyond each, so that a
    // number outside it becomes unknown and never a permission to post.
    EXPECT_EQ(completionNotificationAuthorizationStatus(0), Status::notDetermined);
    EXPECT_EQ(completionNotificationAuthorizationStatus(4), Status::ephemeral);
    EXPECT_EQ(completionNotificationAuthorizationStatus(5), Status::unknown);
    EXPECT_EQ(completionNotificationAuthorizationStatus(-1), Status::unknown);
}

TEST(NoopFocusCompletionFeedback, CountsWhatItIsAsked) {
    NoopFocusCompletionFeedback noop;
    noop.prepare();
    auto copy = noop.focusCompleted("Oak", "Short Break", true);
    noop.focusCompleted("Birch", "Long Break", false);
    noop.playChime();
    noop.playNagAlarm();
    noop.playNagAlarm();
    // The no-op returns the same text as the real feedback, so callers can show it either way.
    EXPECT_EQ(copy, FocusCompletionCopy::focusComplete("Oak", "Short Break"));
    EXPECT_EQ(noop.prepareCount, 1);
    // Both completions are recorded, but only the one that asked for a sound raises the sound
    // count.
    EXPECT_EQ(noop.completions.size(), 2u);
    EXPECT_EQ(noop.completionSoundCount, 1);
    EXPECT_EQ(noop.chimeCount, 1);
    EXPECT_EQ(noop.nagCount, 2);
}

} // namespace
} // namespace orvane
