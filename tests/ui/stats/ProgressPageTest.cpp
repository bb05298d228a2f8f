// The Progress page through the view tree: what it shows for a history, how the period picker and
// the chart's selection behave, and that pointing at the chart reuses the page's snapshot.

#include "ProgressPageFixture.h"

#include "platform/ui/Shape.h"
#include "session/FocusAppController.h"
#include "stats/progress/ProgressSnapshotIndex.h"
#include "support/ProcessSettings.h"
#include "ui/stats/progress/GentleInsightsCard.h"
#include "ui/stats/progress/RecentDaysCard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace orvane;
using namespace orvane::statstest;
using namespace orvane::platform::ui;

namespace {

constexpr double minute = 60;

// The day-axis label `text` (the axis is set at 8 points, so "4" is not a tile's figure).
Inspected axisLabel(ViewDriver& d, const std::string& text) {
    for (auto& found : d.texts(text))
        if (found.font().size == 8) return found;
    throw std::logic_error("no axis label " + text);
}

std::vector<Inspected> bars(ViewDriver& d) {
    return d.findAll([](const Node& n) { return n.kind() == NodeKind::shape && n.accessibility.value.has_value(); });
}

// The vertical middle of the plot, halfway between the axis's "0" and its top value.
double plotMiddle(ViewDriver& d, const std::string& topLabel) {
    return (axisLabel(d, "0").frame().midY() + axisLabel(d, topLabel).frame().midY()) / 2;
}

// The detail strip's row: the day's heading and its legend, read as one text.
std::string stripText(ViewDriver& d) {
    auto headings = d.findAll([](const Node& n) {
        if (n.kind() != NodeKind::text) return false;
        const std::string text = Inspected(const_cast<Node*>(&n)).text();
        return text.find(" · ") != std::string::npos && text.find("day, ") != std::string::npos;
    });
    if (headings.size() != 1) throw std::logic_error("expected one heading, found " + std::to_string(headings.size()));
    Inspected row = headings[0];
    while (row && !row.accessibility().label) row = row.parent();
    return row.text();
}

Inspected dashedRule(ViewDriver& d) {
    auto rules = d.findAll([](const Node& n) { return n.kind() == NodeKind::shape && n.frame().width == 1 && n.frame().height > 50; });
    if (rules.size() != 1) throw std::logic_error("expected one rule, found " + std::to_string(rules.size()));
    return rules[0];
}

std::string hexOf(const RGBA& c) { return Color(RGBA{c.r, c.g, c.b, 1}).hexString(); }

// The dashboard hands the page its controller (never called here: it only has to compile).
[[maybe_unused]] inline View pageOf(const FocusAppController& controller) { return ProgressDashboardView(controller, [] {}); }

} // namespace

TEST(ProgressPage, WithoutAnySessionEveryFigureIsZeroAndTheNoteShows) {
    ProgressPage page;
    auto d = page.driver();
    for (const char* text : {"Progress", "March 2026 · all worlds", "Focused time", "0 min", "on 0 days", "0%", "0 world elements",
                             "median · average 0 min", "No focus yet", "NO STREAKS HERE",
                             "ORVANE counts days you focused, never days you missed. Nothing in a world dies if you skip a week.",
                             "Completed sessions will build this comparison.",
                             "A few completed sessions will reveal your natural focus patterns.",
                             "No focused time on this day."})
        EXPECT_TRUE(d->text(text)) << text;
    EXPECT_EQ(d->texts("0 min").size(), 2u);  // focused time and typical session
    EXPECT_TRUE(bars(*d).empty());
    // The minutes axis runs to 60; today is marked and shown in the strip.
    for (const char* value : {"0", "20 min", "40 min", "1 hr"}) EXPECT_TRUE(axisLabel(*d, value)) << value;
    EXPECT_NEAR(dashedRule(*d).frame().midX(), axisLabel(*d, "4").frame().midX(), 0.01);
    EXPECT_EQ(stripText(*d), "Wednesday, March 4 · No focused time No focused time on this day.");
    EXPECT_EQ(hexOf(d->pixel({5, 5})), "#101510");
    d->tap(d->text("Manage projects"));
    EXPECT_EQ(page.manageProjects, 1);
}

