/*
 * Draws the card of recent days and handles the choice of a day. The body resolves the stored
 * selection to one marked day and hands it to both the chart and the strip below, so the two
 * agree. Pointing or tapping in the chart's overlay goes through selectRecentDayAtLocation, which
 * writes the day to the shared binding, from which the next body reads it again. The date texts
 * are looked up by position, so they must be made from the same list of days as the snapshot
 * holds.
 */
#include "ui/stats/progress/RecentDaysCard.h"

#include "model/world/FocusDurationText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "stats/progress/ProgressDashboardPresentation.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/stats/progress/ProgressDashboardView.h"

#include <cmath>

namespace orvane {

using namespace platform::ui;

namespace {

// Built on first use and then shared by the labels of both axes, so a redraw does not create the
// font again.
const Font& axisFont() {
    static const Font font = Font::named("Figtree-Medium", 8);
    return font;
}

View axisLabel(std::string text) { return Text(std::move(text)).font(axisFont()).foreground(OrvanePalette::textTertiary()); }

// The position of the recent day that starts at `day`.
std::optional<std::size_t> positionOf(const std::vector<DashboardDayMetrics>& days, Date day) {
    // Compares exact instants, not calendar days, so it finds only a value taken from this list; a
    // time later on the same day gives no position.
    for (std::size_t i = 0; i < days.size(); ++i)
        if (days[i].day == day) return i;
    return std::nullopt;
}

Chart recentDaysChart(const std::shared_ptr<const ProgressDashboardSnapshot>& snapshot,
                      const std::shared_ptr<const RecentDayTexts>& texts, const std::optional<DashboardDayMetrics>& marked,
                      const Binding<std::optional<Date>>& selected, const std::shared_ptr<const platform::Calendar>& calendar) {
    Chart chart;
    // The index serves both lists: texts shorter than recentDays would be read past their end
    // here.
    for (std::size_t i = 0; i < snapshot->recentDays.size(); ++i) {
        const DashboardDayMetrics& day = snapshot->recentDays[i];
        chart.days.push_back(day.day);
        const std::string& date = texts->fullDates[i];
        // One bar per project segment, all at the same x, so they stack; a day without segments
        // adds no bar but keeps its place through chart.days. Heights are in minutes, so 5400
        // seconds reach 90.
        for (const auto& segment : day.projectSegments)
            chart.bars.push_back({.x = day.day,
                                  .y = segment.focusSeconds / 60,
                                  .series = segment.id(),
                                  .width = 0.64,
                                  .cornerRadius = 3,
                                  .accessibilityLabel = date + ", " + segment.projectName,
                                  .accessibilityValue = formattedFocusDuration(segment.focusSeconds)});
        // A point of size zero draws nothing itself and only carries the total as text, at the
        // height where the day's stack ends. Days without focus get no text.
        if (day.focusSeconds > 0)
            chart.points.push_back({.x = day.day,
                                    .y = day.focusSeconds / 60,
                                    .symbolSize = 0,
                                    .annotation = Text(compactDurationText(day.focusSeconds))
                                                      .font(Font::named("Figtree-SemiBold", 8).monospacedDigit())
                                                      .foreground(OrvanePalette::textSecondary())
                                                      .lineLimit(1)
                                                      .minimumScaleFactor(0.7),
                                    .annotationSpacing = 3});
    }
    // Without a marked day the chart simply has no rule.
    if (marked)
        chart.rules.push_back({.x = marked->day,
                               .color = OrvanePalette::teal().opacity(0.45),
                               .style = StrokeStyle{.lineWidth = 1, .cap = LineCap::butt, .join = LineJoin::miter, .miterLimit = 10, .dash = {3, 3}}});
    // Keyed by the same segment id that the bars use as their series, which is how a bar finds its
    // project's colour.
    for (const auto& segment : snapshot->recentProjectSegments) chart.colorScale.emplace_back(segment.id(), colorFromHex(segment.colorHex));
    chart.showsLegend = false;
    chart.yDomain = {0, static_cast<double>(snapshot->recentDaysChartMaximumMinutes)};
    chart.yAxis = {.desiredCount = 3, .gridLineWidth = 0.5, .gridLineColor = OrvanePalette::cardBorder(), .label = [](double value) -> std::optional<View> {
                       // Ticks between whole minutes, such as 7.5, get no label. The size limit
                       // also turns away infinity and keeps the cast to a 64-bit integer in range;
                       // NaN already fails the first comparison, as it equals nothing.
                       if (value != std::floor(value) || std::abs(value) > 9e15) return std::nullopt;
                       return axisLabel(minutesAxisLabel(static_cast<std::int64_t>(value)));
                   }};
    // Captures the shared pointers by value, so the snapshot and texts stay alive as long as the
    // chart may ask for labels.
    chart.xAxis.label = [snapshot, texts](Date day) -> std::optional<View> {
        auto position = positionOf(snapshot->recentDays, day);
        // A date that is not the exact start of a recent day stays unlabelled.
        if (!position) return std::nullopt;
        return axisLabel(texts->axisLabels[*position]);
    };
    // An invisible rectangle over the chart receives the pointer. Hover and tap share one handler,
    // so both mark a day by the same rules.
    chart.overlay = [snapshot, calendar, selected](const ChartProxy& proxy) {
        auto select = [snapshot, calendar, selected, proxy](Point location) {
            selectRecentDayAtLocation(location, proxy, snapshot->recentDays, *calendar, selected);
        };
        // The last chosen day stays when the pointer leaves.
        return View(Rectangle().fill(Color::clear()))
            .contentShape(Rectangle())
            .onContinuousHover([select](const HoverPhase& phase) {
                if (phase.isActive()) select(phase.location);
            })
            .onSpatialTap(select);
    };
    chart.accessibilityLabel = "Focused time by day and project for the last 14 days";
    chart.accessibilityHint = "Select a day to show its focus details below the chart";
    return chart;
}

// The projects of the day, scrolled to the end so the smallest show first when they overflow.
View legend(const DashboardDayMetrics& day) {
    std::vector<View> entries;
    for (const auto& segment : day.projectSegments)
        entries.push_back(HStack(VerticalAlignment::center, 6, {
                                     ProjectDot{segment.colorHex, 8},
                                     Text(segment.projectName + " " + formattedFocusDuration(segment.focusSeconds)).lineLimit(1),
                                 })
                              .foreground(OrvanePalette::textSecondary())
                              .accessibilityElement(AccessibilityChildren::combine)
                              .id(ViewID(segment.id())));
    return ScrollView(Axis::horizontal, HStack(VerticalAlignment::center, 14, ViewList(std::move(entries))))
        .scrollIndicators(ScrollIndicatorVisibility::hidden)
        .defaultScrollAnchor(UnitPoint::trailing())
        .fixedSize(false, true);
}

// Shows the marked day's heading, summary and projects. The day is looked up again in recentDays
// because the texts are stored by position.
View detailStrip(const std::optional<DashboardDayMetrics>& day, const std::vector<DashboardDayMetrics>& recentDays,
                 const RecentDayTexts& texts) {
    View content;
    const auto position = day ? positionOf(recentDays, day->day) : std::nullopt;
    // Covers both no marked day and a day missing from the list, so the texts below are indexed
    // only with a position that was found.
    if (!position) {
        content = Text("No focus data is available for the last 14 days.").foreground(OrvanePalette::textTertiary());
    } else {
        View detail = day->projectSegments.empty()
                          ? View(Text("No focused time on this day.").foreground(OrvanePalette::textTertiary()))
                          : legend(*day);
        // The heading and summary are joined into one text so that they share a single line; the
        // layout priority lets them take their width before the project list, which can scroll.
        Text heading = Text(texts.headings[*position]).bold() + Text(" · " + selectedDaySummary(*day));
        content = HStack(VerticalAlignment::firstTextBaseline, 12, {
                             heading.foreground(OrvanePalette::textPrimary()).lineLimit(1).layoutPriority(1),
                             Spacer(8),
                             detail,
                         })
                      .accessibilityElement(AccessibilityChildren::contain)
                      .accessibilityLabel(texts.fullDates[*position]);
    }
    return content.font(OrvaneFont::regular13())
        .padding(EdgeInsets{10, 12, 10, 12})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(12).fill(OrvanePalette::controlFill()));
}

} // namespace

