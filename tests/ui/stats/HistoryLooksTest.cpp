/*
 * Brings the History page into five states and takes a light and a dark snapshot of each. A test
 * stores its sessions, makes the first d() call with the window size, acts on the page and then
 * calls both(). The order matters, because d() launches and builds the driver once and ignores the
 * size on later calls.
 */
#include "HistoryFixture.h"

#include "support/SnapshotSupport.h"

namespace orvane {
namespace {

using namespace platform::ui;

// The page as people see it, in both appearances; the images are committed under snapshots/.
struct HistoryLooks : testing::HistoryFixture {
    FocusProject book = project("Book", "#C0674A");
    FocusProject garden = project("Garden", "#5C8A4D");

    void week() {
        auto a = session(local(3, 2, 9, 5), 25, book.id, "Outline chapter two");
        auto b = session(local(3, 2, 7, 40), 50, garden.id, "Sketch the spring beds");
        auto dropped = cancelled(local(3, 2, 6, 55), 12, 25, book.id, "Answer the editor");
        auto y1 = session(local(3, 1, 16, 10), 25, book.id);
        auto y2 = session(local(3, 1, 14, 0), 45, garden.id, "Order seeds");
        y2.timerPresetName = "Classic 25/5";
        auto f = session(local(2, 27, 10, 0), 25, std::nullopt, "Plan the week");
        // tree() writes the new object's id into its session, so it has to run before storeAll()
        // copies the sessions into its list. The cancelled session gets no tree.
        auto ta = tree(a, "birch"), tb = tree(b, "blossom"), ty1 = tree(y1, "oak"), ty2 = tree(y2, "ginkgo"), tf = tree(f, "sugi");
        storeAll({a, b, dropped, y1, y2, f}, {ta, tb, ty1, ty2, tf}, {book, garden});
    }
    void both(const std::string& name) {
        // Both images come from one driver, so the selection, open days and typed text carry over
        // from light to dark.
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            d().setColorScheme(scheme);
            snapshot(d(), "history-" + name + (scheme == ColorScheme::light ? "-light" : "-dark"));
        }
    }
};

TEST_F(HistoryLooks, EmptyHistory) {
    d({1000, 680});
    both("empty");
}

TEST_F(HistoryLooks, TwoDaysOpenWithACompletedSessionSelected) {
    week();
    d({1000, 680});
    d().tap(d().text("Yesterday"));
    both("two-days");
}

TEST_F(HistoryLooks, NoMatches) {
    week();
    d({1000, 680});
    d().tap(d().label("Search sessions"));
    // No intention or project name stored by week() contains this word.
    d().type("quince");
    both("no-matches");
}

TEST_F(HistoryLooks, ACancelledSessionSelected) {
    week();
    d({1000, 680});
    d().tap(d().text("Answer the editor"));
    both("cancelled");
}

TEST_F(HistoryLooks, ACompletedSessionPreparedAgain) {
    week();
    d({1000, 680});
    d().tap(d().text("Sketch the spring beds"));
    d().tap(d().text("Copy the intention"));
    d().tap(d().text("Repeat this focus"));
    // The detail column is 320 wide at the right of the window, so x 800 of 1000 lies over it and
    // the scroll moves the details, not the list.
    d().scroll({800, 500}, 0, -400);  // down to the message under the buttons
    both("completed");
}

} // namespace
} // namespace orvane
