/*
 * Turns a display mode and a hidden flag into one dark capsule with a symbol, a sentence and a
 * "Change" button. body() hands the same two values to both static helpers, so the picture and the
 * words agree as long as their branches stay parallel.
 */
#include "ui/dashboard/WorldDisplayChip.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

std::string WorldDisplayChip::systemImage(WallpaperDisplayMode displayMode, bool isHidden) {
    if (isHidden) return "rectangle.on.rectangle.slash";
    return displayMode == WallpaperDisplayMode::allScreens ? "display.2" : "display";
}

std::string WorldDisplayChip::stateText(WallpaperDisplayMode displayMode, bool isHidden) {
    if (isHidden) return "Hidden from your desktop";
    // A mode other than allScreens reads as the main display here and in systemImage(), so a new
    // enum value needs a branch in both.
    return displayMode == WallpaperDisplayMode::allScreens ? "Visible on all displays" : "Visible on your main display";
}

View WorldDisplayChip::body() const {
    const Color& cream = OrvanePalette::fixedCream();
    const Font regular = Font::named("Figtree-Regular", 13);
    // Combining the children presents symbol, sentence and button as a single accessibility
    // element.
    return HStack(VerticalAlignment::center, 10,
                  {
                      Image::symbol(systemImage(displayMode, isHidden)).font(regular).foreground(cream),
                      Text(stateText(displayMode, isHidden)).font(regular).foreground(cream),
                      Button(Text("Change").font(Font::named("Figtree-SemiBold", 13)).foreground(OrvanePalette::fixedMoss()),
                             onChange)
                          .buttonStyle(ButtonStyle::plain()),
                  })
        .padding(Edges::horizontal, 14)
        .frame({.height = 36})
        .background(Capsule().fill(OrvanePalette::fixedInk().opacity(0.6)))
        .accessibilityElement(AccessibilityChildren::combine);
}

} // namespace orvane
