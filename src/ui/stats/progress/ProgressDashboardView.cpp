/*
 * Builds the Progress page for a chosen period, the present instant and the user's calendar. The
 * body registers what it depends on, asks a memo kept in view state for the figures, and hands
 * that one snapshot to the tiles and the cards, so they agree with each other. Choosing a period
 * writes the page's state; the next build then finds a different key in the memo and computes a
 * new snapshot. Two static functions turn a period and a list of days into the short texts shown
 * with them.
 */
#include "ui/stats/progress/ProgressDashboardView.h"

#include "model/world/FocusDurationText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "stats/progress/ProgressDashboardPresentation.h"
#include "stats/progress/ProgressSnapshotIndex.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/stats/progress/GentleInsightsCard.h"
#include "ui/stats/progress/ProjectComparisonCard.h"
#include "ui/stats/progress/RecentDaysCard.h"

#include <algorithm>
#include <memory>

namespace orvane {

using namespace platform::ui;

namespace {

// The page's last snapshot and what it was made from. A redraw for a hover or a click on the
// chart changes none of these and reuses it; a new period, a change of the lists, another zone or
// first weekday, or a new day makes the next one. The weekly comparison alone is taken again at
// every drawing, since "this point last week" moves on with the instant.
class SnapshotMemo {
public:
    // Both are shared and const: a view built earlier can go on holding its snapshot while the
    // memo moves to a newer one.
    struct Figures {
        std::shared_ptr<const ProgressDashboardSnapshot> snapshot;
        std::shared_ptr<const RecentDayTexts> recentDayTexts;
    };

