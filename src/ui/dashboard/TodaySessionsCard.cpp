// The Today page's sessions card: the header, the day bar with its hour labels, today's completed
// focus sessions as rows that open History, and the footer about cancelled ones.

#include "ui/dashboard/TodayDashboardView.h"
#include "ui/dashboard/TodayFonts.h"

#include "model/projects/ProjectLookup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

#include <cstdio>

namespace orvane {

using namespace platform::ui;

namespace {

// The line is an overlay along the content's top edge, not an extra row above it, so a row or
// footer that asks for a height of 38 doesn't grow by the line.
View hairlineOnTop(const View& content) {
    return content.overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::top());
}

} // namespace

// The button takes the same onShowHistory callback as the footer's "Show all", so both lead to one
// place, while a press on a row goes through onShowSession with that session's id.
View TodayDashboardView::sessionsHeader() const {
    return HStack({
        Text("Sessions").font(OrvaneFont::bold16()).foreground(OrvanePalette::textPrimary()),
        Spacer(),
        Button("All history", onShowHistory)
            .buttonStyle(ButtonStyle::plain())
            .font(OrvaneFont::regular13())
            .foreground(OrvanePalette::accentText()),
    });
}

// Each completed session becomes a start and a width as fractions of the page's day. They turn
// into points only inside the geometry reader, where the bar's real width is known. With no
// completed session the loops add nothing, and the empty track and the hour labels still show.
View TodayDashboardView::focusTimeline(const Today& day) const {
    const auto completed = day.completed();
    std::vector<DayFraction> fractions;
    std::vector<std::string> ids;
    // The loop copies what the bar needs out of the session pointers. Both vectors grow together,
    // so fractions[i] and ids[i] belong to the same session, and an entry skipped in one must be
    // skipped in the other.
    for (const FocusSession* session : completed) {
        fractions.push_back(dayFraction(*session, day.pageDay));
        ids.push_back(session->id.string());
    }
    // The vectors are captured by value because the closure needs the width from layout and may
    // run after this method has returned and its locals are gone.
    View bar = GeometryReader([fractions, ids](const GeometryProxy& proxy) {
                   const double width = proxy.size.width;
                   // The full-width track goes in first so that the session blocks are drawn over
                   // it. A block is moved by its start times the bar's width: a start of 0.25 in a
                   // bar 480 wide puts it 120 from the left edge.
                   std::vector<View> layers{Capsule().fill(OrvanePalette::mutedFill())};
                   for (std::size_t i = 0; i < fractions.size(); ++i)
                       layers.push_back(RoundedRectangle(3)
                                            .fill(OrvanePalette::accentControl())
                                            .frame(blockWidth(fractions[i].width, width), 10)
                                            .offset(fractions[i].start * width, 0)
                                            .id(ViewID(ids[i])));
                   // Leading alignment puts every layer at the left edge before its offset
                   // applies. With centred layers the same offsets would count from the middle and
                   // the blocks would land at the wrong hours.
                   return ZStack(Alignment::leading(), ViewList(std::move(layers))).frame(width, 10, Alignment::leading());
               })
                   .frame({.height = 10})
                   .accessibilityElement(AccessibilityChildren::ignore)
                   .accessibilityLabel("Today's focus timeline")
                   .accessibilityValue(timelineSummary(completed));

    std::vector<View> hours;
    // Five labels six hours apart, from 00:00 to 24:00. Each takes five characters and the closing
    // zero, so the buffer of 16 has room to spare.
    for (int hour : {0, 6, 12, 18, 24}) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:00", hour);
        hours.push_back(Text(text));
        // There is no spacer after the last label, so four spacers part five labels, and 00:00 and
        // 24:00 sit at the two ends of the bar.
        if (hour != 24) hours.push_back(Spacer());
    }
    return VStack(HorizontalAlignment::leading, 6,
                  {
                      bar,
                      HStack(VerticalAlignment::center, ViewList(std::move(hours))).font(TodayFonts::regular11()).foreground(OrvanePalette::textTertiary()),
                  });
}

