/*
 * Builds a one-line strip whose wording depends on whether the notice holds a newer version. The
 * body reads the notice afresh each time it runs, picks the message and the action title from that
 * one optional value, and lays out the text, the action and a dismiss cross over a hairline. Both
 * buttons acknowledge the notice, and the action then also asks it to present what is new.
 */
#include "ui/timer/ReleaseNoticeBar.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneDesign.h"
#include "updates/ReleaseNotice.h"

namespace orvane {

using namespace platform::ui;

View ReleaseNoticeBar::body(Context& context) const {
    // Registered before the first read, so that a later change of the notice can bring this body
    // to run again with the new wording.
    context.observe(notice.objectWillChange);
    ReleaseNotice* shown = &notice;
    const auto& available = notice.availableVersion().get();
    std::string message = available ? "ORVANE " + *available + " is available"
                                    : "Updated to " + releaseVersionLabel(notice.version(), notice.build());
    // There is no store page to open: the available variant also shows what changed, and its
    // tooltip says so.
    const char* actionTitle = available ? "Update" : "What's new";
    const char* actionHelp = "Shows what changed in this version";

    View action = Button(Text(actionTitle).font(Font::named("Figtree-SemiBold", 12)).foreground(OrvanePalette::accentText()),
                         [shown] {
                             // The closures hold a pointer to the notice rather than to this
                             // short-lived struct, so the notice must outlive the view.
                             // Acknowledging comes before presenting here, and the dismiss button
                             // does only the first half.
                             shown->acknowledge();
                             shown->presentWhatsNew();
                         })
                      .buttonStyle(ButtonStyle::plain())
                      .help(actionHelp);
    View dismiss = Button(Image::symbol("xmark")
                              .font(Font::system(10, FontWeight::semibold))
                              .foreground(OrvanePalette::textTertiary())
                              .frame(24, 24)
                              .contentShape(Rectangle()),
                          [shown] { shown->acknowledge(); })
                       .buttonStyle(ButtonStyle::plain())
                       .accessibilityLabel("Dismiss update notice");

    return HStack(VerticalAlignment::center, 10,
                  {
                      Text(message)
                          .font(Font::named("Figtree-Medium", 12))
                          .foreground(OrvanePalette::textSecondary())
                          .lineLimit(1)
                          .minimumScaleFactor(0.85),
                      Spacer(),
                      action,
                      dismiss,
                  })
        .padding(EdgeInsets{.leading = 18, .trailing = 12})
        .frame({.height = 44, .maxWidth = infinity})
        .background(View(OrvanePalette::surface()))
        .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::bottom());
}

} // namespace orvane
