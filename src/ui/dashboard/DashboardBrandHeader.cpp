/*
 * Puts a logo tile and a text side by side and gives the pair one explicit accessibility label.
 * The image is hidden from accessibility and the row's children are combined, so the name is
 * announced once.
 */
#include "ui/dashboard/DashboardBrandHeader.h"

#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View DashboardBrandHeader::body() const {
    // The padding comes before the frame, leaving 28 by 28 points for the image.
    View logo = Image::asset("OrvaneLogo.png")
                    .resizable()
                    .aspectRatio(std::nullopt, ContentMode::fit)
                    .padding(3)
                    .frame(34, 34)
                    .background(RoundedRectangle(10).fill(OrvanePalette::selectionFill()))
                    .accessibilityHidden();
    View name = Text("ORVANE").font(Font::named("Caprasimo-Regular", 19)).tracking(0.6).foreground(OrvanePalette::textPrimary()).lineLimit(1);
    return HStack(10, {logo, name})
        .padding(Edges::horizontal, 8)
        .accessibilityElement(AccessibilityChildren::combine)
        .accessibilityLabel("ORVANE");
}

} // namespace orvane
