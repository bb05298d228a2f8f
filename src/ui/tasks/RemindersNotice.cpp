/*
 * Sets a warning symbol beside the caller's sentence on a rounded background; symbol and
 * background share the palette's amber, the background at an opacity of 0.16.
 */
#include "ui/tasks/RemindersNotice.h"

#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/TaskViewFonts.h"

namespace orvane {

using namespace platform::ui;

View RemindersNotice::body() const {
    // Padding comes before the frame and the fill, so the tint covers the inset and the full
    // width. Top alignment keeps the glyph level with the first line.
    return HStack(VerticalAlignment::top, 10, {
                                                  Image::symbol("exclamationmark.circle").foreground(OrvanePalette::amber()),
                                                  Text(text)
                                                      .font(taskfonts::regular(13))
                                                      .foreground(OrvanePalette::textPrimary())
                                                      .fixedSize(false, true),
                                              })
        .padding(12)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(12).fill(OrvanePalette::amber().opacity(0.16)));
}

} // namespace orvane