TEST(ProgressPage, OneSessionFillsTheTilesAndHidesTheNote) {
    ProgressPage page;
    page.add(focusSession(page.today(10), 25 * minute));
    auto d = page.driver();
    for (const char* text : {"on 1 day", "100%", "1 world element", "median · average 25 min", "25 min total · 1 focus day"})
        EXPECT_TRUE(d->text(text)) << text;
    EXPECT_EQ(d->texts("25 min").size(), 3u);  // two tiles and the column's total
    EXPECT_THROW(d->text("NO STREAKS HERE").frame(), std::logic_error);
    EXPECT_EQ(stripText(*d), "Wednesday, March 4 · 25 min · 1 session Unassigned 25 min");
}

TEST(ProgressPage, FollowsMidnightAndASetClockAsAFreshPageShowsThem) {
    ProgressPage page;
    // Midnight comes in the user's zone, the one the page's calendar is in.
    orvane::testing::ScopedCalendar current(page.calendar);
    page.add(focusSession(page.today(10), 25 * minute));
    page.loop.advance(page.today(23, 0) + 58 * minute - page.now());
    auto d = page.driver();
    d->update();
    page.loop.advance(4 * minute);  // the 14-day axis moves on to tomorrow
    EXPECT_EQ(d->shownTexts(), page.driver()->shownTexts()) << "after midnight";
    page.loop.setNow(page.now() + 3 * 86400);
    page.loop.runUntilIdle();
    EXPECT_EQ(d->shownTexts(), page.driver()->shownTexts()) << "after the clock was set";
}

TEST(ProgressPage, OnlyCancelledSessionsKeepTheNote) {
    ProgressPage page;
    page.add(focusSession(page.today(10), 25 * minute, std::nullopt, SessionStatus::cancelled));
    auto d = page.driver();
    EXPECT_TRUE(d->text("NO STREAKS HERE"));
    EXPECT_TRUE(d->text("0%"));
    EXPECT_TRUE(bars(*d).empty());
    EXPECT_TRUE(axisLabel(*d, "4"));
}

TEST(ProgressPage, DaysStackTheirProjectsWithTotalsOnTop) {
    ProgressPage page;
    const UUID blue = idNumber(1), green = idNumber(2), gone = idNumber(3);
    page.projects.set({project(blue, "Writing", "#3A7BD5"), project(green, "Reading", "#56A05B")});
    page.add(focusSession(page.today(9, 2), 40 * minute, blue));
    page.add(focusSession(page.today(11, 2), 20 * minute, green));
    page.add(focusSession(page.today(9, 1), 65 * minute));
    page.add(focusSession(page.today(9, 5), 30 * minute, gone));
    auto d = page.driver();
    const std::string monday = "Monday, March 2, 2026, ";
    Rect writing = d->label(monday + "Writing").frame(), reading = d->label(monday + "Reading").frame();
    EXPECT_NEAR(writing.y, reading.maxY(), 0.01);   // the larger project at the bottom
    EXPECT_NEAR(writing.height, 2 * reading.height, 0.01);
    EXPECT_NEAR(writing.midX(), axisLabel(*d, "2").frame().midX(), 0.01);
    const Rect sixty = d->text("1 hr").frame();
    EXPECT_NEAR(sixty.midX(), writing.midX(), 0.01);
    EXPECT_NEAR(sixty.maxY(), reading.y - 3, 0.01);
    EXPECT_EQ(d->text("1 hr").font(), Font::named("Figtree-SemiBold", 8).monospacedDigit());
    // 65 minutes: a compact total above, the full form for assistive technology.
    EXPECT_TRUE(d->text("1h 5m"));
    EXPECT_EQ(d->label("Tuesday, March 3, 2026, Unassigned").accessibility().value, "1 hr 5 min");
    EXPECT_EQ(d->label(monday + "Writing").accessibility().value, "40 min");
    // Colours: the project's own, and the neutral grey without a project or for one that is gone.
    EXPECT_EQ(*d->label(monday + "Writing").fill(), (RGBA{58 / 255.0, 123 / 255.0, 213 / 255.0, 1}));
    EXPECT_EQ(hexOf(*d->label("Tuesday, March 3, 2026, Unassigned").fill()), "#8E8E93");
    EXPECT_EQ(hexOf(*d->label("Friday, February 27, 2026, Archived Project").fill()), "#8E8E93");
    // Unchosen, the latest day with focus is marked: yesterday.
    EXPECT_NEAR(dashedRule(*d).frame().midX(), axisLabel(*d, "3").frame().midX(), 0.01);
    EXPECT_EQ(*dashedRule(*d).strokeStyle(), (StrokeStyle{.lineWidth = 1, .dash = {3, 3}}));
    EXPECT_EQ(d->text("2 hr 35 min total · 3 focus days").font(), Font::named("Figtree-Regular", 13));
    // The chart reads as one container of its bars.
    auto chart = d->accessibilityElement("Focused time by day and project for the last 14 days");
    EXPECT_EQ(chart.hint, "Select a day to show its focus details below the chart");
    std::vector<std::string> read;
    for (const auto& bar : chart.children) read.push_back(bar.label + ": " + bar.value);
    EXPECT_EQ(read, (std::vector<std::string>{"Friday, February 27, 2026, Archived Project: 30 min", "Monday, March 2, 2026, Writing: 40 min",
                                              "Monday, March 2, 2026, Reading: 20 min", "Tuesday, March 3, 2026, Unassigned: 1 hr 5 min"}));
}

