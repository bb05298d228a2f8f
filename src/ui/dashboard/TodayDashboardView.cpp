// The Today page as a whole: its frame, the header with today's figures, the order of its cards
// and the end-preset question.

#include "ui/dashboard/TodayDashboardView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/HalloweenNoticeView.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/EndTimerPresetConfirmation.h"

namespace orvane {

using namespace platform::ui;

// Each rebuild runs through body: it fetches the view state and the kept day figures from the
// context, subscribes to what should cause the next rebuild, then assembles the sections top to
// bottom. The day record comes from keptToday and is passed by reference to the header and the
// cards that show it, so they all read the same figures. The start card gets the Local states
// instead, and one of those flags also drives the end-preset question, whose action goes back to
// the controller.
View playLabel(const std::string& title) { return Label(title, "play.fill").lineLimit(1); }

View TodayDashboardView::header(const Today& day) const {
    std::vector<View> figures;
    // Value and label are combined into one accessibility element, so a figure is read as a single
    // phrase instead of two loose texts.
    for (const auto& figure : headerFigures(day.summary))
        figures.push_back(HStack(VerticalAlignment::firstTextBaseline, 5,
                                 {
                                     Text(figure.value)
                                         .font(OrvaneFont::display22().monospacedDigit())
                                         .foreground(OrvanePalette::textPrimary()),
                                     Text(figure.label).font(OrvaneFont::regular14()).foreground(OrvanePalette::textSecondary()),
                                 })
                              .accessibilityElement(AccessibilityChildren::combine));
    return HStack(VerticalAlignment::bottom, 16,
                  {
                      VStack(HorizontalAlignment::leading, 4,
                             {
                                 Text("Today").font(OrvaneFont::display40()).foreground(OrvanePalette::textPrimary()),
                                 Text(headerDateText(day.now)).font(OrvaneFont::regular14()).foreground(OrvanePalette::textSecondary()),
                             }),
                      Spacer(16),
                      HStack(VerticalAlignment::firstTextBaseline, 22, ViewList(std::move(figures))),
                  });
}

View TodayDashboardView::halloweenNotice(Context& context) const {
    // The binding below captures this raw pointer, so a store passed in defaults must outlive the
    // view built here.
    platform::UserDefaults* store = defaults ? defaults : &platform::UserDefaults::standard();
    context.observe(store->changed);
    // A key that was never written reads as false, so the notice counts as not dismissed until
    // something sets it.
    Binding<bool> dismissed([store] { return store->boolValue(halloweenNoticeDismissedKey).value_or(false); },
                            [store](bool value) { store->set(halloweenNoticeDismissedKey, value); });
    return HalloweenNoticeView{controller, dismissed};
}

View TodayDashboardView::body(Context& context) const {
    // The state holds a pointer, so filling the Kept behind it changes no state value, and the
    // same Kept serves the following rebuilds.
    auto kept = context.state(std::make_shared<Kept>());
    // The values are positional and must stay in the order of Local's fields.
    Local local{
        context.state<std::optional<std::string>>(std::nullopt),
        context.state(false),
        context.state(0.0),
        context.state<std::optional<IntentionEdit>>(std::nullopt),
        kept->get(),
    };
    context.observe(controller.objectWillChange);
    context.observeCalendarDay();
    const Today& day = keptToday(**kept, context.clock().now());

    std::vector<View> sections{header(day)};
    // The notice makes room for the columns while a session runs.
    View notice = halloweenNotice(context);
    // The notice was built above even when it is left out here, so the store is observed during a
    // session too.
    if (!controller.activeSession().get()) sections.push_back(notice);

    // With the 400 minimum, the 20 gap, the 300 side column and 32 of padding on both sides, the
    // page needs 784 points, which leaves 240 of a 1024 point window. The sessions card is
    // stretched before the card modifier is applied, so its surface covers the stretched area.
    View leftColumn = VStack(HorizontalAlignment::center, 20,
                             {
                                 startCard(local),
                                 sessionsCard(day)
                                     .padding(EdgeInsets{18, 24, 18, 24})
                                     .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
                                     .modifier(OrvaneCardModifier{}),
                             })
                          // No narrower than a window 1024 points wide leaves it beside the
                          // sidebar and the side column.
                          .frame({.minWidth = 400, .maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()});
    // The world card gets no padding here, unlike the routine card, so it is clipped to keep its
    // content inside the rounded corners.
    View rightColumn = ScrollView(VStack(HorizontalAlignment::center, 20,
                                         {
                                             worldGrowthCard(day)
                                                 .modifier(OrvaneCardModifier{})
                                                 .clipShape(RoundedRectangle(18)),
                                             routineSection()
                                                 .padding(EdgeInsets{16, 18, 16, 18})
                                                 .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                                                 .modifier(OrvaneCardModifier{}),
                                         }))
                           .scrollIndicators(ScrollIndicatorVisibility::hidden)
                           .frame({.width = 300});
    // The unlimited height lets the columns grow into the minimum height set on the page below.
    sections.push_back(HStack(VerticalAlignment::top, 20, {leftColumn, rightColumn})
                           .frame({.maxHeight = infinity, .alignment = Alignment::top()}));

    // The action captures the controller's address and not this view, so it relies only on the
    // controller outliving the page.
    FocusAppController* shown = &controller;
    // The reader sits outside the scroll view because it must measure the visible height, not the
    // content's. The sections are copied on each call, not moved, so the closure can run again
    // after a resize.
    return GeometryReader([sections = std::move(sections)](const GeometryProxy& proxy) {
               // The minimum height wraps the padding: in a 900 point viewport a short page still
               // fills 900, with 840 for its sections, while a taller one scrolls.
               return ScrollView(VStack(HorizontalAlignment::leading, 20, ViewList(sections))
                                     .padding(EdgeInsets{30, 32, 30, 32})
                                     .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
                                     .frame({.minHeight = proxy.size.height, .alignment = Alignment::top()}))
                   .scrollIndicators(ScrollIndicatorVisibility::visible);
           })
        .background(OrvanePalette::canvas())
        .modifier(EndTimerPresetConfirmation{local.isShowingEndPresetConfirmation.binding(), [shown] { shown->endTimerPreset(); }});
}

} // namespace orvane
