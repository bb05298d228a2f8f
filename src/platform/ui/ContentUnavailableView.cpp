/*
 * Builds the two texts as an inner column so that they sit 6 points apart, then stacks that column
 * 14 points under the symbol.
 */
#include "platform/ui/ContentUnavailableView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"

namespace orvane::platform::ui {

View ContentUnavailableView(std::string title, std::string systemImage, std::string description) {
    View text = VStack(HorizontalAlignment::center, 6,
                       {Text(std::move(title)).font(Font::style(TextStyle::title3).bold()),
                        Text(std::move(description)).font(Font::style(TextStyle::body)).foreground(Color::secondary())})
                    .multilineTextAlignment(TextAlignment::center);
    return VStack(HorizontalAlignment::center, 14,
                  {Image::symbol(std::move(systemImage)).font(Font::system(40, FontWeight::light)).foreground(Color::secondary()), text})
        .padding(20)
        .frame({.maxWidth = infinity, .maxHeight = infinity})
        .accessibilityElement(AccessibilityChildren::combine);
}

} // namespace orvane::platform::ui