    // Returns a reference to the memo's own member, which the next call may change, so a caller
    // that needs the figures for longer must copy them. The first call finds no snapshot and
    // computes one whatever the key says.
    const Figures& figures(ProgressPeriod period, Date now, const platform::Calendar& calendar, const ProgressDashboardSource& source) {
        Key key{period,
                source.sessionHistory->revision(),
                source.worldState->revision(),
                source.projects->revision(),
                calendar.timeZoneID(),
                calendar.firstWeekday()};
        // The start belongs to the day and the end does not: 23:59 reuses the snapshot, and
        // midnight itself makes a new one. A clock set back before the day's start fails the first
        // test and also makes a new one.
        const bool sameDay = today_.start <= now && now < today_.end;
        if (figures_.snapshot && sameDay && key == key_) {
            // This call gets only the instant and the calendar, no history, so it relies on the
            // index having made a snapshot before. The check for an existing snapshot just above
            // guarantees that.
            if (auto insights = index_.gentleInsights(now, calendar); insights != figures_.snapshot->gentleInsights) {
                // Views may still hold the current snapshot, so the new insights go into a copy
                // and the pointer is swapped. When the insights come out equal, the pointer stays
                // the same and nothing is copied.
                auto moved = std::make_shared<ProgressDashboardSnapshot>(*figures_.snapshot);
                moved->gentleInsights = std::move(insights);
                figures_.snapshot = std::move(moved);
            }
            return figures_;
        }
        auto snapshot = std::make_shared<const ProgressDashboardSnapshot>(index_.makeSnapshot(
            period, now, calendar, *source.sessionHistory, *source.worldState, *source.projects, source.projectName));
        // The recent days and the zone are unchanged by a new period: their texts stay.
        if (!figures_.snapshot || snapshot->recentDays != figures_.snapshot->recentDays || key.zone != key_.zone)
            figures_.recentDayTexts = std::make_shared<const RecentDayTexts>(RecentDayTexts::make(snapshot->recentDays, calendar));
        // The old snapshot and key are replaced only here, because the test above compares the new
        // days and zone with them. Assigned earlier, they would be compared with themselves and
        // the texts would go stale.
        figures_.snapshot = std::move(snapshot);
        key_ = std::move(key);
        // The interval is measured in this calendar's zone. Another zone also changes the key, so
        // an interval from one zone never lets a snapshot pass in another.
        today_ = calendar.dayInterval(now);
        return figures_;
    }

private:
    // The defaulted comparison covers every field, so one difference is enough for a new snapshot.
    // Revisions are only tested for equality, not for order. Any further input the snapshot comes
    // to depend on needs a field here, or changes to it would go unnoticed until something else
    // changed.
    struct Key {
        ProgressPeriod period = defaultProgressPeriod;
        std::uint64_t sessions = 0, world = 0, projects = 0;
        std::string zone;
        int firstWeekday = 0;
        bool operator==(const Key&) const = default;
    };
    // Kept between calls, since the insights of a reused snapshot are taken from it.
    ProgressSnapshotIndex index_;
    Key key_;
    platform::DateInterval today_;
    Figures figures_;
};

// Two controls share one state: the segments offer some periods and the menu others, and both
// write to the same value.
View periodPicker(const State<ProgressPeriod>& period) {
    using Segments = OrvaneSegmentedControl<std::optional<ProgressPeriod>>;
    std::vector<Segments::Option> options;
    for (ProgressPeriod p : progressSegmentedPeriods) options.push_back({p, std::string(shortTitle(p))});
    // A period that is not among the segments reads as none, so no segment claims to be selected
    // while a menu period is in force. Both closures hold their own copy of the state handle, as
    // they run after this function has returned.
    Binding<std::optional<ProgressPeriod>> selection(
        [period]() -> std::optional<ProgressPeriod> {
            const auto& segments = progressSegmentedPeriods;
            if (std::find(segments.begin(), segments.end(), *period) != segments.end()) return *period;
            return std::nullopt;
        },
        [period](std::optional<ProgressPeriod> chosen) {
            // An empty choice is ignored, because the page must have a period at all times.
            if (chosen) period.set(*chosen);
        });

    const auto& menuPeriods = progressMenuPeriods;
    // A period from the menu replaces the label "More" with its own title, so the picker still
    // names the choice when no segment does.
    const bool inMenu = std::find(menuPeriods.begin(), menuPeriods.end(), *period) != menuPeriods.end();
    std::vector<MenuItem> items;
    for (ProgressPeriod p : menuPeriods) {
        MenuItem item = MenuItem::button(std::string(title(p)), [period, p] { period.set(p); });
        if (p == *period) item = item.withSymbol("checkmark");
        items.push_back(std::move(item));
    }
    View more = Menu(Text(inMenu ? std::string(title(*period)) : std::string("More"))
                         .font(Font::named("Figtree-SemiBold", 13))
                         .foreground(OrvanePalette::textPrimary()),
                     std::move(items))
                    .menuStyle(MenuStyle::borderlessButton)
                    .accessibilityLabel("More periods")
                    .fixedSize()
                    .padding(Edges::horizontal, 12)
                    .frame({.height = 38})
                    .background(RoundedRectangle(12).fill(OrvanePalette::controlFill()));

    return HStack(VerticalAlignment::center, 6, {
                      View(Segments{std::move(options), std::move(selection), "Progress period"}).frame({.width = 240}),
                      more,
                  });
}

View header(const State<ProgressPeriod>& period, Date now, const platform::Calendar& calendar) {
    return HStack(VerticalAlignment::bottom, 16, {
                      VStack(HorizontalAlignment::leading, 4, {
                                 Text("Progress").font(OrvaneFont::display40()).foreground(OrvanePalette::textPrimary()),
                                 Text(ProgressDashboardView::periodCaption(*period, now, calendar) + " · all worlds")
                                     .font(OrvaneFont::regular14())
                                     .foreground(OrvanePalette::textSecondary()),
                             }),
                      Spacer(),
                      periodPicker(period),
                  });
}

// The spacer pushes the title to the top and the value and caption to the bottom, which keeps the
// values of tiles with equal captions in line.
View overviewTile(const OverviewTile& tile, double width) {
    std::vector<View> lines{
        Text(tile.title).font(OrvaneFont::semibold12()).foreground(OrvanePalette::textSecondary()),
        Spacer(0),
        Text(tile.value)
            .font(Font::named("Caprasimo-Regular", tile.valueSize).monospacedDigit())
            .foreground(OrvanePalette::textPrimary())
            .lineLimit(1)
            .minimumScaleFactor(0.6),
    };
    if (tile.caption)
        lines.push_back(Text(*tile.caption)
                            .font(OrvaneFont::regular12())
                            .foreground(OrvanePalette::textTertiary())
                            .lineLimit(1)
                            .minimumScaleFactor(0.85));
    // The inner frame grows before the card style is applied, so the card covers the whole tile
    // and not just its text. The width set last limits all of it.
    return VStack(HorizontalAlignment::leading, 4, ViewList(std::move(lines)))
        .padding(EdgeInsets{16, 20, 16, 20})
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::leading()})
        .modifier(OrvaneCardModifier{})
        .accessibilityElement(AccessibilityChildren::combine)
        .frame({.width = width});
}

