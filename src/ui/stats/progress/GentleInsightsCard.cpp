/*
 * Builds two cards for a side column: a list of insights and a short fixed note. The list card
 * puts a heading first, then either one placeholder sentence or an entry for each insight of the
 * snapshot, in the snapshot's order. Each entry is built by a helper that knows only its own
 * insight and whether it closes the list. Nothing here keeps state, so the text shown changes only
 * when the page builds the card with another snapshot.
 */
#include "ui/stats/progress/GentleInsightsCard.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneDesign.h"

namespace orvane {

using namespace platform::ui;

namespace {

View insightEntry(const GentleInsight& insight, bool isLast) {
    std::vector<View> lines;
    lines.push_back(Text(insight.title).font(OrvaneFont::semibold12()).foreground(OrvanePalette::textTertiary()));
    // An insight without a highlight goes straight from its title to its message. A long highlight
    // stays on one line and may shrink to 0.7 of its size, from 24 to 16.8 points.
    if (insight.highlight)
        lines.push_back(Text(*insight.highlight)
                            .font(Font::named("Caprasimo-Regular", 24))
                            .foreground(OrvanePalette::textPrimary())
                            .lineLimit(1)
                            .minimumScaleFactor(0.7));
    lines.push_back(Text(insight.message)
                        .font(OrvaneFont::regular13())
                        .foreground(OrvanePalette::textSecondary())
                        .lineSpacing(2)
                        .fixedSize(false, true));
    // The entry fills the card's width even when its text is short, so the line drawn below spans
    // the whole width too.
    View entry = VStack(HorizontalAlignment::leading, 4, ViewList(std::move(lines)))
                     .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    if (!isLast)
        entry = entry.padding(Edges::bottom, 14)
                    .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::bottom());
    // The id comes from the insight and not from its place, so an entry stays the same view when
    // others appear before it.
    return entry.accessibilityElement(AccessibilityChildren::combine).id(ViewID(insight.id()));
}

} // namespace

View GentleInsightsCard::body() const {
    std::vector<View> rows;
    rows.push_back(Text("Gentle insights").font(OrvaneFont::bold16()).foreground(OrvanePalette::textPrimary()));
    const auto& insights = snapshot->gentleInsights;
    if (insights.empty())
        rows.push_back(Text("A few completed sessions will reveal your natural focus patterns.")
                           .font(OrvaneFont::regular13())
                           .foreground(OrvanePalette::textSecondary())
                           .fixedSize(false, true));
    for (std::size_t i = 0; i < insights.size(); ++i) rows.push_back(insightEntry(insights[i], i + 1 == insights.size()));
    return VStack(HorizontalAlignment::leading, 16, ViewList(std::move(rows)))
        .padding(EdgeInsets{18, 20, 18, 20})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .modifier(OrvaneCardModifier{});
}

View ProgressFooterNote::body() const {
    return VStack(HorizontalAlignment::leading, 9, {
                      OrvaneEyebrow{"No streaks here", OrvanePalette::textTertiary()},
                      Text("ORVANE counts days you focused, never days you missed. Nothing in a world dies if you skip a week.")
                          .font(OrvaneFont::regular13())
                          .foreground(OrvanePalette::textSecondary())
                          .fixedSize(false, true),
                  })
        .padding(EdgeInsets{16, 18, 16, 18})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .modifier(OrvaneCardModifier{});
}

} // namespace orvane