TEST(ProgressPage, PointingAtADayShowsItWithoutANewSnapshot) {
    ProgressPage page;
    const UUID writing = idNumber(1);
    page.projects.set({project(writing, "Writing", "#3A7BD5")});
    page.add(focusSession(page.today(9, 2), 45 * minute, writing));
    page.add(focusSession(page.today(9, 1), 80 * minute / 2, writing));
    page.add(focusSession(page.today(11, 1), 80 * minute / 4));
    page.add(focusSession(page.today(13, 1), 80 * minute / 4));
    auto d = page.driver();
    d->update();
    const auto made = ProgressSnapshotIndex::snapshotsMade();
    const double middle = plotMiddle(*d, "1.7 hr");
    const double monday = axisLabel(*d, "2").frame().midX(), sunday = axisLabel(*d, "Mar 1").frame().midX();
    const double slot = monday - sunday;
    EXPECT_EQ(stripText(*d), "Tuesday, March 3 · 1 hr 20 min · 3 sessions Writing 40 min Unassigned 40 min");

    d->hover({monday, middle});
    EXPECT_EQ(stripText(*d), "Monday, March 2 · 45 min · 1 session Writing 45 min");
    EXPECT_NEAR(dashedRule(*d).frame().midX(), monday, 0.01);
    // The gap between two columns belongs to the slot it lies in.
    d->hover({sunday + slot * 0.45, middle});
    EXPECT_EQ(stripText(*d), "Sunday, March 1 · No focused time No focused time on this day.");
    // Off the plot, out of the window: the last choice stays.
    d->hover({monday, axisLabel(*d, "2").frame().midY()});
    d->leaveWindow();
    EXPECT_EQ(stripText(*d), "Sunday, March 1 · No focused time No focused time on this day.");
    // A click on the axis labels changes nothing; one on a column chooses its day.
    d->tap(axisLabel(*d, "2"));
    EXPECT_EQ(stripText(*d), "Sunday, March 1 · No focused time No focused time on this day.");
    d->tap(Point{axisLabel(*d, "Feb 19").frame().midX(), middle});
    EXPECT_EQ(stripText(*d), "Thursday, February 19 · No focused time No focused time on this day.");
    EXPECT_EQ(ProgressSnapshotIndex::snapshotsMade(), made);

    // The strip is one container read as the day's full date; each legend entry one element.
    auto strip = d->accessibilityElement("Thursday, February 19, 2026");
    EXPECT_TRUE(strip.node);
    d->hover({monday, middle});
    EXPECT_TRUE(d->accessibilityElement("Writing 45 min").node);
    // A new session is a new snapshot, and the chosen day survives it.
    page.add(focusSession(page.today(14), 10 * minute));
    EXPECT_EQ(stripText(*d), "Monday, March 2 · 45 min · 1 session Writing 45 min");
    EXPECT_EQ(ProgressSnapshotIndex::snapshotsMade(), made + 1);
}