// The time, minutes and picture columns have fixed widths of 140, 64 and 30, and the label between
// them takes the rest, so the columns line up from row to row. A session whose project isn't found
// gets a grey dot, and grown may be null.
View TodayDashboardView::sessionRow(const FocusSession& session, const std::optional<FocusProject>& project, std::int64_t minutes,
                                    const WorldObject* grown) const {
    // Without a grown element a clear colour fills the picture's 30 by 30 frame, so the minutes
    // stay in the same column as in rows that have a picture.
    View picture = Color::clear();
    if (grown) picture = treePicture(grown->treeSpeciesID, 24, 1);
    return hairlineOnTop(HStack(VerticalAlignment::center, 12,
                                {
                                    Text(timeRangeText(session))
                                        .foreground(OrvanePalette::textSecondary())
                                        .frame({.width = 140, .alignment = Alignment::leading()}),
                                    HStack(VerticalAlignment::center, 8,
                                           {
                                               ProjectDot{project ? project->colorHex : "#8E8E93", 8},
                                               Text(sessionRowLabel(session))
                                                   .font(TodayFonts::semibold13())
                                                   .foreground(OrvanePalette::textPrimary())
                                                   .lineLimit(1),
                                           })
                                        .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                                    Text(std::to_string(minutes) + " min")
                                        .foreground(OrvanePalette::textSecondary())
                                        .frame({.width = 64, .alignment = Alignment::trailing()}),
                                    picture.frame(30, 30),
                                })
                             .font(OrvaneFont::regular13())
                             .frame({.maxWidth = infinity, .minHeight = 38}));
}

// Looks up the project by the session's id for it and rounds the actual duration, not a planned
// one, to minutes before handing both to sessionRow.
View TodayDashboardView::sessionRowButton(const FocusSession& session, const WorldObject* grown) const {
    // The press handler keeps its own copies of the callback and the session's id, so it needs
    // neither this view nor the session when the press comes. With no callback set the row still
    // shows and a press does nothing.
    auto show = onShowSession;
    return Button(sessionRow(session, projectWithID(controller.projects().get(), session.projectId),
                             roundedMinutes(session.actualDurationSeconds), grown),
                  [show, id = session.id] {
                      if (show) show(id);
                  })
        .buttonStyle(ButtonStyle::plain())
        .accessibilityElement(AccessibilityChildren::combine)
        .accessibilityHint("Show this session in History");
}

// Rows are keyed by the session's id, the same string that names its block in the day bar, and
// each is given what day.grownBy finds for that session.
View TodayDashboardView::sessionList(const Today& day, const std::vector<const FocusSession*>& completed) const {
    return ScrollView(LazyVStack(HorizontalAlignment::center, 0,
                                 ForEach(completed, [](const FocusSession* s) { return s->id.string(); },
                                         [this, &day](const FocusSession* s) { return sessionRowButton(*s, day.grownBy(*s)); })))
        .scrollIndicators(ScrollIndicatorVisibility::automatic);
}

// Doesn't check for zero cancelled sessions itself: sessionsCard adds it only when there is at
// least one. The count comes from the cancelled list and the seconds from the day's summary.
View TodayDashboardView::cancelledSessionsFooter(const Today& day) const {
    return hairlineOnTop(HStack({
                                    Text(cancelledFooterText(static_cast<std::int64_t>(day.cancelled().size()),
                                                             day.summary.cancelledFocusSeconds)),
                                    Spacer(),
                                    Button("Show all", onShowHistory)
                                        .buttonStyle(ButtonStyle::plain())
                                        .font(TodayFonts::semibold13())
                                        .foreground(OrvanePalette::accentText()),
                                })
                             .font(OrvaneFont::regular13())
                             .foreground(OrvanePalette::textTertiary())
                             .frame({.height = 38}));
}

// The header and the day bar are there on every day. Below them comes either the list or one
// sentence, then the footer if something was cancelled: a day with two cancelled and no completed
// sessions gives header, bar, sentence and footer.
View TodayDashboardView::sessionsCard(const Today& day) const {
    const auto completed = day.completed();
    // Read twice below, for the wording of the empty sentence and for the footer, so the two agree
    // on whether anything was cancelled.
    const bool hasCancelled = !day.cancelled().empty();
    std::vector<View> parts{sessionsHeader(), focusTimeline(day)};
    if (!completed.empty())
        parts.push_back(sessionList(day, completed));
    else
        parts.push_back(Text(emptySessionsSentence(hasCancelled))
                            .font(OrvaneFont::regular13())
                            .foreground(OrvanePalette::textTertiary())
                            .padding(EdgeInsets{10, 0, 10, 0}));
    if (hasCancelled) parts.push_back(cancelledSessionsFooter(day));
    return VStack(HorizontalAlignment::leading, 12, ViewList(std::move(parts)));
}

} // namespace orvane
