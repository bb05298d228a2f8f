/*
 * Builds settings pages from nested pieces: a section puts a header above its content, a card
 * stacks rows, and a row lays out text beside a control. Rows and cards depend on each other
 * through rowChrome, which draws a line on top of each row that the card then hides for its first
 * one. No piece keeps state; the switch works on the binding it is given.
 */
#include "ui/design/SettingsBlocks.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

View SettingsSection::body() const {
    // Uppercasing happens here, so callers pass the title in ordinary case.
    std::vector<View> heading{Text(platform::text::uppercased(title))
                                  .font(Font::named("Figtree-SemiBold", 12))
                                  .tracking(1.4)
                                  .foreground(OrvanePalette::textTertiary())
                                  .accessibilityAddTraits(AccessibilityTrait::header)};
    if (detail)
        heading.push_back(Text(*detail).font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary()).fixedSize(false, true));
    // Aligning on the first baseline keeps the accessory level with the title, even when a detail
    // follows below it.
    View header = HStack(VerticalAlignment::firstTextBaseline, 12, {
                                                                       VStack(HorizontalAlignment::leading, 3, ViewList(std::move(heading))),
                                                                       Spacer(8),
                                                                       accessory,
                                                                   });
    std::vector<View> children{header};
    // The content views become direct children of the stack, so the spacing of 10 applies between
    // them as well as under the header.
    for (const View& v : content.views()) children.push_back(v);
    return VStack(HorizontalAlignment::leading, 10, ViewList(std::move(children))).frame({.maxWidth = infinity, .alignment = Alignment::leading()});
}

View SettingsSection::rowChrome(const View& row) {
    // The line is an overlay and adds no height to the row. With it on the top edge, a card of
    // three rows shows two separators and none under the last row.
    return row.padding(Edges::vertical, 14)
        .padding(Edges::horizontal, 16)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .overlay(Rectangle().fill(OrvanePalette::hairline()).frame({.height = 1}), Alignment::top());
}

View SettingsCard::body() const {
    // The top padding of -1 matches the 1-point hairline of rowChrome, so the two must change
    // together. The outline is added after the clip, which would otherwise cut into its stroke.
    return VStack(HorizontalAlignment::leading, 0, content)
        // The first row's hairline sits just above the card's top edge, where the clip hides it.
        .padding(Edges::top, -1)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(Rectangle().fill(OrvanePalette::surface()))
        .clipShape(RoundedRectangle(14))
        .overlay(RoundedRectangle(14).stroke(OrvanePalette::border(), 1));
}

View SettingsRow::body() const {
    std::vector<View> texts{Text(title).font(OrvaneFont::semibold14()).foreground(OrvanePalette::textPrimary())};
    // An empty detail would still add a line and the 2-point gap, pushing the title off the row's
    // centre.
    if (detail && !detail->empty())
        texts.push_back(Text(*detail).font(OrvaneFont::regular13()).foreground(OrvanePalette::textSecondary()).fixedSize(false, true));
    // The text column takes the spare width while the control keeps its ideal size, so a long
    // detail wraps instead of squeezing the control.
    View row = HStack(VerticalAlignment::center, 16, {
                                                         VStack(HorizontalAlignment::leading, 2, ViewList(std::move(texts)))
                                                             .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                                                         control.font(Font::named("Figtree-Medium", 13)).fixedSize(),
                                                     });
    return SettingsSection::rowChrome(row);
}

View SettingsMenuLabel::body() const {
    std::vector<View> parts;
    if (leading) parts.push_back(*leading);
    parts.push_back(Text(title).lineLimit(1));
    parts.push_back(Image::symbol("chevron.down").font(Font::system(10, FontWeight::semibold)).foreground(OrvanePalette::textTertiary()));
    // The font and colour set on the whole stack are meant for the title; the chevron sets its own
    // above.
    return HStack(VerticalAlignment::center, 8, ViewList(std::move(parts)))
        .font(Font::named("Figtree-Medium", 13))
        .foreground(OrvanePalette::textPrimary())
        .padding(Edges::horizontal, 12)
        .frame({.height = 34})
        .background(RoundedRectangle(9).fill(OrvanePalette::fieldFill()))
        .overlay(RoundedRectangle(9).stroke(OrvanePalette::controlBorder(), 1))
        .contentShape(RoundedRectangle(9));
}

View settingsSwitch(const std::string& title, Binding<bool> isOn) {
    return Toggle(title, std::move(isOn)).labelsHidden().toggleStyle(ToggleStyle::switchStyle).tint(OrvanePalette::accentControl());
}

} // namespace orvane
