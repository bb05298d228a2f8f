#include "ChaptersFixture.h"

#include "support/SnapshotSupport.h"

namespace orvane {
namespace {

using namespace platform::ui;

// The page as people see it, in both appearances; the images are committed under snapshots/.
struct ChaptersLooks : testing::ChaptersFixture {
    FocusProject garden = project("Garden", "#5C8A4D");

    // Two chapters: the first full, the second with a few trees of two projects, one of them
    // without its session.
    void twoChapters() {
        std::vector<FocusSession> sessions;
        std::vector<WorldObject> objects;
        plantMany(500, sessions, objects, writing.id);
        plantMany(4, sessions, objects, writing.id);
        plantMany(2, sessions, objects, garden.id);
        sessions.pop_back();  // the last tree's session is gone
        storeAll(sessions, objects, {writing, garden});
    }
    void both(const std::string& name) {
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            p().setColorScheme(scheme);
            for (int i = 0; i < 5; ++i) engine.loop.advance(1);  // the forest draws its frames
            p().update();
            snapshot(p(), "chapters-" + name + (scheme == ColorScheme::light ? "-light" : "-dark"));
        }
    }
};

TEST_F(ChaptersLooks, AnEmptyWorld) { both("empty"); }

TEST_F(ChaptersLooks, TwoChaptersWithTheSecondSelectedAndItsProjects) {
    twoChapters();
    p();
    both("projects");
}

TEST_F(ChaptersLooks, TheDetailsOfATreeAndOfOneWithoutItsSession) {
    twoChapters();
    launch();
    auto trees = forest();
    selection.set(trees[trees.size() - 2].id);
    p();
    both("tree");
    selection.set(trees.back().id);
    p().update();
    both("tree-without-session");
}

} // namespace
} // namespace orvane
