/*
 * Checks how planted objects are cut into forest chapters and what is derived from them. The
 * chapter tests feed shuffled objects in and look at the boundaries around 500, the order inside a
 * chapter, selection and caching. The lookup test follows the two links between a session and its
 * object, one stored on each side, including cases where they disagree. The metrics tests plant
 * linked pairs through a fixture and break single links or lengths to see which trees lose their
 * recorded time.
 */
#include "stats/metrics/ChapterProjectMetrics.h"
#include "stats/metrics/ForestArchiveChapters.h"
#include "stats/metrics/WorldObjectLookups.h"

#include "StatsFixtures.h"

#include "world/layout/ForestLayoutCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace chapters_test {

using namespace orvane;
using namespace orvane::statstest;

namespace {

// Object i is planted at second i, so a date tells the planting position. The shuffle with a fixed
// seed makes the chapter code sort for itself.
std::vector<WorldObject> objectsPlanted(std::size_t count) {
    std::vector<WorldObject> objects;
    for (std::size_t i = 0; i < count; ++i) objects.push_back(plantedObject(Date(static_cast<double>(i))));
    std::shuffle(objects.begin(), objects.end(), std::mt19937(3));
    return objects;
}

const auto& layouts = ForestLayoutCatalog::templates();

} // namespace

