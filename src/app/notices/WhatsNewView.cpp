/*
 * Builds the release-notes page as a tree of views and keeps no state of its own.
 * WhatsNewView::body takes the version, release and callbacks it was given, has notes() turn the
 * release into one highlightRow per highlight, and puts a row of buttons below. Presses leave
 * through the callbacks, so storing settings and closing the window are up to whoever filled the
 * struct.
 */
#include "app/notices/WhatsNewView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneDesign.h"

namespace orvane {

using namespace platform::ui;

namespace {

// The symbol gets a fixed 24 by 22 box, so titles line up however wide each symbol is. It is
// hidden from screen readers, which have the title and detail to read.
View highlightRow(const WhatsNewNotes::Highlight& highlight) {
    return HStack(VerticalAlignment::top, 14,
                  {
                      Image::symbol(highlight.symbol)
                          .font(Font::system(18, FontWeight::medium))
                          .foreground(OrvanePalette::moss())
                          .frame(24, 22)
                          .accessibilityHidden(true),
                      VStack(HorizontalAlignment::leading, 3,
                             {
                                 Text(highlight.title).font(OrvaneFont::semibold14()).foreground(OrvanePalette::textPrimary()),
                                 Text(highlight.detail)
                                     .font(OrvaneFont::regular13())
                                     .foreground(OrvanePalette::textSecondary())
                                     .fixedSize(false, true),
                             }),
                  });
}

View notes(const std::optional<WhatsNewNotes::Release>& release) {
    if (!release) {
        return Text("ORVANE has been updated. The release notes list what changed in this version.")
            .font(OrvaneFont::regular13())
            .foreground(OrvanePalette::textSecondary())
            .fixedSize(false, true);
    }
    // The title is each row's key, so two highlights of one release should not share one.
    return VStack(HorizontalAlignment::leading, 18, ForEach(release->highlights, [](const auto& h) { return h.title; }, highlightRow));
}

} // namespace

View WhatsNewView::body() const {
    std::vector<View> buttons;
    if (moreInfoTitle) {
        buttons.push_back(Button(Text(*moreInfoTitle).font(OrvaneFont::semibold12()).foreground(OrvanePalette::accentText()), onMoreInfo)
                              .buttonStyle(ButtonStyle::plain()));
    }
    // The spacer comes after the changelog button and before the rest: that button stays at the
    // left while the others go to the right, also when no changelog button was added.
    buttons.push_back(Spacer(0));
    if (action) {
        // Holds copies of the callback and the action rather than this view, which may be gone by
        // the time the button is pressed. An empty callback makes the press do nothing; calling it
        // unchecked would throw.
        auto perform = [onAction = onAction, chosen = *action] {
            if (onAction) onAction(chosen);
        };
        buttons.push_back(Button("Turn on Halloween", perform)
                              .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact}));
    }
    buttons.push_back(Button("Continue", onContinue)
                          .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::regular})
                          .keyboardShortcut(KeyboardShortcut::defaultAction()));

    return VStack(HorizontalAlignment::leading, 0,
                  {
                      Text("New in ORVANE " + WhatsNewNotes::normalizedVersion(version))
                          .font(Font::named("Caprasimo-Regular", 26))
                          .foreground(OrvanePalette::textPrimary()),
                      Text("Version " + version)
                          .font(OrvaneFont::regular12())
                          .foreground(OrvanePalette::textTertiary())
                          .padding(Edges::top, 4),
                      notes(release).padding(Edges::top, 24),
                      HStack(VerticalAlignment::center, 10, ViewList(buttons)).padding(Edges::top, 28),
                  })
        .padding(EdgeInsets{.top = 28, .leading = 32, .bottom = 24, .trailing = 32})
        .frame({.width = 440, .alignment = Alignment::leading()});
}

} // namespace orvane
