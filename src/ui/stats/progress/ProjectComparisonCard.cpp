/*
 * Builds the card that compares projects. The body puts a header with a button above either a
 * placeholder sentence or a two-column grid, depending on whether the snapshot holds project
 * metrics. The shared presentation helper turns the snapshot into rows, already ordered and
 * scaled, and each row is drawn on its own. The snapshot pointer is read without a check, so it
 * must be set before the body runs.
 */
#include "ui/stats/progress/ProjectComparisonCard.h"

#include "platform/ui/Button.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "stats/progress/ProgressDashboardPresentation.h"
#include "ui/design/OrvaneDesign.h"

namespace orvane {

using namespace platform::ui;

namespace {

// Combining the children makes the dot, name, detail and bar one element for a screen reader
// instead of several loose ones.
View projectRow(const ProjectComparisonRow& row) {
    return VStack(HorizontalAlignment::leading, 6, {
                      HStack(VerticalAlignment::center, 8, {
                                 ProjectDot{row.metrics.colorHex, 9},
                                 Text(row.metrics.projectName)
                                     .font(Font::named("Figtree-SemiBold", 13))
                                     .foreground(OrvanePalette::textPrimary())
                                     .lineLimit(1),
                                 Spacer(6),
                                 Text(projectComparisonDetail(row))
                                     .font(OrvaneFont::regular13().monospacedDigit())
                                     .foreground(OrvanePalette::textSecondary())
                                     .lineLimit(1),
                             }),
                      OrvaneProgressBar{row.barFraction, 6, colorFromHex(row.metrics.colorHex), OrvanePalette::mutedFill()},
                  })
        .accessibilityElement(AccessibilityChildren::combine);
}

} // namespace

View ProjectComparisonCard::body() const {
    View header = HStack(VerticalAlignment::firstTextBaseline, {
                             Text("Projects").font(OrvaneFont::bold16()).foreground(OrvanePalette::textPrimary()),
                             Spacer(),
                             Button(Text("Manage projects").font(OrvaneFont::regular13()).foreground(OrvanePalette::accentText()),
                                    [action = onManageProjects] {
                                        // The action may be left unset, and calling an empty
                                        // std::function throws, so a click then does nothing.
                                        if (action) action();
                                    })
                                 .buttonStyle(ButtonStyle::plain()),
                         });
    View content;
    if (snapshot->projectMetrics.empty()) {
        content = Text("Completed sessions will build this comparison.")
                      .font(OrvaneFont::regular13())
                      .foreground(OrvanePalette::textTertiary());
    } else {
        std::vector<View> rows;
        // The id comes from the project's metrics and not from the position, so a row keeps its
        // identity when the ranking changes.
        for (const auto& row : projectComparisonRows(*snapshot)) rows.push_back(projectRow(row).id(ViewID(row.metrics.id())));
        const GridItem column = GridItem::flexible(10).aligned(Alignment::leading());
        // Only the first column carries the 28-point gap, which lies between the two; 12 separates
        // the rows.
        content = LazyVGrid({column.withSpacing(28), column}, ViewList(std::move(rows)), 12, HorizontalAlignment::leading);
    }
    return VStack(HorizontalAlignment::leading, 12, {header, content})
        .padding(EdgeInsets{16, 22, 16, 22})
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
        .modifier(OrvaneCardModifier{});
}

} // namespace orvane