// With n objects there are n / 500 + 1 chapters: 0 and 499 give one, 500 gives two and 2001 gives
// five. The last chapter is the one still being planted and may be empty.
TEST(ArchiveChapters, EveryForestUpToTheOneThatReceivesTheNextObject) {
    auto none = forestArchiveChapters({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], (ForestArchiveChapter{0, layouts[0].id, layouts[0].displayName, 500, {}}));
    EXPECT_EQ(none[0].title(), "Tannewyk \u00B7 Chapter 1");
    EXPECT_FALSE(none[0].isArchived());

    auto almost = forestArchiveChapters(objectsPlanted(499));
    ASSERT_EQ(almost.size(), 1u);
    EXPECT_EQ(almost[0].objects.size(), 499u);

    // The 500th object completes the first chapter, and the next one opens at once without waiting
    // for object 501.
    auto full = forestArchiveChapters(objectsPlanted(500));
    ASSERT_EQ(full.size(), 2u);
    EXPECT_TRUE(full[0].isArchived());
    EXPECT_TRUE(full[1].objects.empty());
    EXPECT_EQ(full[1].layoutID, layouts[1].id);
    EXPECT_EQ(full[1].title(), "Tannewyk \u00B7 Chapter 2");

    const auto objects = objectsPlanted(2001);
    auto five = forestArchiveChapters(objects);
    ASSERT_EQ(five.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(five[i].isArchived());
    // The layouts repeat: the chapter at index 4 starts again with the first template.
    EXPECT_EQ(five[4].layoutID, layouts[0].id);
    ASSERT_EQ(five[4].objects.size(), 1u);
    EXPECT_EQ(five[4].objects[0].createdAt, Date(2000));
    // The chapter at index 2 begins with object 1000, so its entry 7 was planted at second 1007.
    EXPECT_EQ(five[2].objects[7].createdAt, Date(1007)); // planting order inside a chapter
}

TEST(ArchiveChapters, EqualTimesFallInOrderOfTheIdText) {
    // The three objects are copies of one and share its id, so each must be given its own before
    // sorting.
    std::vector<WorldObject> objects(3, plantedObject(Date(5)));
    objects[0].id = idNumber(3);
    objects[1].id = idNumber(1);
    objects[2].id = idNumber(2);
    const auto chapter = forestArchiveChapters(objects)[0];
    EXPECT_EQ(chapter.objects[0].id, idNumber(1));
    EXPECT_EQ(chapter.objects[2].id, idNumber(3));
}

// With 501 objects the second chapter holds exactly one. A selection is kept if its object is in
// the chapter; otherwise it moves to the chapter's last object, and without a chapter or objects
// there is none.
TEST(ArchiveChapters, LookingUpAndSelectingInChapters) {
    const auto objects = objectsPlanted(501);
    const auto chapters = forestArchiveChapters(objects);
    const UUID inSecond = chapters[1].objects[0].id, inFirst = chapters[0].objects[10].id;
    EXPECT_EQ(archiveChapterIndex(inSecond, chapters), 1);
    EXPECT_EQ(archiveChapterIndex(inFirst, chapters), 0);
    EXPECT_FALSE(archiveChapterIndex(UUID::random(), chapters));
    EXPECT_FALSE(archiveChapterIndex(std::nullopt, chapters));

    EXPECT_EQ(chapterObjectSelection(inFirst, &chapters[0]), inFirst);
    EXPECT_EQ(chapterObjectSelection(inSecond, &chapters[0]), chapters[0].objects.back().id);
    EXPECT_EQ(chapterObjectSelection(std::nullopt, &chapters[0]), chapters[0].objects.back().id);
    EXPECT_FALSE(chapterObjectSelection(inFirst, nullptr));
    const ForestArchiveChapter empty{2, "x", "X", 500, {}};
    EXPECT_FALSE(chapterObjectSelection(inFirst, &empty));
}

TEST(ArchiveChapters, TheCacheDerivesAgainOnlyWhenTheWorldChanges) {
    platform::Published<WorldState> world(WorldState{objectsPlanted(3), 0});
    ForestArchiveChapterCache cache;
    const auto* first = &cache.chapters(world);
    EXPECT_EQ(first->at(0).objects.size(), 3u);
    // The same address is expected while the world has not been modified.
    EXPECT_EQ(&cache.chapters(world), first);

    // Two objects are added, but one lies in another world, so the chapter grows from 3 to 4 and
    // not to 5.
    world.modify([](WorldState& state) {
        state.objects.push_back(plantedObject(Date(100)));
        auto other = plantedObject(Date(101));
        other.worldID = "elsewhere";
        state.objects.push_back(other);
    });
    EXPECT_EQ(cache.chapters(world).at(0).objects.size(), 4u); // only the first world's objects
}

TEST(WorldObjectLookups, WhatASessionGrewAndWhoGrewAnObject) {
    FocusSession session = focusSession(Date(1000), 1500);
    // Passing true also changes the session captured by reference, which then names the new
    // object. The session must therefore be copied into the list below only after this has been
    // called.
    auto fromSession = [&](bool named) {
        auto o = plantedObject(Date(1000));
        o.createdFromSessionId = session.id;
        if (named) session.generatedObjectId = o.id;
        return o;
    };
    const WorldObject stranger = plantedObject(Date(1000));
    const WorldObject grown = fromSession(true);
    std::vector<WorldObject> objects{stranger, grown};
    // The lookups return addresses inside the vectors passed in, so a result must not be kept
    // across a push_back.
    EXPECT_EQ(worldObjectGrownBySession(&session, objects), &objects[1]);
    EXPECT_TRUE(sessionGrewWorldObject(session, grown));
    std::vector<FocusSession> sessions{focusSession(Date(5), 5), session};
    EXPECT_EQ(sessionThatGrewWorldObject(&objects[1], sessions), &sessions[1]);
    EXPECT_EQ(sessionThatGrewWorldObject(&objects[0], sessions), nullptr);
    EXPECT_EQ(sessionThatGrewWorldObject(nullptr, sessions), nullptr);
    EXPECT_EQ(worldObjectGrownBySession(nullptr, objects), nullptr);

    // The named object came from another session: the only object created from this one wins.
    session.generatedObjectId = stranger.id;
    // The two questions part ways here. Looking for the session's object falls back to the single
    // one created from it, but asking whether the session grew that object says no, since the
    // session names a different one.
    EXPECT_EQ(worldObjectGrownBySession(&session, objects), &objects[1]);
    EXPECT_FALSE(sessionGrewWorldObject(session, grown));

    // No name and two objects: no single answer, but each one was grown by it.
    session.generatedObjectId.reset();
    objects.push_back(fromSession(false));
    EXPECT_EQ(worldObjectGrownBySession(&session, objects), nullptr);
    EXPECT_TRUE(sessionGrewWorldObject(session, objects[1]));
    EXPECT_TRUE(sessionGrewWorldObject(session, objects[2]));

    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto change : {+[](FocusSession& s) { s.status = SessionStatus::cancelled; },
                        +[](FocusSession& s) { s.status = SessionStatus::paused; },
                        +[](FocusSession& s) { s.kind = SessionKind::shortBreak; }}) {
        FocusSession other = session;
        change(other);
        // One of the two candidates is removed first, so that a null result comes from the changed
        // session and not from having two answers. The candidate is put back for the next round.
        objects.pop_back();
        EXPECT_EQ(worldObjectGrownBySession(&other, objects), nullptr);
        EXPECT_FALSE(sessionGrewWorldObject(other, objects[1]));
        objects.push_back(fromSession(false));
    }
}

namespace {

// A chapter of trees, each created from a session of `sessions`, by project.
struct ChapterFixture {
    std::vector<FocusSession> sessions;
    std::vector<WorldObject> objects;

    // Adds a session and an object that point at each other. Objects are dated by their position,
    // so they keep the order of the calls. The returned reference is good only until the next
    // call, which may move the vector; the matching session is the last in its list.
    WorldObject& plant(std::optional<UUID> projectID, double seconds) {
        FocusSession s = focusSession(Date(1000), seconds, projectID);
        WorldObject o = plantedObject(Date(static_cast<double>(objects.size())), projectID);
        o.createdFromSessionId = s.id;
        s.generatedObjectId = o.id;
        sessions.push_back(s);
        objects.push_back(o);
        return objects.back();
    }
    ForestArchiveChapter chapter() const { return forestArchiveChapters(objects)[0]; }
    ChapterProjectMetrics metrics(const std::vector<FocusProject>& projects) const {
        return chapterProjectMetrics(chapter(), objects, sessions, projects);
    }
};

} // namespace