// The tile widths depend on the width the layout offers, known only inside the reader. The
// snapshot is captured by value to outlive this call, and the fixed height keeps the row from
// taking all the height offered.
View overviewTiles(const std::shared_ptr<const ProgressDashboardSnapshot>& snapshot) {
    return GeometryReader([snapshot](const GeometryProxy& proxy) {
               const OverviewTileWidths widths = overviewTileWidths(proxy.size.width);
               // The qualified name reaches the function in the enclosing namespace that prepares
               // the tiles' data, not this one of the same name that draws them.
               const auto tiles = orvane::overviewTiles(snapshot->summary, snapshot->periodMetrics);
               std::vector<View> views;
               for (std::size_t i = 0; i < tiles.size(); ++i) views.push_back(overviewTile(tiles[i], i == 0 ? widths.first : widths.other));
               return HStack(VerticalAlignment::top, 12, ViewList(std::move(views)));
           })
        .frame({.height = 104});
}

} // namespace

View ProgressDashboardView::body(Context& context) const {
    auto period = context.state(defaultProgressPeriod);
    auto selectedRecentDay = context.state<std::optional<Date>>(std::nullopt);
    // The state holds a pointer, so later builds find the same memo, and filling it during a build
    // does not set the state.
    auto memo = context.state(std::make_shared<SnapshotMemo>());
    // These three sources are the ones whose revisions are in the memo's key: a change in one
    // rebuilds the page, and the key then asks for a new snapshot.
    context.observe(*controller.sessionHistory);
    context.observe(*controller.worldState);
    context.observe(*controller.projects);
    context.observeCalendarDay();

    // The instant and the user's calendar are read each time the page is built, and the page is
    // built again when the day may have changed: "today" moves on after midnight and a new zone
    // or a set clock takes effect at once.
    const auto& shared = context.environment().calendar;
    // A calendar from the environment wins over the system's. It stays shared because the recent
    // days card receives it too, and so reads days as the snapshot does.
    auto calendar = shared ? shared : std::make_shared<const platform::Calendar>(platform::Calendar::current());
    const Date now = context.clock().now();
    // Copied, not referenced, so the snapshot used below stays put even if the memo moves on.
    const auto figures = (*memo)->figures(*period, now, *calendar, controller);
    const auto& snapshot = figures.snapshot;

    View leftColumn = VStack(HorizontalAlignment::center, 20, {
                                 RecentDaysCard{snapshot, figures.recentDayTexts, selectedRecentDay.binding(), calendar},
                                 ProjectComparisonCard{snapshot, onManageProjects},
                             })
                          // No narrower than a window 1024 points wide leaves it beside the
                          // sidebar and the side column.
                          .frame({.minWidth = 400, .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()});
    std::vector<View> sideCards{GentleInsightsCard{snapshot}};
    if (snapshot->summary.completedSessions == 0) sideCards.push_back(ProgressFooterNote{});
    View rightColumn = ScrollView(VStack(HorizontalAlignment::center, 20, ViewList(std::move(sideCards))))
                           .scrollIndicators(ScrollIndicatorVisibility::hidden)
                           .frame({.width = 300});

    // A window too short for the cards scrolls the page.
    return FillingScrollView(VStack(HorizontalAlignment::leading, 20, {
                                        header(period, now, *calendar),
                                        overviewTiles(snapshot),
                                        HStack(VerticalAlignment::top, 20, {leftColumn, rightColumn}).frame({.maxHeight = infinity}),
                                    })
                                 .padding(EdgeInsets{30, 32, 30, 32}))
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .background(View(OrvanePalette::canvas()));
}

// Only the month and the year are spelled out from the instant, as a full month name with its year
// or as the year alone. The other periods are listed without a default, so a compiler can warn
// when a new one is left out, and they fall through to their fixed title.
std::string ProgressDashboardView::periodCaption(ProgressPeriod period, Date now, const platform::Calendar& calendar) {
    switch (period) {
    case ProgressPeriod::thisMonth: return makePosixDateFormatter("MMMM yyyy").string(now, calendar);
    case ProgressPeriod::thisYear: return makePosixDateFormatter("yyyy").string(now, calendar);
    case ProgressPeriod::thisWeek:
    case ProgressPeriod::last30Days:
    case ProgressPeriod::allTime: break;
    }
    return std::string(title(period));
}

// Days of 1500, 0 and 600 seconds give a total of 2100 seconds and 2 focus days, since a day
// without focus adds nothing to the count. An empty list and a list of zeros both end in "No focus
// yet".
std::string ProgressDashboardView::recentDaysSummaryText(const std::vector<DashboardDayMetrics>& recentDays) {
    double total = 0;
    std::int64_t focusDays = 0;
    for (const auto& day : recentDays) {
        total += day.focusSeconds;
        if (day.focusSeconds > 0) ++focusDays;
    }
    if (focusDays == 0) return "No focus yet";
    return formattedFocusDuration(total) + " total · " + std::to_string(focusDays) + (focusDays == 1 ? " focus day" : " focus days");
}

} // namespace orvane