TEST(ProgressPage, TheWeekSoFarMovesOnWithTheInstantWhileThePageStaysOpen) {
    ProgressPage page;
    page.add(focusSession(page.today(10, 2), 30 * minute));   // this Monday
    page.add(focusSession(page.today(16, 7), 60 * minute));   // last Wednesday, ending at 16:00
    auto d = page.driver();
    EXPECT_TRUE(d->text("+30 min"));
    const auto made = ProgressSnapshotIndex::snapshotsMade();

    // At 17:00 last week had caught up by then; a hover redraws the page in the same day.
    d->advance(2 * 3600);
    d->hover({axisLabel(*d, "2").frame().midX(), plotMiddle(*d, "1 hr")});
    EXPECT_EQ(stripText(*d), "Monday, March 2 · 30 min · 1 session Unassigned 30 min");
    EXPECT_TRUE(d->text("\u221230 min"));
    EXPECT_TRUE(d->text("You focused 30 min less than at this point last week."));
    EXPECT_FALSE(d->text("+30 min"));
    // Everything else of the day was kept.
    EXPECT_EQ(ProgressSnapshotIndex::snapshotsMade(), made);
}

TEST(ProgressPage, ThePeriodPickerShowsThePeriodInOnePlace) {
    ProgressPage page;
    page.add(focusSession(calendarIn("Europe/Berlin").addingDays(page.today(9), -60), 30 * minute));
    auto d = page.driver();
    auto segment = [&](const char* title) {
        Inspected n = d->text(title);
        while (n && std::string_view(n.node().kindName()) != "Button") n = n.parent();
        return n.accessibility().has(AccessibilityTrait::selected);
    };
    EXPECT_TRUE(segment("Month"));
    EXPECT_TRUE(d->text("More"));
    EXPECT_TRUE(d->text("0 min"));
    const auto made = ProgressSnapshotIndex::snapshotsMade();

    d->tap(d->label("More periods"));
    ASSERT_EQ(d->presentations().size(), 1u);
    d->tap(d->text("All time"));
    for (const char* title : {"Week", "Month", "Year"}) EXPECT_FALSE(segment(title)) << title;
    EXPECT_TRUE(d->text("All time"));
    EXPECT_TRUE(d->text("All time · all worlds"));
    EXPECT_TRUE(d->text("30 min"));
    EXPECT_EQ(ProgressSnapshotIndex::snapshotsMade(), made + 1);

    d->tap(d->text("Week"));
    EXPECT_TRUE(segment("Week"));
    EXPECT_TRUE(d->text("More"));
    EXPECT_TRUE(d->text("This week · all worlds"));
    // The menu marks the current period when it is one of its own.
    d->tap(d->label("More periods"));
    d->tap(d->text("Last 30 days"));
    EXPECT_TRUE(d->text("Last 30 days · all worlds"));
}

TEST(ProgressPage, TilesShareTheRowAndTheColumnsKeepTheirWidths) {
    ProgressPage page;
    auto d = page.driver({1000, 900});
    auto tile = [&](const char* title) {
        for (const auto& e : d->accessibilityElements())
            if (e.label.rfind(title, 0) == 0) return e.frame;
        throw std::logic_error(std::string("no tile ") + title);
    };
    EXPECT_NEAR(tile("Focused time").width, 286.36, 0.01);
    EXPECT_NEAR(tile("Sessions").width, 204.55, 0.01);
    EXPECT_NEAR(tile("Focused time").x, 32, 0.01);
    EXPECT_NEAR(tile("Typical session").maxX(), 968, 0.01);
    EXPECT_NEAR(tile("Focused time").height, 104, 1);
    // The side column is 300 points wide at the trailing edge.
    const Rect insights = d->text("Gentle insights").frame();
    EXPECT_NEAR(insights.x, 968 - 300 + 20, 0.01);
    EXPECT_EQ(d->text("Progress").font(), Font::named("Caprasimo-Regular", 40));
}

