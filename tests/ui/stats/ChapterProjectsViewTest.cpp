/*
 * Shows the project card of a chapter with metrics made by hand and reads its texts, so wording,
 * number format and layout are checked apart from the calculation of the shares. chapterOf()
 * supplies the tree count of the header and share() the project rows. Nothing ties the two
 * together, so each test has to keep its totals in step. The last test formats percentages
 * directly, each under a calendar of its own locale.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/TextNode.h"
#include "support/ProcessSettings.h"
#include "ui/stats/chapters/ChapterProjectsView.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;

// The trees are default objects; only their number counts here, against the capacity of 500.
ForestArchiveChapter chapterOf(std::size_t trees) {
    ForestArchiveChapter chapter{0, "woodland-clearing", "Woodland Clearing", 500, {}};
    chapter.objects.resize(trees);
    return chapter;
}

// Shares are fractions, 0.5 for half. An empty timeShare means that no time was recorded and is
// shown as a dash, unlike a share of 0.
ChapterProjectShare share(std::string name, std::int64_t trees, double treeShare, double seconds, std::optional<double> timeShare) {
    return {UUID::random(), std::move(name), "#3366AA", trees, treeShare, seconds, timeShare};
}

struct ChapterProjects : ::testing::Test {
    // Sets the locale for the whole test, so texts such as "66.7%" do not depend on the machine.
    testing::ScopedCalendar currentCalendar{platform::Calendar("Europe/Berlin", 2, "en_US")};
    std::unique_ptr<ViewDriver> show(ForestArchiveChapter chapter, ChapterProjectMetrics metrics, Size size = {310, 600}) {
        return std::make_unique<ViewDriver>(View(ChapterProjectsView{std::move(chapter), std::move(metrics)}), size);
    }
};

TEST_F(ChapterProjects, AChapterWithoutTreesShowsTheInvitationAndNoRows) {
    auto d = show(chapterOf(0), {});
    EXPECT_TRUE(d->text("Project contributions"));
    EXPECT_TRUE(d->text("0 min"));
    EXPECT_TRUE(d->text("Recorded focus time · 0 / 500 trees"));
    // Looks for the exact wording a count of 0 would give; the notice must be left out when no
    // record is incomplete.
    EXPECT_FALSE(d->text(ChapterProjectsView::incompleteRecordsText(0)));
    EXPECT_TRUE(d->text("Complete a focus session to see your first project contribution here."));
}

TEST_F(ChapterProjects, TreesWithoutRecordedTimeAreCountedAndShareNoTime) {
    // After the rows come the total of 0 seconds and the 3 trees without a duration, the 2 and 1
    // of the rows together.
    ChapterProjectMetrics metrics{{share("Book", 2, 2.0 / 3, 0, std::nullopt), share("Garden", 1, 1.0 / 3, 0, std::nullopt)}, 0, 3};
    auto d = show(chapterOf(3), metrics);
    EXPECT_TRUE(d->text("0 min"));
    EXPECT_TRUE(d->text("Recorded focus time · 3 / 500 trees"));
    EXPECT_TRUE(d->text("Incomplete time records: 3 trees have no available session duration. Time shares use recorded time only."));
    EXPECT_FALSE(d->text("Complete a focus session to see your first project contribution here."));
    EXPECT_TRUE(d->text("2 trees · 66.7% of trees"));
    EXPECT_TRUE(d->text("1 tree · 33.3% of trees"));
    // Both rows show the same text, so the matches are counted; a plain search would be content
    // with one. The kind is tested first because the static_cast is valid only for text nodes.
    EXPECT_EQ(d->root().findAll([](const Node& n) {
                  return n.kind() == NodeKind::text && static_cast<const TextNode&>(n).string() == "0 min · — of focus time";
              }).size(),
              2u);
    // "trees" stays plural for one.
    EXPECT_EQ(ChapterProjectsView::incompleteRecordsText(1),
              "Incomplete time records: 1 trees have no available session duration. Time shares use recorded time only.");
}

TEST_F(ChapterProjects, LongNamesWrapAndSharesArePercentages) {
    // Two projects of 1500 seconds each give 25 min and half of the 3000 seconds, which the header
    // shows as 50 min.
    ChapterProjectMetrics metrics{{share("A project with a name far too long for one line of the card", 1, 0.5, 1500, 0.5),
                                   share("Garden", 1, 0.5, 1500, 0.5)},
                                  3000, 0};
    auto d = show(chapterOf(2), metrics);
    auto name = d->text("A project with a name far too long for one line of the card");
    EXPECT_FALSE(name.isTruncated());
    // The one-line name "Garden" serves as the measure: more than one and a half times its height
    // means at least two lines.
    EXPECT_GT(name.frame().height, d->text("Garden").frame().height * 1.5);
    EXPECT_TRUE(d->text("25 min · 50% of focus time"));
    EXPECT_TRUE(d->text("50 min"));
}

TEST_F(ChapterProjects, ContentTallerThanTheCardScrollsInsideIt) {
    ChapterProjectMetrics metrics;
    for (int i = 0; i < 12; ++i) metrics.projects.push_back(share("Project " + std::to_string(i + 1), 1, 1.0 / 12, 60, 1.0 / 12));
    auto d = show(chapterOf(12), metrics, {310, 300});
    const Rect last = d->text("Project 12").frame();
    // The last row must start below the 300 point card, or the scroll that follows would prove
    // nothing.
    EXPECT_GT(last.y, 300);
    d->scroll({150, 150}, 0, -2000);
    EXPECT_LT(d->text("Project 12").frame().maxY(), 300);
    EXPECT_LT(d->text("Project contributions").frame().y, 0);  // scrolled away, the card stays
}

TEST(PercentText, FollowsTheLocaleWithAtMostOneDecimal) {
    struct Case {
        const char* locale;
        double fraction;
        const char* expected;
    };
    // One decimal appears only when it is needed: 1/3 gives 33.3%, but 0.5 gives 50%. 0.0004 is
    // 0.04% and rounds to 0%. French and German put a no-break space before the sign, and German
    // uses a decimal comma.
    for (const Case& k : {Case{"en_US", 0.5, "50%"}, Case{"en_US", 1.0 / 3, "33.3%"}, Case{"en_US", 2.0 / 3, "66.7%"},
                          Case{"en_US", 1, "100%"}, Case{"en_US", 0.0004, "0%"}, Case{"fr_FR", 0.25, "25\u00a0%"},
                          Case{"de_DE", 1.0 / 3, "33,3\u00a0%"}}) {
        platform::Calendar calendar("Europe/Berlin", 2, k.locale);
        EXPECT_EQ(platform::formatPercent(k.fraction, 1, calendar), k.expected) << k.locale << " " << k.fraction;
    }
}

} // namespace
} // namespace orvane
