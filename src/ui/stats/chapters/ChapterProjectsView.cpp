/*
 * Lays out a chapter's totals and, project by project, the trees and recorded focus time each one
 * gave, as a scrolling card. The body collects its entries from top to bottom in one vector: the
 * totals, a note when time records are missing, a hint when there are no projects, then a divider
 * and a row for each project. The wording sits in static functions that need no view, which the
 * body and the row builder share. No share is worked out here, so the chapter and the metrics
 * passed in must belong together.
 */
#include "ui/stats/chapters/ChapterProjectsView.h"

#include "model/world/FocusDurationText.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/RoundedCardBackground.h"

namespace orvane {

using namespace platform::ui;

namespace {

std::string count(std::int64_t n) { return std::to_string(n); }

// The bold font set on the name itself holds there, while the medium font set on the whole stack
// reaches the two lines that set none. The share's id becomes the row's view identity, so it has
// to be unique within the list.
View shareRow(const ChapterProjectShare& share) {
    View name = HStack(VerticalAlignment::firstTextBaseline, 8,
                       {ProjectDot{share.colorHex, 9},
                        Text(share.name).font(Font::named("Figtree-Bold", 13)).fixedSize(false, true)});
    return VStack(HorizontalAlignment::leading, 8,
                         {name, Text(ChapterProjectsView::treeLine(share)), Text(ChapterProjectsView::timeLine(share))})
                      .font(Font::named("Figtree-Medium", 12))
        .accessibilityElement(AccessibilityChildren::combine)
        .id(ViewID(share.id()));
}

} // namespace

std::string ChapterProjectsView::countsLine(const ForestArchiveChapter& chapter) {
    return "Recorded focus time · " + count(static_cast<std::int64_t>(chapter.objects.size())) + " / " + count(chapter.capacity) + " trees";
}

std::string ChapterProjectsView::incompleteRecordsText(std::int64_t missingSessionCount) {
    return "Incomplete time records: " + count(missingSessionCount) +
           " trees have no available session duration. Time shares use recorded time only.";
}

std::string ChapterProjectsView::treeLine(const ChapterProjectShare& share) {
    // Exactly 1 takes the singular, so a count of 0 gives "0 trees".
    return count(share.treeCount) + (share.treeCount == 1 ? " tree" : " trees") + " · " + platform::formatPercent(share.treeShare) + " of trees";
}

std::string ChapterProjectsView::timeShareText(const ChapterProjectShare& share) {
    // An unset share means there is no recorded time to take a share of. That differs from a share
    // of zero, which is still formatted as a percentage.
    return share.timeShare ? platform::formatPercent(*share.timeShare) : "\u2014";
}

std::string ChapterProjectsView::timeLine(const ChapterProjectShare& share) {
    return formattedFocusDuration(share.focusSeconds) + " · " + timeShareText(share) + " of focus time";
}

View ChapterProjectsView::body() const {
    std::vector<View> entries{Text("Project contributions").font(Font::named("Figtree-Bold", 16)),
                     Text(formattedFocusDuration(metrics.focusSeconds)).font(Font::named("Caprasimo-Regular", 28)),
                     Text(countsLine(chapter)).font(Font::style(TextStyle::caption)).foreground(OrvanePalette::textSecondary())};
    if (metrics.missingSessionCount >= 1)
        entries.push_back(HStack(VerticalAlignment::firstTextBaseline, 6,
                                 {Image::symbol("info.circle"), Text(incompleteRecordsText(metrics.missingSessionCount)).fixedSize(false, true)})
                              .font(Font::style(TextStyle::caption))
                              .foreground(OrvanePalette::textSecondary())
                              .accessibilityElement(AccessibilityChildren::combine));
    if (metrics.projects.empty())
        entries.push_back(Text("Complete a focus session to see your first project contribution here.")
                              .foreground(OrvanePalette::textSecondary())
                              .fixedSize(false, true));
    for (const auto& share : metrics.projects) {
        // The prefix keeps the divider's identity apart from that of its row, which uses the bare
        // share id in the same stack.
        entries.push_back(Rectangle().fill(OrvanePalette::border()).frame({.height = 1}).id(ViewID("divider " + share.id())));
        entries.push_back(shareRow(share));
    }
    return ScrollView(VStack(HorizontalAlignment::leading, 16, std::move(entries))
                          .padding(16)
                          .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                          .foreground(OrvanePalette::textPrimary()))
        .scrollIndicators(ScrollIndicatorVisibility::visible)
        .modifier(RoundedCardBackground{});
}

} // namespace orvane
