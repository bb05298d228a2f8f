/*
 * Checks what a history row says and shows: first the subtitle text on its own, then the drawn row
 * with its image, fill, text and accessibility state. The tests store sessions, world objects and
 * projects, find a row by the title written in it, and inspect the button around that title.
 * Titles therefore have to be distinct within a test.
 */
#include "HistoryFixture.h"

#include "ui/design/DesignTestSupport.h"

namespace orvane {
namespace {

using namespace platform::ui;
using test::describe;

struct HistoryRow : testing::HistoryFixture {
    FocusProject book = project("Book");

    // The image drawn in a row: the sprite's file name, or the symbol's name with its colour.
    std::string iconOf(std::string_view rowText) {
        auto row = buttonAround(rowText);
        // A sprite wins over a symbol, and only the first one is reported. The symbol branch needs
        // a symbol that has a fill, since both are used unchecked.
        if (auto sprites = spritesUnder(row); !sprites.empty()) return sprites.front().first;
        auto symbol = row.find([](const Node& n) { return n.kind() == NodeKind::symbol; });
        return static_cast<const SymbolNode&>(symbol.node()).name() + " " + describe(*symbol.fill());
    }
    // The fill behind a row's label, none when nothing is drawn there.
    std::optional<std::string> fillOf(std::string_view rowText) {
        auto shapes = test::shapesUnder(buttonAround(rowText));
        // Shapes under 50 points high and shapes without a fill are passed over, so small
        // decorations do not count as the row's fill.
        for (auto& s : shapes)
            if (s.frame().height >= 50 && s.fill()) return describe(*s.fill());
        return std::nullopt;
    }
};

TEST_F(HistoryRow, SubtitlesGiveTheTimesAndWhatTheTitleDoesNotSay) {
    storeAll({}, {}, {book});
    launch();
    auto s = session(local(3, 2, 9, 5), 25, book.id, "Outline chapter two");
    EXPECT_EQ(SessionExplorerView::rowSubtitle(s, c(), calendar), "9:05 AM – 9:30 AM · Book");
    // Without an intention the row is titled by its project, so the subtitle leaves the project
    // out.
    s.focusIntention.reset();
    EXPECT_EQ(SessionExplorerView::rowSubtitle(s, c(), calendar), "9:05 AM – 9:30 AM");
    // The end comes from the 10 minutes that were focused, not from the 25: 2:00 PM gives 2:10 PM.
    auto dropped = cancelled(local(3, 2, 14, 0), 10, 25, std::nullopt, "Inbox zero");
    EXPECT_EQ(SessionExplorerView::rowSubtitle(dropped, c(), calendar), "2:00 PM – 2:10 PM · Unassigned · ended early");
    // A missing end time leaves a dash in its place, while "ended early" stays because it does not
    // depend on that time.
    dropped.endedAt.reset();
    dropped.focusIntention.reset();
    EXPECT_EQ(SessionExplorerView::rowSubtitle(dropped, c(), calendar), "2:00 PM – — · ended early");
}

TEST_F(HistoryRow, RowsShowWhatTheSessionGrewItsTitleAndItsDuration) {
    auto planted = session(local(3, 2, 9, 5), 25, book.id, "Outline chapter two");
    auto birch = tree(planted, "birch");
    auto removed = session(local(3, 2, 8, 0), 30, book.id, "Tree was removed");
    // A random id matches no stored object, so the image has to come from the species kept on the
    // session.
    removed.generatedObjectId = UUID::random();
    removed.rewardTreeSpeciesID = "sugi";
    auto bare = session(local(3, 2, 7, 0), 20, std::nullopt);
    auto dropped = cancelled(local(3, 2, 6, 0), 10, 25, book.id, "Gave up");
    // These 1,500 minutes give clock times that look one hour apart; only the duration tells the
    // full length.
    auto marathon = session(local(3, 1, 2, 0), 25 * 60, book.id, "Marathon");   // ends at 3:00 AM today
    storeAll({planted, removed, bare, dropped, marathon}, {birch}, {book});

    EXPECT_EQ(iconOf("Outline chapter two"), "birch_mature_v2.png");
    EXPECT_EQ(iconOf("Tree was removed"), "sugi_mature_v2.png");
    d().setColorScheme(ColorScheme::dark);
    EXPECT_EQ(iconOf("Unassigned"), "leaf #F5EAD8@0.42");
    EXPECT_EQ(iconOf("Gave up"), "xmark.circle #B68B56");

    EXPECT_EQ(buttonAround("Outline chapter two").text(), "Outline chapter two 9:05 AM – 9:30 AM · Book 25 min");
    EXPECT_EQ(buttonAround("Unassigned").text(), "Unassigned 7:00 AM – 7:20 AM 20 min");
    EXPECT_EQ(buttonAround("Gave up").text(), "Gave up 6:00 AM – 6:10 AM · Book · ended early 10 min");
    // A session shows its own length, even beyond the day that caps it in totals.
    EXPECT_EQ(buttonAround("Marathon").text(), "Marathon 2:00 AM – 3:00 AM · Book 25 hr");
    EXPECT_EQ(d().text("Outline chapter two").font(), Font::named("Figtree-SemiBold", 14));
    EXPECT_EQ(elementStartingWith("Gave up").value, "Cancelled");
    // This row has no visible wording for its outcome, so the accessibility value is what tells
    // it.
    EXPECT_EQ(elementStartingWith("Unassigned").value, "Completed");
}

TEST_F(HistoryRow, OnlyTheSelectedRowHasTheFillAndTheSelectedTrait) {
    storeAll({session(local(3, 2, 9, 0), 25, book.id, "First"), session(local(3, 2, 8, 0), 25, book.id, "Second")}, {}, {book});
    d().setColorScheme(ColorScheme::light);
    EXPECT_EQ(fillOf("First"), "#E1EECC");
    EXPECT_EQ(fillOf("Second"), std::nullopt);
    EXPECT_TRUE(elementStartingWith("First").has(AccessibilityTrait::selected));
    EXPECT_FALSE(elementStartingWith("Second").has(AccessibilityTrait::selected));
    // The rows start with First selected without a tap; this one must clear it as well as select
    // Second.
    d().tap(d().text("Second"));
    EXPECT_EQ(fillOf("First"), std::nullopt);
    d().setColorScheme(ColorScheme::dark);
    EXPECT_EQ(fillOf("Second"), "#2B3826");
    EXPECT_FALSE(elementStartingWith("First").has(AccessibilityTrait::selected));
    EXPECT_TRUE(elementStartingWith("Second").has(AccessibilityTrait::selected));
}

} // namespace
} // namespace orvane