// Four trees and 3000 seconds: the first project holds 2 / 4 = 0.5 of the trees and 2100 / 3000 =
// 0.7 of the time.
TEST(ChapterProjectMetrics, SharesOfTreesAndRecordedTime) {
    const UUID work = idNumber(1), gone = idNumber(2);
    ChapterFixture f;
    f.plant(work, 1500);
    f.plant(work, 600);
    f.plant(std::nullopt, 900);
    // A length of zero is still a recorded session, so this tree is not missing; it has a time
    // share of 0 rather than none.
    f.plant(gone, 0);
    const auto m = f.metrics({project(work, "Work", "#00AA00")});
    EXPECT_EQ(m.focusSeconds, 3000);
    EXPECT_EQ(m.missingSessionCount, 0);
    ASSERT_EQ(m.projects.size(), 3u);
    EXPECT_EQ(m.projects[0], (ChapterProjectShare{work, "Work", "#00AA00", 2, 0.5, 2100, 0.7}));
    EXPECT_EQ(m.projects[1], (ChapterProjectShare{std::nullopt, "Unassigned", "#8E8E93", 1, 0.25, 900, 0.3}));
    EXPECT_EQ(m.projects[2], (ChapterProjectShare{gone, "Archived Project", "#8E8E93", 1, 0.25, 0, 0.0}));
    EXPECT_EQ(m.projects[1].id(), "unassigned");
    EXPECT_EQ(m.projects[2].id(), gone.string());
    double trees = 0, time = 0;
    for (const auto& share : m.projects) {
        trees += share.treeShare;
        time += *share.timeShare;
    }
    EXPECT_DOUBLE_EQ(trees, 1);
    EXPECT_DOUBLE_EQ(time, 1);
}

// Adding 1e308 twice would overflow to infinity and spoil the share. Counted as a day each, the
// two give 172800 seconds and a share of exactly 1.
TEST(ChapterProjectMetrics, LengthsNearTheLimitOfANumberCountADay) {
    const UUID work = idNumber(1);
    ChapterFixture f;
    f.plant(work, 1e308);
    f.plant(work, 1e308);
    const auto m = f.metrics({project(work, "Work", "#00AA00")});
    EXPECT_EQ(m.focusSeconds, 2 * 86400.0);
    ASSERT_EQ(m.projects.size(), 1u);
    EXPECT_EQ(m.projects[0].timeShare, 1.0);
}

TEST(ChapterProjectMetrics, TreesWithoutAUsableSessionAreMissing) {
    ChapterFixture f;
    f.plant(idNumber(3), 100);                               // duplicated session id
    // With the session listed twice under one id there is no single match, so neither copy is
    // used.
    f.sessions.push_back(f.sessions.back());
    f.plant(idNumber(4), -5);                                // negative length
    f.plant(idNumber(4), std::numeric_limits<double>::infinity());
    f.plant(idNumber(4), std::nan(""));
    f.plant(idNumber(5), 100).createdFromSessionId = UUID::random(); // no session at all
    f.plant(idNumber(5), 100);
    // The session just planted is the last one, so these edits hit the tree from the line before.
    f.sessions.back().status = SessionStatus::cancelled;
    f.plant(idNumber(5), 100);
    f.sessions.back().kind = SessionKind::longBreak;
    f.plant(idNumber(6), 100);
    f.sessions.back().generatedObjectId = UUID::random(); // names another object
    const auto m = f.metrics({project(idNumber(3), "beta"), project(idNumber(4), "Alpha"), project(idNumber(5), "alpha"),
                              project(idNumber(6), "Gamma")});
    EXPECT_EQ(m.focusSeconds, 0);
    // One tree for the first project, three each for the next two and one for the last make 8,
    // none with usable time.
    EXPECT_EQ(m.missingSessionCount, 8);
    std::vector<std::string> order;
    for (const auto& share : m.projects) {
        order.push_back(share.name);
        EXPECT_EQ(share.focusSeconds, 0);
        // With a total of zero there is nothing to divide by, so the share is absent instead of 0.
        EXPECT_FALSE(share.timeShare);
    }
    // Case is ignored when names decide; by plain bytes Gamma would come before beta.
    EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma"})); // Alpha and alpha by id text
}

TEST(ChapterProjectMetrics, OnlyTheChaptersOwnTreesCount) {
    ChapterFixture f;
    for (int i = 0; i < 501; ++i) f.plant(idNumber(1), 60);
    const auto chapters = forestArchiveChapters(f.objects);
    // The full object and session lists are passed in, yet only the one tree of the second chapter
    // may count.
    const auto second = chapterProjectMetrics(chapters[1], f.objects, f.sessions, {});
    EXPECT_EQ(second.focusSeconds, 60);
    ASSERT_EQ(second.projects.size(), 1u);
    EXPECT_EQ(second.projects[0].treeCount, 1);
    EXPECT_EQ(chapterProjectMetrics(ForestArchiveChapter{}, f.objects, f.sessions, {}), ChapterProjectMetrics{});
}

} // namespace chapters_test
