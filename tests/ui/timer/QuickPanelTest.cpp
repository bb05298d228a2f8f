/*
 * Checks the parts that make up the quick panel: the wordings of today's summary, the header with
 * its buttons, and the row labels of its lists. The wording function is tested on plain numbers
 * and the summary text at shrinking widths. The header runs over a launched controller, with
 * stored sessions and a clock the tests move, and its callbacks record what was pressed. Row
 * labels are measured in a fixed column, where the divider's position gives the row's height.
 */
#include "TimerFixture.h"

#include "platform/foundation/Calendar.h"
#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/ImageNode.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/QuickPanelComponents.h"

#include <gtest/gtest.h>

namespace orvane::quick_panel_test {
namespace {

using namespace platform::ui;
using Destination = DashboardNavigationState::Destination;
using testing::utc;

// A focus without pauses: the start is worked back from the end, and planned, runtime and actual
// durations are all the same.
FocusSession completedFocus(Date end, double seconds) {
    FocusSession s;
    s.id = UUID::random();
    s.kind = SessionKind::focus;
    s.startedAt = end - seconds;
    s.endedAt = end;
    s.plannedDurationSeconds = seconds;
    s.runtimeDurationSeconds = seconds;
    s.actualDurationSeconds = seconds;
    s.status = SessionStatus::completed;
    return s;
}

// Drawn, not just one of the wordings kept aside.
bool isShown(ViewDriver& d, const std::string& text) {
    for (auto& t : d.texts(text))
        if (t.frame().width > 0) return true;
    return false;
}

bool hasHelp(ViewDriver& d, const std::string& help) {
    // A node without help holds an empty optional, which never equals a given text, so such nodes
    // drop out.
    return !d.findAll([&](const Node& n) { return n.help == std::optional(help); }).empty();
}

TEST(QuickPanelSummary, FourWordingsLongestFirst) {
    // 4470 / 60 = 74.5 minutes, which rounds up to 75.
    EXPECT_EQ(todaySummaryWordings(3, 4470),
              (std::vector<std::string>{"Today · 75 min · 3 sessions", "75 min · 3 sessions", "75 min today", "75 min"}));
    EXPECT_EQ(todaySummaryWordings(1, 1500).front(), "Today · 25 min · 1 session");
    EXPECT_EQ(todaySummaryWordings(0, 0).front(), "Today · 0 min · 0 sessions");
    // 89 seconds are 1.48 minutes and give 1; 90 seconds are exactly 1.5 and give 2.
    EXPECT_EQ(todaySummaryWordings(2, 89).front(), "Today · 1 min · 2 sessions");   // halves and more round up
    EXPECT_EQ(todaySummaryWordings(2, 90).front(), "Today · 2 min · 2 sessions");
    // A total that is not a number must read as zero minutes and not reach the text.
    EXPECT_EQ(todaySummaryWordings(1, NAN).back(), "0 min");
}

TEST(QuickPanelSummary, ShowsTheLongestWordingThatFits) {
    auto wordings = todaySummaryWordings(3, 4470);
    std::vector<std::string> shown;
    // Each of the first four widths has room for one wording fewer than the last. At 10 not even
    // the shortest fits, and it is shown all the same.
    for (double width : {400.0, 140.0, 95.0, 60.0, 10.0}) {
        ViewDriver d(View(QuickPanelSummaryText{wordings, OrvanePalette::textSecondary()}).frame({.width = width, .alignment = Alignment::leading()}),
                     {width, 20});
        std::string text;
        // There is no break, so if several wordings were drawn the shortest of them would be
        // recorded and the comparison below would fail at the wider sizes.
        for (const auto& w : wordings)
            if (isShown(d, w)) text = w;
        shown.push_back(text);
        // Whichever wording is drawn, the accessibility label and the help keep the longest one.
        EXPECT_TRUE(d.label(wordings[0]));
        EXPECT_TRUE(hasHelp(d, wordings[0]));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Today · 75 min · 3 sessions", "75 min · 3 sessions", "75 min today", "75 min", "75 min"}));
}

struct Header : testing::TimerFixture {
    std::vector<Destination> navigated;
    int dismissed = 0;
    int toggled = 0;
    std::unique_ptr<ViewDriver> driver;

    // Each call replaces the driver, so a reference returned by an earlier call must not be used
    // after the next one. The recorded counts and destinations carry over.
    ViewDriver& show(bool quickPanel, double width = 344) {
        // A test that has prepared its own state launches by itself; launching again here would
        // disturb it.
        if (!controller) launch();
        // In UTC like the dates from utc(), so the day turns at the midnight the tests reckon
        // with.
        auto calendar = std::make_shared<platform::Calendar>("UTC", 2, "en_US");
        Environment environment = Environment{}.withRunLoop(engine.loop);
        environment.calendar = calendar;
        // Left empty for the popover. Whether a dismiss action exists is the only difference
        // between the two headers, and it decides between the world button and the close button.
        std::function<void()> dismiss;
        if (quickPanel) dismiss = [this] { ++dismissed; };
        driver = std::make_unique<ViewDriver>(
            View(QuickPanelHeader{c(), [this](Destination d) { navigated.push_back(d); }, [this] { ++toggled; }, dismiss}), Size{width, 30},
            environment);
        return *driver;
    }
    std::string symbolOf(const Inspected& button) {
        auto symbol = button.find([](const Node& n) { return n.kind() == NodeKind::symbol; });
        // Without a symbol the name is empty. The cast is to a reference, so a symbol node of
        // another type would throw instead of giving a wrong name.
        return symbol ? dynamic_cast<const SymbolNode&>(symbol.node()).name() : "";
    }
};

TEST_F(Header, ThePopoverOffersTheWorldButtonAndThePanelTheCloseButton) {
    auto& popover = show(false);
    EXPECT_TRUE(popover.label("Hide world from desktop"));
    EXPECT_FALSE(popover.label("Close Quick Focus"));
    popover.tap(popover.label("Open ORVANE"));
    popover.tap(popover.label("Timer settings"));
    // The companion button wears the companion's first sprite cell.
    EXPECT_TRUE(popover.label("Show or hide Pibbet").find([](const Node& n) { return n.kind() == NodeKind::canvas; }));
    popover.tap(popover.label("Show or hide Pibbet"));
    EXPECT_EQ(navigated, (std::vector<Destination>{Destination::dashboard, Destination::timerSettings}));
    EXPECT_EQ(toggled, 1);

    auto& panel = show(true);
    EXPECT_FALSE(panel.label("Hide world from desktop"));
    EXPECT_EQ(symbolOf(panel.label("Close Quick Focus")), "xmark");
    panel.tap(panel.label("Close Quick Focus"));
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(isShown(panel, "ORVANE"));
}

TEST_F(Header, TheWorldButtonShowsAHiddenWorldAgain) {
    launch();
    // A copy: the change takes effect only when it is saved two lines below.
    auto settings = c().wallpaperSettings().get();
    settings.isWallpaperHidden = true;
    c().saveWallpaperSettings(settings);
    auto& d = show(false);
    auto button = d.label("Show world on desktop");
    EXPECT_EQ(symbolOf(button), "rectangle.on.rectangle.slash");
    EXPECT_TRUE(hasHelp(d, "Show world on desktop"));
    d.tap(button);
    EXPECT_FALSE(c().wallpaperSettings().get().isWallpaperHidden);
    // Checked again after a relaunch, so the setting must have been saved and not merely changed
    // in the running controller.
    EXPECT_FALSE(relaunch().wallpaperSettings().get().isWallpaperHidden);
    auto& again = show(false);
    EXPECT_EQ(symbolOf(again.label("Hide world from desktop")), "rectangle.on.rectangle");
}

TEST_F(Header, TodaysSummaryCountsCompletedFocusAndTurnsWithTheDay) {
    // A minute and a half before midnight: the first advance of 60 seconds reaches 23:59:30, still
    // the same day, and the second 00:00:30 on the next.
    engine.loop.setNow(utc(2026, 3, 2, 23, 58, 30));
    openStore();
    // Stored before launch, so the controller starts with them. Three times 1490 is 4470 seconds,
    // shown as 75 minutes; counting yesterday's 1500 as well would give 100 minutes and 4
    // sessions.
    storeSession(completedFocus(utc(2026, 3, 2, 9, 0, 0), 1490));
    storeSession(completedFocus(utc(2026, 3, 2, 11, 0, 0), 1490));
    storeSession(completedFocus(utc(2026, 3, 2, 15, 0, 0), 1490));
    storeSession(completedFocus(utc(2026, 3, 1, 15, 0, 0), 1500));  // yesterday
    launch();
    // Wide enough for the longest wording, so that the text checked does not depend on the
    // fitting.
    auto& d = show(false, 600);
    EXPECT_TRUE(isShown(d, "Today · 75 min · 3 sessions"));
    d.advance(60);
    EXPECT_TRUE(isShown(d, "Today · 75 min · 3 sessions"));
    d.advance(60);  // past midnight
    EXPECT_TRUE(isShown(d, "Today · 0 min · 0 sessions"));
}

TEST_F(Header, AfterTheFirstTreeTheHeaderSaysSo) {
    launch();
    c().startIntroductoryFocus();
    finishActiveSession();
    ASSERT_TRUE(c().didCompleteIntroductoryFocus().get());
    // The same message has a long and a short form: at 600 the shortcut is named, at 344 only the
    // planting is left.
    auto& wide = show(false, 600);
    EXPECT_TRUE(isShown(wide, "First tree planted · Alt+Super+F opens Quick Focus"));
    EXPECT_TRUE(hasHelp(wide, "Use the tray or press Alt+Super+F for Quick Focus."));
    auto& narrow = show(false, 344);
    EXPECT_TRUE(isShown(narrow, "First tree planted"));
}

// A row label in a column of a given row height (none: the default).
View row(std::string title, bool placeholder, std::optional<double> height) {
    // The spacer takes the remaining height and the stack adds no spacing, so the row sits at the
    // top and the divider starts exactly where the row ends.
    View label = QuickPanelListRowLabel{std::move(title), placeholder, "Project", Image::symbol("pencil")};
    if (height) label = label.environment<QuickPanelRowHeightKey>(*height);
    return VStack(0, {label, QuickPanelListDivider{}, Spacer(0)}).frame(300, 200, Alignment::top());
}

// Where the divider under the row starts: the row's height.
double dividerTop(ViewDriver& d) {
    // The divider is recognised by its height of 1, with a little tolerance for layout arithmetic.
    // If none is found, -1 matches no expected height.
    for (auto& shape : d.findAll([](const Node& n) { return n.kind() == NodeKind::shape; }))
        if (std::abs(shape.frame().height - 1) < 0.01) return shape.frame().y;
    return -1;
}

TEST(QuickPanelRowLabel, RowsTakeTheEnvironmentsHeightAndCutLongTitles) {
    ViewDriver standard(row("Thesis", false, std::nullopt), {300, 200});
    // 44 is the default row height; the 38 below comes from the environment and replaces it.
    EXPECT_DOUBLE_EQ(dividerTop(standard), 44);
    EXPECT_EQ(*standard.text("Thesis").fill(), OrvanePalette::textPrimary().resolve(ColorScheme::light));
    ViewDriver tight(row("Thesis", false, 38), {300, 200});
    EXPECT_DOUBLE_EQ(dividerTop(tight), 38);

    std::string longTitle(200, 'w');
    ViewDriver placeholder(row(longTitle, true, std::nullopt), {300, 200});
    auto title = placeholder.text(longTitle);
    EXPECT_TRUE(title.isTruncated());
    // The long title has to be cut, not wrapped: further lines would make it taller than this.
    EXPECT_LE(title.frame().height, 24);
    EXPECT_EQ(*title.fill(), OrvanePalette::textTertiary().resolve(ColorScheme::light));
    EXPECT_TRUE(isShown(placeholder, "Project"));
    // The title must not push the trailing text out: its right edge stays at 288 or less, 12
    // inside the 300 wide column.
    EXPECT_LE(placeholder.text("Project").frame().x + placeholder.text("Project").frame().width, 300 - 12);
    // The cut title can still be read in full through the help.
    EXPECT_TRUE(hasHelp(placeholder, longTitle));
}

} // namespace
} // namespace orvane::quick_panel_test