// Adds one entry to each of the three lists per day, so they have equal lengths and one position
// fits all of them. An empty input gives three empty lists.
RecentDayTexts RecentDayTexts::make(const std::vector<DashboardDayMetrics>& recentDays, const platform::Calendar& calendar) {
    RecentDayTexts texts;
    for (const auto& day : recentDays) {
        texts.fullDates.push_back(progressFullDateFormatter.string(day.day, calendar));
        // Takes the whole list as well as the day, so the label can depend on where the day stands
        // among the others.
        texts.axisLabels.push_back(recentDayAxisLabel(day.day, recentDays, calendar));
        texts.headings.push_back(progressDayHeadingFormatter.string(day.day, calendar));
    }
    return texts;
}

void selectRecentDayAtLocation(Point location, const ChartProxy& proxy, const std::vector<DashboardDayMetrics>& recentDays,
                               const platform::Calendar& calendar, const Binding<std::optional<Date>>& selectedRecentDay) {
    const auto plot = proxy.plotFrame();
    // The plot is smaller than the chart, so positions over the axis labels end here and leave the
    // selection as it was.
    if (!plot || !plot->contains(location)) return;
    // The proxy takes x from the plot's left edge: with the plot starting at 30, a pointer at 50
    // asks for the date at 20.
    const auto date = proxy.date(location.x - plot->x);
    if (!date) return;
    // The date under the pointer can be any time of day, so it is matched by calendar day. The
    // binding then gets the start of that day as stored in the list, not the pointer's own time,
    // which keeps the exact comparisons in positionOf working.
    for (const auto& day : recentDays)
        if (calendar.isSameDay(day.day, *date)) {
            selectedRecentDay.set(day.day);
            return;
        }
}

View RecentDaysCard::body() const {
    // Resolved on each body run and not read raw from the binding, because the stored day may be
    // unset or belong to an earlier snapshot.
    const auto marked = resolvedSelectedRecentDay(*snapshot, *calendar, selectedRecentDay.get());
    View header = HStack(VerticalAlignment::firstTextBaseline, {
                             Text("Last 14 days").font(OrvaneFont::bold16()).foreground(OrvanePalette::textPrimary()),
                             Spacer(),
                             Text(ProgressDashboardView::recentDaysSummaryText(snapshot->recentDays))
                                 .font(OrvaneFont::regular13())
                                 .foreground(OrvanePalette::textSecondary()),
                         });
    // The chart has a fixed height, while the strip below it takes the height of its own content.
    return VStack(HorizontalAlignment::leading, 14, {
                      header,
                      View(recentDaysChart(snapshot, texts, marked, selectedRecentDay, calendar)).frame({.height = 190}),
                      detailStrip(marked, snapshot->recentDays, *texts),
                  })
        .padding(EdgeInsets{18, 22, 18, 22})
        .modifier(OrvaneCardModifier{});
}

} // namespace orvane