TEST(ProgressPage, ProjectsInTwoColumnsBusiestFirst) {
    ProgressPage page;
    std::vector<FocusProject> list;
    for (int i = 0; i < 7; ++i) {
        list.push_back(project(idNumber(10 + i), "Project " + std::string(1, static_cast<char>('A' + i)), "#3A7BD5"));
        page.add(focusSession(page.today(8 + i), (70 - 10 * i) * minute, list.back().id));
    }
    page.projects.set(list);
    auto d = page.driver();
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(d->text("Project " + std::string(1, static_cast<char>('A' + i))));
    EXPECT_THROW(d->text("Project G").frame(), std::logic_error);
    const Rect a = d->text("Project A").frame(), b = d->text("Project B").frame(), c = d->text("Project C").frame();
    EXPECT_NEAR(a.y, b.y, 0.01);
    EXPECT_GT(b.x, a.x + 100);
    EXPECT_NEAR(c.x, a.x, 0.01);
    EXPECT_GT(c.y, a.y);
    // 70 of 280 minutes; the busiest project's bar is full.
    EXPECT_TRUE(d->text("1 hr 10 min · 25%"));
    EXPECT_TRUE(d->accessibilityElement("Project A, 1 hr 10 min · 25%").node);
}

TEST(ProgressInsightsCard, EntriesWithSeparatorsBetweenThem) {
    auto card = [](std::vector<GentleInsight> insights) {
        auto snapshot = std::make_shared<ProgressDashboardSnapshot>();
        snapshot->gentleInsights = std::move(insights);
        return std::make_unique<ViewDriver>(View(GentleInsightsCard{snapshot}).frame({.width = 300}), Size{300, 600});
    };
    auto separators = [](ViewDriver& d) {
        return d.findAll([](const Node& n) { return n.kind() == NodeKind::shape && std::abs(n.frame().height - 1) < 1e-9; }).size();
    };
    auto insight = [](GentleInsight::Kind kind, std::optional<std::string> highlight) {
        return GentleInsight{kind, "Title " + std::string(toString(kind)), "A message.", "sparkles", std::nullopt, std::move(highlight)};
    };
    EXPECT_TRUE(card({})->text("A few completed sessions will reveal your natural focus patterns."));
    auto one = card({insight(GentleInsight::Kind::focusWindow, std::nullopt)});
    EXPECT_EQ(separators(*one), 0u);
    // Without a highlight the title sits right over the message.
    EXPECT_NEAR(one->text("A message.").frame().y, one->text("Title focusWindow").frame().maxY() + 4, 0.01);
    auto three = card({insight(GentleInsight::Kind::weeklyComparison, "+20%"), insight(GentleInsight::Kind::focusWindow, "Mornings"),
                       insight(GentleInsight::Kind::projectShare, "A very long highlight that cannot possibly fit in the column")});
    EXPECT_EQ(separators(*three), 2u);
    EXPECT_EQ(three->text("+20%").font(), Font::named("Caprasimo-Regular", 24));
    auto longOne = three->text("A very long highlight that cannot possibly fit in the column");
    EXPECT_NEAR(longOne.textScale(), 0.7, 1e-9);
    EXPECT_TRUE(longOne.isTruncated());
}

TEST(ProgressRecentDaysCard, WithoutDaysTheStripSaysSo) {
    auto snapshot = std::make_shared<ProgressDashboardSnapshot>();
    auto selected = Binding<std::optional<Date>>::variable(std::nullopt);
    auto texts = std::make_shared<const RecentDayTexts>();
    ViewDriver d(View(RecentDaysCard{snapshot, texts, selected, std::make_shared<const Calendar>(berlin())}).frame({.width = 600}), {600, 400});
    EXPECT_TRUE(d.text("No focus data is available for the last 14 days."));
    EXPECT_TRUE(d.text("No focus yet"));
}

TEST(ProgressRecentDaysCard, AWideLegendStartsAtItsEnd) {
    ProgressPage page;
    std::vector<FocusProject> list;
    for (int i = 0; i < 8; ++i) {
        list.push_back(project(idNumber(20 + i), "Project number " + std::to_string(i), "#56A05B"));
        page.add(focusSession(page.today(8 + i), (50 - i) * minute, list.back().id));
    }
    page.projects.set(list);
    auto d = page.driver({1000, 900});
    const Rect strip = d->label("Wednesday, March 4, 2026").frame();
    const Rect first = d->text("Project number 0 50 min").frame(), last = d->text("Project number 7 43 min").frame();
    EXPECT_LT(first.x, strip.x);
    EXPECT_LE(last.maxX(), strip.maxX() + 0.01);
    EXPECT_GT(last.maxX(), strip.maxX() - 2);
}
