/*
 * Turns past focus sessions into offers to repeat them, and finds and words what a session grew. A
 * setup takes its minutes from the planned length; the list of recent setups then filters
 * sessions, orders them by end and drops repeats. The outcome sentence picks "a" or "an" from the
 * first user-perceived character of the name, which is why firstCharacter is tested here too.
 */
#include "stats/SessionRepeatSetup.h"
#include "stats/history/FirstCharacter.h"
#include "stats/history/SessionExplorerSupport.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace repeat_setup_test {

using namespace orvane;
using namespace orvane::statstest;
namespace support = orvane::SessionExplorerSupport;

TEST(RepeatSetup, MinutesComeFromThePlannedLength) {
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are rounded to the nearest minute and then held within 1 to 180: 89 / 60 = 1.48
    // gives 1, 90 / 60 = 1.5 gives 2, and 200 minutes become 180. NaN gives the minimum, and each
    // infinity gives the bound on its side.
    const std::vector<std::pair<double, std::int64_t>> table{
        {1500, 25}, {89, 1}, {90, 2}, {0, 1}, {29, 1}, {30, 1}, {10830, 180}, {12000, 180}, {-600, 1},
        {std::nan(""), 1}, {inf, 180}, {-inf, 1}, {1e300, 180}};
    for (auto [seconds, minutes] : table) EXPECT_EQ(repeatDurationMinutes(seconds), minutes) << seconds;

    auto s = focusSession(Date(100), 1000, idNumber(1));
    // Planned and actual length differ on purpose: the actual 1000 seconds would round to 17
    // minutes, the planned 1500 give 25.
    s.plannedDurationSeconds = 1500;
    s.focusIntention = "Draft";
    EXPECT_EQ(SessionRepeatSetup::of(s), (SessionRepeatSetup{s.id, idNumber(1), 25, std::string("Draft")}));
    EXPECT_FALSE(SessionRepeatSetup::of(focusSession(Date(100), 60)).projectID);
}

namespace {

FocusSession planned(Date end, double plannedSeconds, std::optional<UUID> project, std::string intention = "") {
    auto s = focusSession(end, plannedSeconds, project);
    s.focusIntention = intention;
    return s;
}

// Dereferences projectID unchecked, so it may only be given setups that have a project.
std::vector<std::pair<UUID, std::int64_t>> offers(const std::vector<SessionRepeatSetup>& setups) {
    std::vector<std::pair<UUID, std::int64_t>> pairs;
    for (const auto& s : setups) pairs.emplace_back(*s.projectID, s.durationMinutes);
    return pairs;
}

} // namespace

TEST(RepeatSetup, RecentSetupsAreTheNewestDistinctOffers) {
    const UUID a = idNumber(1), b = idNumber(2), archived = idNumber(3);
    const std::set<UUID> available{a, b};
    // By end time the usable offers are a/25, a/50, b/10 and b/15. The oldest, 1524 seconds, also
    // rounds to 25 minutes for the same project, so it is a repeat and the newer session with its
    // intention stands for both.
    std::vector<FocusSession> sessions{
        planned(Date(10), 1524, a, "older"),
        planned(Date(90), 1500, a, "newest"),
        planned(Date(80), 3000, a),
        planned(Date(85), 1500, archived),
        planned(Date(70), 600, b),
        planned(Date(60), 900, b),
        planned(Date(95), 1200, std::nullopt),
        withKind(planned(Date(99), 300, a), SessionKind::shortBreak),
    };
    // Newer than every usable session, so it would lead the offers if cancelled focus were let in.
    sessions.push_back(planned(Date(98), 2400, b));
    sessions.back().status = SessionStatus::cancelled;

    const auto three = support::recentRepeatSetups(sessions, available, 3);
    EXPECT_EQ(offers(three), (std::vector<std::pair<UUID, std::int64_t>>{{a, 25}, {a, 50}, {b, 10}}));
    EXPECT_EQ(three[0].focusIntention, "newest");
    EXPECT_EQ(three[0].sourceSessionID, sessions[1].id);
    // The limit counts offers after filtering and removing repeats, so a larger one yields just
    // the four there are.
    EXPECT_EQ(support::recentRepeatSetups(sessions, available, 10).size(), 4u);
    EXPECT_TRUE(support::recentRepeatSetups(sessions, available, 0).empty());
    EXPECT_TRUE(support::recentRepeatSetups(sessions, {}, 3).empty());
}

TEST(RepeatSetup, WhatASessionGrew) {
    auto s = focusSession(Date(100), 1500);
    s.worldID = "tannewyk";
    WorldObject fromSession = plantedObject(Date(100));
    fromSession.createdFromSessionId = s.id;
    fromSession.treeSpeciesID = "birch";
    WorldObject named = plantedObject(Date(100));
    named.worldID = "other";
    named.treeSpeciesID = "pine";

    // The object the session names wins over the one that points back to the session, even though
    // that one comes first in the list.
    s.generatedObjectId = named.id;
    EXPECT_EQ(support::grownWorldElement(s, {fromSession, named}), (support::GrownWorldElement{"other", "pine"}));
    EXPECT_EQ(support::grownWorldElement(s, {fromSession}), (support::GrownWorldElement{"tannewyk", "birch"}));
    EXPECT_FALSE(support::grownWorldElement(s, {}));
    // With no object found, the reward species is enough, placed in the session's own world.
    s.rewardTreeSpeciesID = "maple";
    EXPECT_EQ(support::grownWorldElement(s, {}), (support::GrownWorldElement{"tannewyk", "maple"}));
    s.status = SessionStatus::cancelled;
    EXPECT_FALSE(support::grownWorldElement(s, {fromSession, named}));
}

TEST(RepeatSetup, OutcomeSentenceAndItsArticle) {
    EXPECT_EQ(support::outcomeSentence(SessionStatus::cancelled, std::string("Oak")),
              "That focus ended early, so nothing was planted.");
    EXPECT_EQ(support::outcomeSentence(SessionStatus::completed, std::nullopt),
              "That focus is saved, but no world element grew.");
    EXPECT_EQ(support::outcomeSentence(SessionStatus::completed, std::string()),
              "That focus is saved, but no world element grew.");
    // Only a plain A, E, I, O or U in either case takes "an". An accented E takes "a" whether it
    // is one code point or an E with a combining accent, and a leading space is not skipped.
    const std::vector<std::pair<std::string, std::string>> table{
        {"Oak", "an"}, {"elm", "an"}, {"Ivy", "an"}, {"apple", "an"}, {"umbrella pine", "an"}, {"Yew", "a"},
        {"\u00C9rable", "a"}, {"E\u0301rable", "a"}, {" Oak", "a"}, {"Birch", "a"}};
    for (const auto& [name, article] : table)
        EXPECT_EQ(support::outcomeSentence(SessionStatus::completed, name),
                  "That one grew " + article + " " + name + ". It is still standing.")
            << name;
}

TEST(RepeatSetup, FirstCharacterIsOneUserPerceivedCharacter) {
    EXPECT_FALSE(firstCharacter(""));
    EXPECT_EQ(firstCharacter("Oak"), "O");
    EXPECT_EQ(firstCharacter("E\u0301rable"), "E\u0301");
    // Two regional indicators make one flag, so both code points are returned together.
    EXPECT_EQ(firstCharacter("\U0001F1E9\U0001F1EA flag"), "\U0001F1E9\U0001F1EA");
    EXPECT_EQ(firstCharacter(" x"), " ");
}

} // namespace repeat_setup_test
